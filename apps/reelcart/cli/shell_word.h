#pragma once
// Command lines the programs print for the user to run again.
#include <string>

// A word a shell reads back as it is: quoted when it holds anything else
// than letters, digits and . _ / - (a file name with a space, say).
std::string shell_word(const std::string& word);
