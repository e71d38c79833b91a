#include "cartridge_type.h"

#include <algorithm>

#include "engine_images.h"
#include "cartridge_layout.h"

namespace {

struct EngineBuild {
    RomType type;
    EngineVariant variant;
};

std::optional<EngineBuild> engine_build_of(std::span<const std::uint8_t> image)
{
    constexpr auto at = static_cast<std::size_t>(cartridge_layout::engine_offset);
    for (const EngineVariant variant : {EngineVariant::standard, EngineVariant::make})
        for (const RomType type : {RomType::k16, RomType::k8, RomType::k8_kon}) {
            const std::span<const std::uint8_t> engine = engine_image(type, variant);
            if (image.size() >= at + engine.size() && std::equal(engine.begin(), engine.end(), image.begin() + at))
                return EngineBuild{type, variant};
        }
    return std::nullopt;
}

}  // namespace

std::optional<RomType> cartridge_type_of(std::span<const std::uint8_t> image)
{
    if (const auto build = engine_build_of(image)) return build->type;
    return std::nullopt;
}

std::optional<EngineVariant> cartridge_engine_of(std::span<const std::uint8_t> image)
{
    if (const auto build = engine_build_of(image)) return build->variant;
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
