// The sprites drawn in code: each shape's name (after "sprite:"), whether it fills
// its whole rectangle, and its drawing with ImGui primitives. Used by Sprite.cpp.
#pragma once

#include <span>

#include "engine/math/Math.h"

struct ImDrawList;

namespace Engine::Detail {

struct SpriteShape {
    const char* Name;
    bool Stretches;
    /// Draws over [min, max] in screen pixels; the shape's own colours times `tint`.
    void (*Draw)(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint);
};

std::span<const SpriteShape> SpriteShapes();

}  // namespace Engine::Detail
