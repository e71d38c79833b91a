#include "band_workers.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void for_each_band(int bands, int threads, const std::function<void(int band)>& work)
{
    std::atomic<int> next_band{0};
    const auto take_bands = [&] {
        for (int band = next_band++; band < bands; band = next_band++) work(band);
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < std::min(threads, bands); ++t) workers.emplace_back(take_bands);
    take_bands();
    for (std::thread& worker : workers) worker.join();
}
