#pragma once
// The converter's convert command ("変換"): WAV in, "<name>_test.wav",
// "<name>.bin" and "psgtable.bin" out, exactly one message (none when a
// conversion is already running).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>
#include <string>
#include <string_view>

#include "engine_variant.h"
#include "fault.h"
#include "message_sink.h"
#include "output_names.h"
#include "pcm_resampler.h"
#include "progress_sink.h"
#include "wav_reader.h"

// How the command runs; the defaults are the dialog's.
struct ConversionOptions {
    WavReading wav_reading = WavReading::as_fixed;
    // The dialog writes the outputs one after the other and stops at the
    // first failure. The command line writes all three beside their places
    // first and then puts them in place together, so that a new stream never
    // sits beside an old table.
    bool replace_outputs_together = false;
    // The quality search of quality_search.h instead of the exact search: the
    // same three files in the same formats, the same messages, and
    // "<name>_test.wav" sounding as the cartridge plays.
    bool quality_search = false;
    // The engine that will play the stream: the quality search and its
    // preview follow its write timing (make's cartridges carry their own).
    EngineVariant engine = EngineVariant::standard;
    // When set, a WAV at another rate than resample_rate is resampled to it
    // before the search (the command line's --resample, which brings the
    // resampler): open_resampler gives a new one from a rate to resample_rate.
    std::uint32_t resample_rate = 0;
    std::function<std::unique_ptr<PcmResampler>(std::uint32_t from_rate)> open_resampler;
    // Told the WAV's contents once it has been read, before the search.
    std::function<void(const WavContents&)> wav_read;
    // Where "psgtable.bin" goes; empty: the current folder, as in the dialog.
    std::string table_folder;
    // The stream and the table's file bytes are also handed back in the report.
    bool keep_outputs = false;
};

// What the command line needs to say more than the one message does.
struct ConversionReport {
    WavContents wav;            // as read; its fault says why a WAV was refused
    WavContents searched;       // the samples the search took: wav's, or resampled
    OutputNames outputs;        // set once the search has finished
    std::string failed_output;  // the output that could not be saved, if one
    bool cancelled = false;
    Fault fault;                // the closing failure in parts, when a file failed
    double quality_gain = 0;    // with quality_search: heard level per unit of input (the exact search's is 1)
    std::vector<std::uint8_t> stream;  // with keep_outputs, once written
    std::vector<std::uint8_t> table;
};

// Set from the moment the progress window opens until the command returns;
// while set, a new convert command is ignored. The dialog reads it to decide
// whether "終了" cancels or closes.
bool conversion_busy();

// True when the final message was "終了しました".
bool run_conversion(std::string_view path_text, ProgressSink& progress, MessageSink& messages);
// The same with other options, telling more in the report.
bool run_conversion_with_options(std::string_view path_text, ProgressSink& progress, MessageSink& messages,
                                 const ConversionOptions& options, ConversionReport& report);
