// LoadedResource: the three resources a building is loaded with, one unit at a time,
// and the sprite each shows by in the dialogs.
#pragma once

#include <cstdint>

namespace Ombrask::Controllers {

enum class LoadedResource : std::uint8_t { Wood, Food, Skins };

/// The interface sprite of `resource` ("sprite:wood", "sprite:meat", "sprite:skin").
constexpr const char* SpriteOf(LoadedResource resource) {
    switch (resource) {
        case LoadedResource::Wood: return "sprite:wood";
        case LoadedResource::Food: return "sprite:meat";
        case LoadedResource::Skins: return "sprite:skin";
    }
    return "sprite:wood";
}

}  // namespace Ombrask::Controllers
