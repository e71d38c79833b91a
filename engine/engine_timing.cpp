// The pace in engine_timing.h is the one the engine's source states.
#include "engine_timing.h"

#include "engine_16k.h"
#include "engine_8k.h"
#include "engine_8k_kon.h"
#include "engine_sample_writes.h"
#include "make_engine_16k.h"

static_assert(engine_16k::symbols::SAMPLE_PERIOD == sample_period_tstates);
static_assert(engine_8k::symbols::SAMPLE_PERIOD == sample_period_tstates);
static_assert(engine_8k_kon::symbols::SAMPLE_PERIOD == sample_period_tstates);
static_assert(engine_sample_writes::symbols::SAMPLE_PERIOD == sample_period_tstates);
static_assert(make_engine_16k::symbols::FIFTY_HZ_TICK_FRACTION == fifty_hz_tick_fraction);
static_assert(make_engine_16k::symbols::FIFTY_HZ_FIRST_FRACTION == fifty_hz_first_fraction);
// The hooks of make's engine jump over a sample by its length in bytes.
static_assert(engine_sample_writes::symbols::output_sample_alone_end -
                  engine_sample_writes::symbols::output_sample_alone ==
              engine_sample_writes::symbols::SAMPLE_BYTES);
