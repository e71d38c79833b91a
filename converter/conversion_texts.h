#pragma once
// The convert command's own messages (file messages come from common/).
#include <string_view>

inline constexpr std::string_view not_a_wave_path_message = "ＷＡＶＥファイルを指定して下さい";
inline constexpr std::string_view finished_message = "終了しました";
inline constexpr std::string_view cancelled_message = "中止しました";
