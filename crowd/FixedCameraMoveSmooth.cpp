// The axis-bound drag camera.
#include "crowd/FixedCameraMoveSmooth.h"

#include "engine/core/GameObject.h"

namespace Velkor::Helpers {

namespace {
// Below the low end gives the low end, else above the high end the high end: a
// range set the wrong way round still gives a defined answer.
float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }
}  // namespace

void FixedCameraMoveSmooth::Awake() { startPosition = GetTransform().Position(); }

void FixedCameraMoveSmooth::LateUpdate() {
    DragCameraSmooth::LateUpdate();
    Engine::Transform& transform = GetTransform();
    Engine::Vector3 position = transform.Position();
    if (Type == MovingType::Z) {
        position = {position.x, startPosition.y, Clamp(position.z, MinPosition, MaxPosition)};
    } else {
        position = {Clamp(position.x, MinPosition, MaxPosition), startPosition.y, startPosition.z};
    }
    position.x = Clamp(position.x, MinXPosition, MaxXPosition);
    transform.SetPosition(position);
}

}  // namespace Velkor::Helpers
