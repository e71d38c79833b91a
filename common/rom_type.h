#pragma once
// The three cartridge mappers a movie ROM can be built for.
enum class RomType { k16 = 0, k8 = 1, k8_kon = 2 };  // ASCII16, ASCII8, Konami with SCC
