// The quality levels' settings and their place in the preference store.
#include "engine/render/RenderQuality.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/StaticBatch.h"

namespace Engine {

std::string_view QualityName(RenderQuality quality) {
    switch (quality) {
        case RenderQuality::Low: return "low";
        case RenderQuality::Medium: return "medium";
        case RenderQuality::High: return "high";
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return "medium";
}

std::optional<RenderQuality> ParseQuality(std::string_view name) {
    // Matching against QualityName keeps the spelling in one place. The match is exact, so "Low"
    // or "low " gives nothing.
    for (RenderQuality quality : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High})
        if (name == QualityName(quality)) return quality;
    return std::nullopt;
}

RenderQualitySettings QualitySettings(RenderQuality quality) {
    RenderQualitySettings settings;
    // A level names only what differs from the structs' default values, so changing a default
    // moves medium and also whatever the other levels leave alone: high keeps the default 4
    // samples and full prop density.
    switch (quality) {
        case RenderQuality::Low:
            settings.Multisample = 0;
            settings.Renderer.ShadowMapSize = 1024;
            settings.Renderer.ShadowDistanceScale = 0.6f;
            settings.Renderer.CoarseBelowScreenShare = 0.08f;
            settings.PropDensity = 0.5f;
            break;
        case RenderQuality::Medium: break;  // the defaults
        case RenderQuality::High:
            settings.Renderer.ShadowMapSize = 4096;
            settings.Renderer.ShadowDistanceScale = 1.5f;
            settings.Renderer.CoarseBelowScreenShare = 0.0f;
            break;
    }
    return settings;
}

RenderQuality StoredQuality() {
    // A first start has no key and gets medium silently; only a text that is present but unknown
    // earns the warning.
    if (!PlayerPrefs::HasKey(kRenderQualityKey)) return RenderQuality::Medium;
    const std::string stored = PlayerPrefs::GetString(kRenderQualityKey);
    if (const std::optional<RenderQuality> quality = ParseQuality(stored)) return *quality;
    Debug::LogWarning(fmt::format("preferences: the stored {} '{}' is none of {}; drawing at medium", kRenderQualityKey,
                                  stored, kRenderQualityNames));
    return RenderQuality::Medium;
}

bool StoreQuality(RenderQuality quality) {
    PlayerPrefs::SetString(kRenderQualityKey, QualityName(quality));
    return PlayerPrefs::Save();
}

QualityApplied HowQualityApplies(RenderQuality quality) {
    const Renderer* renderer = Renderer::CurrentOrNull();
    if (!renderer) return QualityApplied::AtNextStart;
    // Smoothing is compared as on or off, not by count: with 4 samples wanted and 8 given the
    // level still applies fully, and a window of 0 or 1 samples suits low.
    const bool smoothWanted = QualitySettings(quality).Multisample > 1;
    const bool smoothNow = renderer->WindowSamples() > 1;
    return smoothWanted == smoothNow ? QualityApplied::Fully : QualityApplied::ButEdgeSmoothing;
}

QualityApplied ApplyQuality(RenderQuality quality) {
    Renderer* renderer = Renderer::CurrentOrNull();
    if (!renderer) return QualityApplied::AtNextStart;
    RenderQualitySettings settings = QualitySettings(quality);
    // The renderer goes first because it is the one that can refuse; after a refusal the props
    // keep their present density.
    if (!renderer->ApplySettings(settings.Renderer)) {
        Debug::LogWarning(fmt::format("the {} quality's shadow map of {} texels was refused by the driver; it is tried "
                                      "again at the next start",
                                      QualityName(quality), settings.Renderer.ShadowMapSize));
        return QualityApplied::AtNextStart;
    }
    StaticBatch::SetPropDensity(settings.PropDensity);
    // A renderer exists here, so the answer is Fully or ButEdgeSmoothing.
    return HowQualityApplies(quality);
}

}  // namespace Engine
