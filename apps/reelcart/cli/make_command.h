#pragma once
// reelcart make VIDEO: from any video file to a cartridge in one command.
#include <string>

#include "build_choices.h"
#include "make_steps.h"
#include "picture_options.h"
#include "program_command_line.h"

void add_make_command(ProgramCommandLine& line);

struct MakeOptions {
    std::string video;
    std::string output;
    PictureOptions pictures;
    BuildChoices build;  // without_size() for make
    bool exact = false;
    bool no_preview = false;
    bool no_lead_in = false;
    bool no_colour_compat = false;
    bool new_palette = false;
    bool window = false;  // the make window instead (--window)
    double quit_after = 0;    // the window: seconds of play of the new cartridge before it closes
    std::string screenshot;   // the window: a PNG of it written when it closes
};

// Without --mbit the chain picks the smallest size that holds the clip, it
// chooses the blocks paced unless told otherwise, and the cartridge stores
// its palette, so that an MSX2 or later shows the colours the pictures were
// made for.
BuildChoices without_size();

// The chain's settings from the options, as the command line and the make
// window both run it; "" or the problem as "--option what is wrong".
std::string make_settings(MakeOptions& options, MakeSettings& settings);
