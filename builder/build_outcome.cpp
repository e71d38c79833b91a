#include "build_outcome.h"

#include "build_summary.h"

std::string closing_message(const BuildOutcome& outcome)
{
    if (!outcome.written()) return outcome.fault.message;
    return build_summary(outcome.used_bytes, outcome.fits, outcome.selection_frames, outcome.output_clock);
}
