/*
 * Declares the options that describe the picture series and later turns their texts into
 * SeriesSettings. add_picture_options attaches checks that run while the command line is parsed,
 * but keeps the values as text, so an empty text can still mean "not given". read_picture_options
 * converts them once the frame ticks and the MSX2 choice are known, since the default rate and
 * palette depend on those. Times pass through read_time in both stages, so check and conversion
 * agree.
 */
#include "picture_options.h"

#include <algorithm>
#include <cmath>

#include "colour_model.h"
#include "option_checks.h"

namespace {

// A time as seconds ("90", "12.5") or as minutes and seconds, with hours in
// front when wanted ("1:30", "0:01:30.5").
bool read_time(const std::string& text, double& seconds)
{
    // Each further part multiplies the total by 60: "1:30" gives 1, then 1 * 60 + 30 = 90. The
    // result is stored only when the whole text is good, so a refused text leaves seconds as it
    // was.
    double total = 0.0;
    std::size_t from = 0;
    for (int part = 0; part < 3; ++part) {
        const std::size_t colon = text.find(':', from);
        const std::string piece = text.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        double value = 0.0;
        if (!read_decimal_number(piece, value) || value < 0.0) return false;
        // Minutes and hours are whole; seconds behind a colon stay under 60.
        if (colon != std::string::npos && value != std::floor(value)) return false;
        // The first part has no upper limit: "90:00" is 5400 seconds, while "1:75" is refused.
        if (part > 0 && value >= 60.0) return false;
        total = total * 60.0 + value;
        if (colon == std::string::npos) {
            seconds = total;
            return true;
        }
        from = colon + 1;
    }
    // Reached when the third part still ends in a colon, as in "1:2:3:4".
    return false;
}

CLI::Option* add_time_option(CLI::App& command, const std::string& name, std::string& text, double low,
                             const std::string& description)
{
    // low is captured by value because the check runs during parsing, after this function has
    // returned. An empty string means the value is accepted.
    const auto check = [low](const std::string& value) -> std::string {
        double seconds = 0.0;
        if (read_time(value, seconds) && seconds >= low) return {};
        return "must be a time in seconds or as [H:]M:S, not \"" + value + "\"";
    };
    return add_checked_option(command, name, text, check, description)->type_name("T");
}

}  // namespace

void add_picture_options(CLI::App& command, PictureOptions& options)
{
    add_whole_number_option(command, "--rate", options.rate, 6, 60,
                            "pictures taken per second of video (default: 60 / --ticks: the engine shows a new "
                            "picture at most every --ticks 1/60 s, so more pictures would only cost time)")
        ->default_str("");
    add_time_option(command, "--start", options.start, 0.0,
                    "where in the video to begin, in seconds or as [H:]M:S (default 0)");
    add_time_option(command, "--duration", options.duration, 0.01,
                    "how much of the video to take, in seconds or as [H:]M:S (default: to the end)");
    add_text_option(command, "--size", options.size,
                    "picture size WxH, multiples of 8 up to 256x192 (default: the largest that keeps the "
                    "video's shape)");
    // Kept so that --fill can exclude it; CLI11 applies the exclusion in both directions.
    CLI::Option* fit =
        command.add_flag("--fit", options.fit, "show the whole video, with black bars where the shapes differ (default)")
            ->disable_flag_override();
    command.add_flag("--fill", options.fill, "fill the picture, cropping the video's excess")
        ->disable_flag_override()
        ->excludes(fit);
    add_choice_option(command, "--palette", options.palette, {"msx1", "msx2"},
                      "colours the pictures are chosen for: the MSX1's, or the V9938's power-on palette (default: msx1; "
                      "with --msx2, make chooses 15 colours for the clip)")
        ->default_str("");
    add_choice_option(command, "--dither", options.dither, {"ordered", "none", "diffusion"},
                      "how pairs of colours mix: ordered patterns (stable when moving), none, or error "
                      "diffusion (finer for still pictures)");
}

std::string read_picture_options(const PictureOptions& options, int frame_ticks, bool msx2, SeriesSettings& settings)
{
    long long rate = 0;
    // frame_ticks must be above zero. 3 ticks give 20 pictures a second, 7 give 8.57, rounded to
    // 9, and 15 give 4, which is raised to 6.
    if (options.rate.empty()) rate = std::clamp(static_cast<long long>(std::lround(60.0 / frame_ticks)), 6LL, 60LL);
    else read_whole_number(options.rate, rate);
    settings.rate = static_cast<double>(rate);
    read_time(options.start, settings.start);
    // A negative duration stands for taking the video to its end.
    settings.duration = -1.0;
    if (!options.duration.empty()) read_time(options.duration, settings.duration);
    if (!options.size.empty()) {
        settings.size = parse_picture_size(options.size);
        if (!settings.size)
            return "--size must be WxH with W a multiple of 8 from 8 to 256 and H a multiple of 8 from 8 to 192, "
                   "not \"" + options.size + "\"";
    }
    // Only fill is consulted: with neither flag given, the whole video is shown with bars.
    settings.framing = options.fill ? Framing::fill : Framing::fit;
    // A palette named by the user wins over the build's kind, so "msx1" selects the MSX1 table
    // even when msx2 is true.
    const bool msx2_colours = options.palette.empty() ? msx2 : options.palette == "msx2";
    settings.quantiser.palette = msx2_colours ? msx2_built_in_palette : msx1_built_in_palette;
    // Any text but the two tested here, an empty one included, means ordered.
    settings.quantiser.dither = options.dither == "none"        ? DitherMode::none
                                : options.dither == "diffusion" ? DitherMode::diffusion
                                                                : DitherMode::ordered;
    return {};
}
