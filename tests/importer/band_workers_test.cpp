// The team that shares a picture's bands: every band runs once in every
// piece of work, one piece after another on the same threads, and work
// that waits for the team's other bands (as the refiner's phases do) goes on.
#include <atomic>
#include <barrier>
#include <gtest/gtest.h>
#include <vector>

#include "band_workers.h"

TEST(BandWorkers, RunEveryBandOnceInEveryPiece)
{
    struct Case {
        int threads, bands;
    };
    for (const Case c : {Case{1, 5}, Case{2, 1}, Case{2, 24}, Case{3, 2}, Case{4, 100}}) {
        BandWorkers workers(c.threads);
        EXPECT_EQ(workers.threads(), c.threads);
        for (int piece = 0; piece < 50; ++piece) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.bands));
            workers.for_each_band(c.bands, [&](int band) { ++runs[static_cast<std::size_t>(band)]; });
            for (int band = 0; band < c.bands; ++band)
                ASSERT_EQ(runs[static_cast<std::size_t>(band)], 1) << c.threads << " threads, band " << band;
        }
        workers.for_each_band(0, [](int) { FAIL() << "no bands, no work"; });
    }
}

TEST(BandWorkers, BandsThatWaitForEachOtherAllRunAtOnce)
{
    for (int threads = 1; threads <= 3; ++threads) {
        BandWorkers workers(threads);
        for (int piece = 0; piece < 20; ++piece) {
            std::barrier meeting(threads);
            std::atomic<int> passed{0};
            workers.for_each_band(threads, [&](int) {
                for (int phase = 0; phase < 3; ++phase) meeting.arrive_and_wait();
                ++passed;
            });
            EXPECT_EQ(passed, threads);
        }
    }
}
