// The eased finger-drag camera.
#include "crowd/DragCameraSmooth.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"

namespace Velkor::Helpers {

void DragCameraSmooth::LateUpdate() {
    Engine::Transform& transform = GetTransform();
    const Engine::Vector3 oldPosition = transform.LocalPosition();
    Engine::FingerDragCamera::LateUpdate();
    // The base class has just applied the drag in full; that move is measured here and replaced
    // below by a part of it. With Dampening 10 and a 0.02 s frame, about 18% of the owed distance
    // is spent.
    remainingDelta += transform.LocalPosition() - oldPosition;
    const float factor = Dampening < 0 ? 1.0f : 1.0f - std::exp(-Dampening * Engine::Time::DeltaTime());
    const Engine::Vector3 newDelta = remainingDelta * (1.0f - factor);
    transform.SetLocalPosition(oldPosition + remainingDelta - newDelta);
    remainingDelta = newDelta;
}

}  // namespace Velkor::Helpers
