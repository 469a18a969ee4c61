// Celebration: the short show of a good moment: a level risen (a building or the
// campfire), a mission won, a tribesman bought. Each throws a burst of particles in
// the moment's colours from where it happened and pops what it is about (a quick
// scale up and back of the new member, the dialog). One per scene, on an object with
// a ParticleBurst; the game finds it with Find() and goes on without one.
//
// Pure picture: the burst draws from its own random sequence, never the game's, and
// a pop scales only what has no collider (a member's model parts, not the member).
// The sounds of the same moments belong to the sound controller.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace Engine {
class ParticleBurst;
}

namespace Ombrask::Controllers {

class Celebration : public Engine::Component {
public:
    enum class Moment : std::uint8_t { LevelUp, MissionWon, TribesmanBought };

    /// The pop: up to PopScale times the target's own scale, then back, each half in PopHalfSeconds.
    float PopScale = 1.25f;
    float PopHalfSeconds = 0.12f;
    /// The burst's colours at birth, by moment.
    Engine::Color LevelUpColor{1.0f, 0.82f, 0.25f, 1};
    Engine::Color MissionWonColor{0.45f, 0.9f, 0.35f, 1};
    Engine::Color TribesmanColor{0.55f, 0.8f, 1.0f, 1};

    template <class B>
    static void Describe(B& type) {
        type.Field("PopScale", &Celebration::PopScale).Range(0.1, 10)
            .Field("PopHalfSeconds", &Celebration::PopHalfSeconds).Range(0, 10)
            .Field("LevelUpColor", &Celebration::LevelUpColor)
            .Field("MissionWonColor", &Celebration::MissionWonColor)
            .Field("TribesmanColor", &Celebration::TribesmanColor);
    }

    /// The active celebration of the loaded scenes, or null when none has one.
    static Celebration* Find();

    /// Celebrates `moment`: the burst from `at` (world units) and, when `pop` is
    /// given, its pop. A burst still running starts again from the new place.
    void Play(Moment moment, const Engine::Vector3& at, Engine::Transform* pop);
    /// The pop alone: `target` scales up and back to the scale it had before its
    /// first pop, however often it is popped meanwhile.
    void Pop(Engine::Transform& target);
    /// Pops every child of `target` that has no collider (a member's model parts).
    void PopModel(Engine::Transform& target);

    /// How often `moment` has been celebrated here.
    int Plays(Moment moment) const { return _plays[static_cast<std::size_t>(moment)]; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Rest {
        Engine::Ref<Engine::GameObject> Target;
        Engine::Vector3 Scale{1};
    };

    Engine::Ref<Engine::ParticleBurst> _burst;
    std::array<int, 3> _plays{};
    std::vector<Rest> _rests;  // each popped target's own scale
};

}  // namespace Ombrask::Controllers
