/*
 * Builds the names of series files, all through numbered_picture_name, so that they share one
 * digit format.
 */
#include "series_naming.h"

#include <cstdio>

std::string numbered_picture_name(const std::string& prefix, std::int32_t number, const char* extension)
{
    // Room for any 32-bit number; 42 becomes "0042".
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(number));
    return prefix + digits + extension;
}

std::string picture_file_name(const std::string& picture_path, std::int32_t number, const char* extension)
{
    // A path of 8 characters or fewer has no prefix: "0000.s02" with number 1 gives "0001" plus
    // the extension.
    const std::string prefix = picture_path.size() > 8 ? picture_path.substr(0, picture_path.size() - 8) : std::string();
    return numbered_picture_name(prefix, number, extension);
}

std::string series_file(const std::string& folder, const std::string& base_name, std::int32_t number,
                        const char* extension)
{
    return numbered_picture_name(folder + "/" + base_name, number, extension);
}
