#pragma once
// Work split into numbered bands, taken one after another by up to threads
// threads (the caller's among them), which keeps all busy whatever each band
// costs. A band must write only its own data, so that nothing depends on
// which thread ran it.
#include <functional>

void for_each_band(int bands, int threads, const std::function<void(int band)>& work);
