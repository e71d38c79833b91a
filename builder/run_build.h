#pragma once
// The builder's create command ("作成"): reads the form, builds the image,
// writes "reelcart.rom" and ends with exactly one message.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "build_form.h"
#include "build_outcome.h"
#include "build_parameters.h"
#include "message_sink.h"
#include "picture_pair.h"

// Where a build finds what it reads and puts the image.
struct BuildPlace {
    // The folder of sound.bin, psgtable.bin, reelcart_config.txt and
    // reelcart.rom, and of a relative picture path; empty: the current one.
    std::string folder;
    // What a caller already holds, in place of the files: the series'
    // pictures by number from 0, the sound stream, the volume table.
    std::span<const PicturePairImages> pictures;
    const std::vector<std::uint8_t>* sound = nullptr;
    const std::vector<std::uint8_t>* volume_table = nullptr;
};

// The form's values, checked in the dialog's order; or the first fault.
std::variant<BuildParameters, BuildOutcome> read_build_form(const BuildForm& form);

// Builds from parameters already read (picture_path ends in ".s02").
BuildOutcome build_rom(const BuildParameters& parameters, const BuildPlace& place);

// The form read, then built in the current folder.
BuildOutcome build_from_form(const BuildForm& form);

// The dialog's command: builds in the current folder and shows the closing
// message. True when an image was written (also after " data over : ").
bool run_build(const BuildForm& form, MessageSink& messages);
