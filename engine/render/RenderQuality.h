// Quality levels of drawing: low, medium (the default) and high, each a set of
// window and renderer settings, and the level the player chose, kept in the
// preference store under "RenderQuality" so that it holds across restarts. A level
// chosen while the game runs applies at once, but for edge smoothing, which is the
// window's and changes at the next start.
//
//   level    shadow map   edge smoothing   shadow distance   small round shapes coarse   small props
//   low      1024         none             0.6 x the sun's   below 8% of the screen     every other one
//   medium   2048         4 samples        the sun's         below 3.5%                 all
//   high     4096         4 samples        1.5 x the sun's   never                      all
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/render/Renderer.h"

namespace Engine {

enum class RenderQuality { Low, Medium, High };

struct RenderQualitySettings {
    /// Samples per pixel of the window (WindowSettings::Multisample).
    int Multisample = 4;
    RendererSettings Renderer;
    /// The share of small static props drawn (StaticBatch::SetPropDensity).
    float PropDensity = 1.0f;
};

/// The preference key the chosen level is stored under.
inline constexpr std::string_view kRenderQualityKey = "RenderQuality";
/// The levels' names as the command line and the preference store spell them.
inline constexpr std::string_view kRenderQualityNames = "low, medium, high";

/// "low", "medium" or "high".
std::string_view QualityName(RenderQuality quality);
/// The level named `name` (as QualityName spells it), or nothing for any other text.
std::optional<RenderQuality> ParseQuality(std::string_view name);
/// The settings of a level.
RenderQualitySettings QualitySettings(RenderQuality quality);

/// The level in the preference store; medium when none is stored, and medium with
/// a warning naming the allowed levels when the stored one is not one of them.
RenderQuality StoredQuality();
/// Stores `quality` in the preference store and writes the store; false (with a
/// warning from the store) when it cannot be written.
bool StoreQuality(RenderQuality quality);

/// How much of a level the running game takes at once.
enum class QualityApplied {
    AtNextStart,          // no renderer runs (headless), or it refused the level's shadow map
    ButEdgeSmoothing,     // all but the window's edge smoothing, which differs
    Fully,
};
/// What ApplyQuality(quality) gives now, without changing anything.
QualityApplied HowQualityApplies(RenderQuality quality);
/// Gives the running renderer (Renderer::CurrentOrNull) the level's settings and the
/// static props their density, from the next frame. Does not store the level.
QualityApplied ApplyQuality(RenderQuality quality);

}  // namespace Engine
