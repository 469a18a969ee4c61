// ParticleBurst: a one-shot puff of small cubes (a death, a hit, a pickup). Play()
// throws Count particles from the object's position, fanned around its up axis;
// they fly, fall under Gravity, shrink and fade from StartColor to EndColor over
// their life, and the burst stops when the last one dies. Play() again restarts
// it from the start at the object's current position. Particles live in world
// space: moving the object does not drag a running burst along.
//
// The simulation advances in Update by game time (a time scale of 0 freezes it),
// headless too. Directions come from the burst's own random sequence, so bursts
// never disturb the game's random generator. Deactivating the object clears it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class ParticleBurst : public Component {
public:
    /// Particles per burst (0..1000).
    int Count = 24;
    /// Seconds a particle lives (each varies by up to 25 % either way).
    float Lifetime = 0.9f;
    /// Launch speed in world units per second (each varies by up to SpeedSpread of it).
    float Speed = 4.5f;
    float SpeedSpread = 0.4f;
    /// Half-angle in degrees of the cone around the object's up axis particles fly into.
    float ConeAngle = 60.0f;
    /// Downward acceleration in world units per second squared.
    float Gravity = 9.81f;
    /// Edge of a particle's cube at birth, in world units; it shrinks to nothing.
    float Size = 0.2f;
    Engine::Color StartColor{0.85f, 0.12f, 0.10f, 1};
    Engine::Color EndColor{0.45f, 0.05f, 0.05f, 1};
    /// Plays when the object becomes active.
    bool PlayOnAwake = false;

    template <class B>
    static void Describe(B& type) {
        type.Field("Count", &ParticleBurst::Count).Range(0, 10000)
            .Field("Lifetime", &ParticleBurst::Lifetime).Range(0, 60)
            .Field("Speed", &ParticleBurst::Speed).Range(0, 1000)
            .Field("SpeedSpread", &ParticleBurst::SpeedSpread)
            .Field("ConeAngle", &ParticleBurst::ConeAngle).Range(0, 180)
            .Field("Gravity", &ParticleBurst::Gravity)
            .Field("Size", &ParticleBurst::Size).Range(0, 100)
            .Field("StartColor", &ParticleBurst::StartColor)
            .Field("EndColor", &ParticleBurst::EndColor)
            .Field("PlayOnAwake", &ParticleBurst::PlayOnAwake);
    }

    struct Particle {
        Vector3 Position{0};
        Vector3 Velocity{0};
        Vector3 Spin{0};  // Euler degrees per second
        Vector3 Angles{0};
        float Age = 0;
        float Lifetime = 1;
    };

    ~ParticleBurst() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Throws a new burst from the object's position, replacing a running one.
    void Play();
    /// Clears every particle at once.
    void Stop();
    /// True while any particle lives.
    bool IsPlaying() const { return !_particles.empty(); }
    /// The living particles. Invalidated by Play, Stop and the next Update.
    std::span<const Particle> Particles() const { return _particles; }
    /// A particle's colour and cube edge now.
    Engine::Color ColorOf(const Particle& particle) const;
    float SizeOf(const Particle& particle) const;

    /// Enabled bursts, for drawing.
    static std::span<ParticleBurst* const> EnabledBursts();

private:
    float NextUnit();  // uniform in [0, 1)

    std::vector<Particle> _particles;
    std::uint64_t _random = 0;
    std::uint32_t _plays = 0;
};

}  // namespace Engine
