# Shared by tests/fuzz/run-fuzzers and bench/fuzz/run-long (sourced, not run).

# target:max_len. A picture pair holds a 14343-byte picture and a bitmap of
# up to 256 x 192; a cartridge seed is 32 KB.
fuzz_targets="fuzz_wav_reader:8192 fuzz_configuration:8192 fuzz_picture_pair:180000 fuzz_msx_rom:65536"

# Leaks count as findings; the sanitizers stop at the first report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# fuzz_prepare <bin dir> <work dir>: checks the targets and writes the seeds
# to <work dir>/seeds/<target>/.
fuzz_prepare() {
  local bin=$1 work=$2 entry
  for entry in $fuzz_targets; do
    if [ ! -x "$bin/${entry%%:*}" ]; then
      echo "$bin/${entry%%:*} is missing: build with FUZZ=ON first" >&2
      return 2
    fi
  done
  rm -rf "$work/seeds"
  mkdir -p "$work"
  "$bin/make_fuzz_seeds" "$work/seeds"
}

# fuzz_run <bin dir> <work dir> <target> <max_len> <seconds> <artifact dir>:
# fuzzes from the corpus kept in <work dir>/corpus/<target> plus the seeds,
# leaving findings in <artifact dir>. Sets fuzz_runs (executions) and
# fuzz_found (findings).
fuzz_run() {
  local bin=$1 work=$2 target=$3 max_len=$4 seconds=$5 artifacts=$6 status
  local corpus=$work/corpus/$target log=$work/$target.log
  mkdir -p "$corpus" "$artifacts"
  "$bin/$target" "$corpus" "$work/seeds/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1
  status=$?
  fuzz_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  fuzz_runs=${fuzz_runs:-?}
  fuzz_found=$(fuzz_findings_in "$artifacts" | wc -l)
  if [ "$status" -ne 0 ] && [ "$fuzz_found" -eq 0 ]; then
    fuzz_found=1  # stopped without leaving an input: the log says why
    echo "  $target stopped with status $status: see $log" >&2
  fi
}

# The inputs that libFuzzer left for a crash, leak, timeout or lack of memory.
fuzz_findings_in() {
  find "$1" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) 2>/dev/null | sort
}
