#pragma once
// The progress window's text: "進行度" (progress), the percentage with
// exactly four decimals, both parts truncated, then "%". 12.5 reads
// "進行度12.5000%".
#include <string>

std::string progress_text(double percent);
