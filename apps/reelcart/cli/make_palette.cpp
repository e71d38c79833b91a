/*
 * Settles the 16 colours a make's pictures are matched to and keeps the work folder's
 * configuration file in step with them. settle_palette reads that file first, and a complete
 * section there wins over the palette passed in. Otherwise the passed palette stands or gives way
 * to one searched from sampled frames, and an MSX2 build then writes the outcome back for later
 * builds to read. Problems are recorded in the MakeResult through fail, whose false return ends
 * the chain.
 */
#include "make_palette.h"

#include <filesystem>

#include "configuration_file.h"
#include "file_messages.h"
#include "palette_search.h"
#include "whole_file.h"

namespace fs = std::filesystem;

namespace {

// Frames the search looks at, spread over the clip: enough for every
// scene of a short clip to be seen, few enough to cost little time.
constexpr int sampled_frames = 24;

bool fail(MakeResult& result, std::string file, std::string what)
{
    result.failed_file = std::move(file);
    result.failure = std::move(what);
    return false;
}

// The file with only the new section; an earlier file, edited or not, is
// kept beside it.
bool write_palette_file(const std::string& path, const Palette16& palette, MakeResult& result,
                        MakeReporter& reporter)
{
    std::error_code error;
    if (fs::exists(path, error)) {
        const std::string kept = path + ".old";
        // The copy comes before the save, so a failure here leaves the palette file untouched. An
        // older .old copy is overwritten.
        fs::copy_file(path, kept, fs::copy_options::overwrite_existing, error);
        if (error) return fail(result, kept, "cannot keep the earlier palette file there: " + error.message());
        reporter.note(path, "was replaced by the palette this make used; the earlier file is " + kept);
    }
    const std::string text = "Colours 0-15, red green blue (0-7 each), chosen by reelcart make for the clip.\n" +
                             palette_section_text(msx2_palette_header, palette);
    if (std::string message = save_whole_file(reelcart_file_messages, path,
                                              reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        !message.empty())
        return fail(result, path, "cannot be written (" + message + ")");
    return true;
}

}  // namespace

bool settle_palette(const MakeSettings& settings, const MediaFunctions& media, SeriesSettings& pictures,
                    MakeResult& result, MakeReporter& reporter)
{
    const std::string path = settings.work_folder + "/" + configuration_file_name;
    const bool msx2 = settings.build.msx2;
    const std::string_view header = msx2 ? msx2_palette_header : msx1_palette_header;
    const ConfiguredPalette configured =
        read_configured_palette(path, header, msx2 ? msx2_built_in_palette : msx1_built_in_palette);
    // A short section is an error unless an MSX2 make is about to replace it anyway. new_palette
    // has no effect on an MSX1 build.
    if (configured.section == SectionResult::too_few && !(msx2 && settings.new_palette))
        return fail(result, path, "not enough settings in section \"" + std::string(header) + "\"");
    if (configured.section == SectionResult::complete && !(msx2 && settings.new_palette)) {
        pictures.quantiser.palette = configured.palette;
        result.palette = PaletteOrigin::kept;
        return true;
    }
    // From here the palette is the one the caller put in pictures, and an MSX1 build leaves it at
    // that without writing a file. With msx2 but no choose_palette, that same palette is written
    // out and the origin stays table.
    result.palette = PaletteOrigin::table;
    if (!msx2) return true;
    if (settings.choose_palette) {
        std::vector<SourceFrame> frames;
        if (std::string error = media.sample_series_frames(settings.video_path, pictures, sampled_frames, frames);
            !error.empty())
            return fail(result, "", error);
        pictures.quantiser.palette = choose_msx2_palette(frames);
        result.palette = PaletteOrigin::chosen;
    }
    // The build then shows what the pictures were chosen for, on every run.
    return write_palette_file(path, pictures.quantiser.palette, result, reporter);
}
