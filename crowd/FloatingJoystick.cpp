// The floating form of the on-screen stick.
#include "crowd/FloatingJoystick.h"

// Brings the hidden stick to the pressing finger and hides it again on release; while it is held,
// another finger does not move it.
void FloatingJoystick::Start() { SetBackground(RestCenter(), false); }

void FloatingJoystick::OnPointerDown(const Engine::PointerEvent& event) {
    if (!IsHeld()) SetBackground(event.Position, true);
    Joystick::OnPointerDown(event);
}

void FloatingJoystick::OnPointerUp(const Engine::PointerEvent& event) {
    const bool held = IsHeld();
    Joystick::OnPointerUp(event);
    if (held && !IsHeld()) SetBackground(BackgroundCenter(), false);
}
