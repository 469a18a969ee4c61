// Rotator: spins its object about its own axes at EulerSpeed degrees per second.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace VelkorCore::Scripts::Components {

class Rotator : public Engine::Component {
public:
    Engine::Vector3 EulerSpeed{0};

    void Update() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("EulerSpeed", &Rotator::EulerSpeed);
    }
};

}  // namespace VelkorCore::Scripts::Components
