// Particle bursts: spawning, the per-frame flight and the list of enabled bursts.
#include "engine/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {
std::vector<ParticleBurst*>& EnabledList() {
    static std::vector<ParticleBurst*> list;
    return list;
}
// Play clamps Count to this, and a negative Count to 0.
constexpr int kMaximumCount = 1000;
}  // namespace

// Erasing by value does nothing when the burst is no longer listed.
ParticleBurst::~ParticleBurst() { std::erase(EnabledList(), this); }

void ParticleBurst::OnEnable() {
    // The search keeps a burst from being listed, and so drawn, twice.
    if (std::find(EnabledList().begin(), EnabledList().end(), this) == EnabledList().end()) EnabledList().push_back(this);
    if (PlayOnAwake) Play();
}

void ParticleBurst::OnDisable() {
    std::erase(EnabledList(), this);
    Stop();
}

std::span<ParticleBurst* const> ParticleBurst::EnabledBursts() { return EnabledList(); }

float ParticleBurst::NextUnit() {
    // SplitMix64: small, fast and good enough for sparks.
    std::uint64_t z = (_random += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the largest result stays just below 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleBurst::Play() {
    // Seeded from the object's index and a play counter, so each replay differs while the same
    // pair repeats the same burst.
    _random = (static_cast<std::uint64_t>(Id().Index) << 32) ^ (++_plays * 0x2545f4914f6cdd1dull);
    const int count = std::clamp(Count, 0, kMaximumCount);
    const Transform& transform = GetTransform();
    const Vector3 origin = transform.Position();
    const Quaternion rotation = transform.Rotation();
    const float cone = std::clamp(ConeAngle, 0.0f, 180.0f) * Math::Deg2Rad;
    _particles.clear();
    _particles.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Particle particle;
        // Uniform over the spherical cap of the cone around the object's up axis.
        const float cosAngle = 1.0f - NextUnit() * (1.0f - std::cos(cone));
        // Rounding could push the difference slightly below zero, and its root would be NaN.
        const float sinAngle = std::sqrt(std::max(0.0f, 1.0f - cosAngle * cosAngle));
        const float around = NextUnit() * 2.0f * Math::Pi;
        const Vector3 direction = rotation * Vector3(sinAngle * std::cos(around), cosAngle, sinAngle * std::sin(around));
        // With speed 4.5 and spread 0.4 this ranges from 2.7 to 6.3.
        const float speed = Speed * (1.0f + SpeedSpread * (NextUnit() * 2.0f - 1.0f));
        particle.Position = origin;
        particle.Velocity = direction * speed;
        particle.Spin = Vector3(NextUnit(), NextUnit(), NextUnit()) * 720.0f - 360.0f;
        particle.Angles = Vector3(NextUnit(), NextUnit(), NextUnit()) * 360.0f;
        // A lifetime of 0.9 varies from 0.675 to 1.125. The floor keeps the divisions by Lifetime
        // in ColorOf and SizeOf valid.
        particle.Lifetime = std::max(0.01f, Lifetime * (0.75f + 0.5f * NextUnit()));
        _particles.push_back(particle);
    }
}

void ParticleBurst::Stop() { _particles.clear(); }

void ParticleBurst::Update() {
    if (_particles.empty()) return;
    const float step = Time::DeltaTime();
    for (Particle& particle : _particles) {
        particle.Age += step;
        // Velocity changes before position, so the new speed already counts in this step.
        particle.Velocity.y -= Gravity * step;
        particle.Position += particle.Velocity * step;
        particle.Angles += particle.Spin * step;
    }
    // The dead are removed after the loop, so particles handed out for drawing after an update are
    // younger than their lifetime.
    std::erase_if(_particles, [](const Particle& particle) { return particle.Age >= particle.Lifetime; });
}

Color ParticleBurst::ColorOf(const Particle& particle) const {
    // Runs from 0 at birth to 1 at the end of life; the clamp keeps colours between the two ends.
    const float t = Math::Clamp01(particle.Age / particle.Lifetime);
    return {Math::Lerp(StartColor.R, EndColor.R, t), Math::Lerp(StartColor.G, EndColor.G, t),
            Math::Lerp(StartColor.B, EndColor.B, t), Math::Lerp(StartColor.A, EndColor.A, t)};
}

float ParticleBurst::SizeOf(const Particle& particle) const {
    // Shrinks linearly: size 0.2 is 0.1 at half its life.
    return Size * (1.0f - Math::Clamp01(particle.Age / particle.Lifetime));
}

}  // namespace Engine
