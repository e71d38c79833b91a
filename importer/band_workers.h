#pragma once
// Work split into numbered bands, taken one after another by a team of
// threads (the caller's among them), which keeps all busy whatever each band
// costs. A band must write only its own data, so that nothing depends on
// which thread ran it. The team's threads wait between pieces of work, so
// that a picture's many short pieces cost no thread starts.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BandWorkers {
public:
    explicit BandWorkers(int threads);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int threads() const { return static_cast<int>(team_.size()) + 1; }
    // work(band) for each band from 0 to bands - 1, on up to threads() at
    // once; returns when all are done. Work that waits for other bands (at a
    // barrier) may ask for at most threads() bands.
    void for_each_band(int bands, const std::function<void(int band)>& work);

private:
    void take_bands();

    std::vector<std::thread> team_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* work_ = nullptr;
    int bands_ = 0;
    int next_band_ = 0;
    int unfinished_ = 0;   // bands taken or not yet taken
    unsigned round_ = 0;   // counts the pieces of work
    bool stopping_ = false;
};
