#pragma once
// Numbers typed into the dialog's edit boxes are read the way a C runtime
// reads them: leading blanks, an optional sign, then as many digits as there
// are; anything after the number is ignored and text without a number is 0.
#include <cstdint>
#include <string_view>

// Decimal integer; values beyond the 32-bit range stay at its ends, so that a
// huge number fails the range tests instead of wrapping into range.
std::int32_t parse_integer_text(std::string_view text);

// Decimal real with an optional fraction after "." and an optional exponent.
double parse_real_text(std::string_view text);

// The six single-byte blanks: space, tab, line feed, vertical tab, form feed,
// carriage return.
bool is_single_byte_blank(char c);
