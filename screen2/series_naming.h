#pragma once
// How the pictures of a series are named: a prefix, the picture's number in
// four digits, then ".s02" or ".bmp" ("clip0042.bmp").
#include <cstdint>
#include <string>

// Four digits number the pictures.
inline constexpr int most_pictures = 10000;

// The file of picture number of the series prefix+"NNNN"+extension.
std::string numbered_picture_name(const std::string& prefix, std::int32_t number, const char* extension);

// The picture the user picked less its last 8 characters (four digits and
// the extension) is the prefix of the whole series.
std::string picture_file_name(const std::string& picture_path, std::int32_t number, const char* extension);

// Picture number of the series base_name0000 on, inside folder.
std::string series_file(const std::string& folder, const std::string& base_name, std::int32_t number,
                        const char* extension);
