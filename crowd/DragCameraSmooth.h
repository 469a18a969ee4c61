// DragCameraSmooth: the finger-drag camera with the drag eased in over several
// frames: each frame the camera spends the part 1 - e^(-Dampening * dt) of the drag
// still owed (all of it when Dampening is negative).
#pragma once

#include "engine/math/Math.h"
#include "engine/render/FingerDragCamera.h"

namespace Velkor::Helpers {

class DragCameraSmooth : public Engine::FingerDragCamera {
public:
    float Dampening = 10;

    void LateUpdate() override;

    template <class B>
    static void Describe(B& type) {
        Engine::FingerDragCamera::Describe(type);
        type.Field("Dampening", &DragCameraSmooth::Dampening);
    }

private:
    Engine::Vector3 remainingDelta{0};
};

}  // namespace Velkor::Helpers
