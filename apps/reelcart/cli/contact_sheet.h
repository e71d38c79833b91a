#pragma once
// A contact sheet: small pictures of a run in rows, each with its time
// (minutes:seconds) under it, so that a whole clip can be judged at a glance.
#include <string>
#include <vector>

#include "screen_image.h"

class ContactSheet {
public:
    // Keeps a copy of picture (all of one size), taken at seconds.
    void add(const RgbImage& picture, int seconds);
    bool empty() const { return pictures_.empty(); }
    // The sheet as one picture: five to a row on a dark ground.
    RgbImage compose() const;

private:
    std::vector<RgbImage> pictures_;
    std::vector<int> times_;
};
