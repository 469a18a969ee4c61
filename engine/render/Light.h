// Light: the sun. A directional light shining along its object's +z, with a
// colour and intensity, shadows from a shadow map, and the sky's fill light
// (ambient, from above, fading to a darker bounce from below) that keeps shaded
// sides readable. The renderer uses the first enabled light; without one it
// shines a default sun from the upper left.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class Light : public Component {
public:
    Engine::Color Color{1.0f, 0.96f, 0.88f, 1};
    /// Strength of the direct sun (1: a surface facing it shows its full colour with the fill).
    float Intensity = 0.75f;
    bool Shadows = true;
    /// How much of the sun a shadow takes away, in [0, 1].
    float ShadowStrength = 0.7f;
    /// Shadows are drawn up to this many world units from the camera.
    float ShadowDistance = 40.0f;
    /// The sky's fill light from above.
    Engine::Color AmbientColor{0.62f, 0.70f, 0.85f, 1};
    float AmbientIntensity = 0.55f;

    template <class B>
    static void Describe(B& type) {
        type.Field("Color", &Light::Color)
            .Field("Intensity", &Light::Intensity)
            .Field("Shadows", &Light::Shadows)
            .Field("ShadowStrength", &Light::ShadowStrength)
            .Field("ShadowDistance", &Light::ShadowDistance)
            .Field("AmbientColor", &Light::AmbientColor)
            .Field("AmbientIntensity", &Light::AmbientIntensity);
    }

    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The direction the light travels (its object's forward), unit length.
    Vector3 Direction() const;
    /// The first enabled light, or null.
    static Light* Main();
};

}  // namespace Engine
