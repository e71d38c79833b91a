#pragma once
// How the convert command reads its path text and names its outputs.
#include <string>
#include <string_view>

// The path text without trailing spaces, tabs, line breaks and form feeds;
// leading spaces stay part of the path.
std::string_view trim_path_text(std::string_view text);

// True when the last four characters (the whole text if shorter) are ".wav"
// in any letter case.
bool has_wav_suffix(std::string_view path);

// The outputs, in the order they are written: the preview and the stream
// beside the input (the path without its last four characters, in the case
// the user typed, plus "_test.wav" and ".bin"), the table in table_folder
// (empty: the working folder).
struct OutputNames {
    std::string preview;
    std::string stream;
    std::string table;
};
OutputNames output_names(std::string_view wav_path, const std::string& table_folder = {});
