// AutoCollectable: pulls its object toward the crowd's chief, closing the fraction
// Speed of the distance every frame.
#pragma once

#include "engine/core/GameObject.h"

namespace _0_Project::Scripts::Controllers {

class AutoCollectable : public Engine::Component {
public:
    float Speed = 0.05f;

    void OnEnable() override;
    void OnDisable() override { _target.Reset(); }
    void Update() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("Speed", &AutoCollectable::Speed);
    }

private:
    Engine::Ref<Engine::GameObject> _target;
};

}  // namespace _0_Project::Scripts::Controllers
