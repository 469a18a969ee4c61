// The program-driven joystick.
#include "crowd/CustomJoystick.h"

#include <cmath>

namespace Velkor::Movement {

bool CustomJoystick::UpdateDirection(float horizontal, float vertical) {
    SetHorizontal(horizontal);
    SetVertical(vertical);
    // The limit itself counts as no direction: at Sensitivity 1, (1, 0) is zeroed, while (1, 1),
    // about 1.41 long, stays.
    if (std::hypot(Horizontal(), Vertical()) <= Sensitivity) {
        SetHorizontal(0);
        SetVertical(0);
        return true;
    }
    return false;
}

}  // namespace Velkor::Movement
