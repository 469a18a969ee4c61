// SoldierDrill: a stand-in attacker for trying a soldier out in a scene. After
// Delay seconds of game time it makes the soldier vulnerable and then hits it
// with Attack every Interval seconds until it dies, writing a line per hit.
#pragma once

#include "crowd/EntitySoldier.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Velkor::Entities {

class SoldierDrill : public Engine::Component {
public:
    Engine::Ref<EntitySoldier> Target;
    /// Seconds of game time before the first hit.
    float Delay = 5;
    /// Seconds of game time between hits (at least one frame).
    float Interval = 1;
    /// Health points per hit.
    float Attack = 4;
    /// The id the hits are signed with.
    int AttackerId = 0;

    void Start() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("Target", &SoldierDrill::Target)
            .Field("Delay", &SoldierDrill::Delay)
            .Field("Interval", &SoldierDrill::Interval)
            .Field("Attack", &SoldierDrill::Attack)
            .Field("AttackerId", &SoldierDrill::AttackerId);
    }

private:
    Engine::Routine Drill();
};

}  // namespace Velkor::Entities
