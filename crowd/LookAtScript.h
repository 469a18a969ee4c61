// LookAtScript: once given a point, faces it every physics step.
#pragma once

#include "engine/core/GameObject.h"

namespace Velkor::Helpers {

class LookAtScript : public Engine::Component {
public:
    void SetPoint(Engine::GameObject& point) {
        followPoint = point;
        knowPoint = true;
    }

    void FixedUpdate() override;

    template <class B>
    static void Describe(B& /*type*/) {}

private:
    bool knowPoint = false;
    Engine::Ref<Engine::GameObject> followPoint;
};

}  // namespace Velkor::Helpers
