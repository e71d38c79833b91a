#pragma once
// Which engine a cartridge carries: the standard one, or make's, whose ticks
// keep 1/60 s on a 50 Hz machine too and whose records list what they change.
enum class EngineVariant { standard, make };
