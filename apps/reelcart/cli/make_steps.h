#pragma once
// reelcart make's chain, from a video file to a cartridge: the picture
// series and the sound go into a work folder that `reelcart build` (or the
// dialog) can rebuild from later, the cartridge goes where the user asked.
#include <functional>
#include <string>

#include "build_form.h"
#include "build_outcome.h"
#include "media_functions.h"
#include "picture_series.h"
#include "progress_sink.h"

struct MakeSettings {
    std::string video_path;
    std::string output_path;  // the cartridge
    std::string work_folder;  // made when missing
    std::string base_name;    // of the picture files
    SeriesSettings pictures;
    BuildFormValues build;    // picture path, numbers and rate are filled in by the chain
    bool mbit_given = false;  // else the smallest size of the type that holds the clip
    bool exact_sound = false;  // the exact search instead of the quality one
    // The paced block choice for the cartridge (the size is still found with
    // exact builds); false: the blocks reelcart build chooses.
    bool paced_blocks = true;
    // The clip opens with its first picture held, in silence, for as long
    // as the engine takes to draw it whole.
    bool lead_in = true;
    // With build.msx2: the MSX2 palette is chosen for the clip (else
    // pictures.quantiser's is used as it is), and chosen anew even when the
    // work folder's configuration file holds one.
    bool choose_palette = false;
    bool new_palette = false;
};

// Where the palette of the pictures and the build came from.
enum class PaletteOrigin {
    table,   // the built-in table (or the one --palette named), as the build has it
    chosen,  // chosen for the clip and written to the work folder's configuration file
    kept,    // the work folder's configuration file, as it was
};

// What the chain tells its caller as it goes.
class MakeReporter {
public:
    virtual ~MakeReporter() = default;
    // A stage begins ("importing", "sound", "building"); its progress goes to the sink returned.
    virtual ProgressSink& stage(const std::string& name) = 0;
    // Something the user should know that is no failure.
    virtual void note(const std::string& subject, const std::string& text) = 0;
};

struct MakeResult {
    std::string failed_file;  // empty on success
    std::string failure;      // what is wrong with it
    bool cancelled = false;
    SeriesResult series;
    bool sound_present = false;
    PaletteOrigin palette = PaletteOrigin::table;
    BuildOutcome build;  // of the cartridge made
};

MakeResult make_cartridge(const MakeSettings& settings, const MediaFunctions& media, MakeReporter& reporter);
