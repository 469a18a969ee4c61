// CustomJoystick: a joystick without a screen presence; code writes a direction into
// it (the follow controllers steer their object this way).
#pragma once

#include "crowd/BaseJoystick.h"

namespace Velkor::Movement {

class CustomJoystick : public BaseJoystick {
public:
    /// A direction whose length is at or below this counts as no direction.
    float Sensitivity = 1;

    /// Writes a direction; true (and both axes zeroed) when it is within Sensitivity.
    bool UpdateDirection(float horizontal, float vertical);
    bool UpdateDirection(Engine::Vector2 direction) { return UpdateDirection(direction.x, direction.y); }
    /// x and z of a world direction as horizontal and vertical; y is ignored.
    bool UpdateDirection(Engine::Vector3 direction) { return UpdateDirection(direction.x, direction.z); }

    template <class B>
    static void Describe(B& type) {
        type.Field("Sensitivity", &CustomJoystick::Sensitivity);
    }
};

}  // namespace Velkor::Movement
