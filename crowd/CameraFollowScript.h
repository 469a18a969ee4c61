// CameraFollowScript: each physics step, faces LookAtPoint and glides toward
// FollowPoint with a critically damped approach.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace Velkor::Helpers {

class CameraFollowScript : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> LookAtPoint;
    Engine::Ref<Engine::GameObject> FollowPoint;
    float SmoothTime = 1;

    void FixedUpdate() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("LookAtPoint", &CameraFollowScript::LookAtPoint)
            .Field("FollowPoint", &CameraFollowScript::FollowPoint)
            .Field("SmoothTime", &CameraFollowScript::SmoothTime);
    }

private:
    Engine::Vector3 currentVelocity{0};
};

}  // namespace Velkor::Helpers
