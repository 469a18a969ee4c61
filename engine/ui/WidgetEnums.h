// The choices interface widgets offer designers (text alignment and weight, image
// fills, canvas scaling), with the names scene and template files use for them.
#pragma once

#include <cstdint>

#include "engine/data/FieldTraits.h"

namespace Engine {

/// Where a text's lines sit in its rectangle.
enum class TextAnchor : std::uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

/// DejaVu Sans or DejaVu Sans Bold (counters and prices read best in bold).
enum class FontStyle : std::uint8_t { Regular, Bold };

/// How an image shows its fill amount: not at all, as a bar, or as a clock hand.
enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial };

/// Where a fill starts. Default is Left for Horizontal, Bottom for Vertical and Top
/// for Radial; Horizontal takes Left or Right, Vertical Bottom or Top, Radial any.
enum class FillOrigin : std::uint8_t { Default, Left, Right, Top, Bottom };

/// ConstantPixelSize: one reference pixel is `ScaleFactor` screen pixels.
/// ScaleWithScreenSize: the reference resolution is fitted to the screen.
enum class CanvasScaleMode : std::uint8_t { ConstantPixelSize, ScaleWithScreenSize };

/// How the reference resolution is fitted: blend of width and height fits (by
/// `MatchWidthOrHeight`), the smaller fit (all of it visible) or the larger one.
enum class ScreenMatchMode : std::uint8_t { MatchWidthOrHeight, Expand, Shrink };

}  // namespace Engine

ENGINE_ENUM_NAMES(Engine::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                  "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
ENGINE_ENUM_NAMES(Engine::FontStyle, "Regular", "Bold");
ENGINE_ENUM_NAMES(Engine::FillMethod, "None", "Horizontal", "Vertical", "Radial");
ENGINE_ENUM_NAMES(Engine::FillOrigin, "Default", "Left", "Right", "Top", "Bottom");
ENGINE_ENUM_NAMES(Engine::CanvasScaleMode, "ConstantPixelSize", "ScaleWithScreenSize");
ENGINE_ENUM_NAMES(Engine::ScreenMatchMode, "MatchWidthOrHeight", "Expand", "Shrink");
