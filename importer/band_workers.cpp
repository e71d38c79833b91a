#include "band_workers.h"

#include <algorithm>

BandWorkers::BandWorkers(int threads)
{
    for (int t = 1; t < std::max(threads, 1); ++t)
        team_.emplace_back([this] {
            unsigned seen = 0;
            for (;;) {
                {
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
                    if (stopping_) return;
                    seen = round_;
                }
                take_bands();
            }
        });
}

BandWorkers::~BandWorkers()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : team_) thread.join();
}

void BandWorkers::take_bands()
{
    std::unique_lock lock(mutex_);
    while (next_band_ < bands_) {
        const int band = next_band_++;
        const std::function<void(int)>& work = *work_;
        lock.unlock();
        work(band);
        lock.lock();
        if (--unfinished_ == 0) done_.notify_all();
    }
}

void BandWorkers::for_each_band(int bands, const std::function<void(int band)>& work)
{
    if (bands <= 0) return;
    {
        std::lock_guard lock(mutex_);
        work_ = &work;
        bands_ = bands;
        next_band_ = 0;
        unfinished_ = bands;
        ++round_;
    }
    if (bands > 1) wake_.notify_all();
    take_bands();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return unfinished_ == 0; });
}
