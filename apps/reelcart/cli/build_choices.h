#pragma once
// The choices of a build that reelcart build and reelcart make share: image
// error, ticks, repeat, cartridge type and size, the two timing factors and
// the three check boxes, with the dialog's defaults, and how the blocks of
// each frame are chosen (as the dialog does unless asked otherwise).
#include <string>

#include <CLI/CLI.hpp>

#include "build_form.h"

struct BuildChoices {
    BuildFormValues form;
    std::string type = "16k";
    std::string mbit = "8";  // empty when the caller picks the size
    std::string psg_buffer = "1.0";
    std::string draw_time = "1.0";
    std::string blocks = "exact";
};

// mbit_help says what happens without --mbit when choices.mbit is empty.
void add_build_choices(CLI::App& command, BuildChoices& choices, const std::string& mbit_help = "");

// Puts the chosen type, size, factors and block choice into the form (the
// size only when one was chosen).
void apply_build_choices(BuildChoices& choices);

// The options that repeat the choices which differ from the defaults, as
// words of a command line (each with a space before it); type, size and
// block choice aside, which a caller names itself.
std::string repeated_choices(const BuildChoices& choices);
