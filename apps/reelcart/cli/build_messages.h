#pragma once
// The English texts of reelcart build. The build ends with the dialog's one
// message; the command line says it as "FILE: what is wrong" and adds notes
// the dialog does not give.
#include <cstdint>
#include <optional>
#include <string>

#include "file_failure_recorder.h"

// The file a failed build is about, and what is wrong with it.
FileProblem build_failure(const Fault& fault, const std::optional<FileFailure>& failure,
                          const std::string& picture_path);

// Empty when the sound and the clip last about as long; otherwise a note
// saying how long each lasts, at the 7120 stream bytes a second the build
// counts.
std::string sound_length_note(std::uintmax_t sound_bytes, double clip_seconds);
