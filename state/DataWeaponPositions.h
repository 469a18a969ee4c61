// Where a weapon is held in each pose of its holder: one anchor object per pose.
// Every weapon brings its own as a template.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace Velkor::Data {

class DataWeaponPositions : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> Idle;
    Engine::Ref<Engine::GameObject> Moving;
    Engine::Ref<Engine::GameObject> Shooting;
    Engine::Ref<Engine::GameObject> ShootingProne;
    Engine::Ref<Engine::GameObject> ShootingStanding;
    Engine::Ref<Engine::GameObject> Death;

    template <class B>
    static void Describe(B& type) {
        type.Field("Idle", &DataWeaponPositions::Idle)
            .Field("Moving", &DataWeaponPositions::Moving)
            .Field("Shooting", &DataWeaponPositions::Shooting)
            .Field("ShootingProne", &DataWeaponPositions::ShootingProne)
            .Field("ShootingStanding", &DataWeaponPositions::ShootingStanding)
            .Field("Death", &DataWeaponPositions::Death);
    }
};

}  // namespace Velkor::Data
