// Until the Z80 engine is assembled here, the images are empty: the builder
// pads the engine area with zero bytes and nothing pretends to be an engine.
#include "engine_images.h"

std::span<const std::uint8_t> engine_image(RomType) { return {}; }
