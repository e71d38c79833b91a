#include "cartridge_type.h"

#include <algorithm>

#include "engine_images.h"
#include "rom_image.h"

std::optional<RomType> cartridge_type_of(std::span<const std::uint8_t> image)
{
    for (const RomType type : {RomType::k16, RomType::k8, RomType::k8_kon}) {
        const std::span<const std::uint8_t> engine = engine_image(type);
        if (image.size() >= engine_offset + engine.size() &&
            std::equal(engine.begin(), engine.end(), image.begin() + engine_offset))
            return type;
    }
    return std::nullopt;
}

const char* rom_type_name(RomType type)
{
    switch (type) {
    case RomType::k16: return "16k";
    case RomType::k8: return "8k";
    case RomType::k8_kon: return "8kkon";
    }
    return "16k";
}
