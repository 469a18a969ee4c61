// The throttle stick.
#include "crowd/HorizontalJoystick.h"

#include <algorithm>
#include <cmath>

// Turns the base stick's raw input into one throttle value, recomputed each update from an offset
// that the pointer handlers leave in onPointerDown. Both handlers compare IsHeld with its state
// before the base call, so only the finger that takes or releases the stick changes the offset and
// calls the listener.
void HorizontalJoystick::OnPointerDown(const Engine::PointerEvent& event) {
    const bool wasHeld = IsHeld();
    FloatingJoystick::OnPointerDown(event);
    if (wasHeld) return;  // another finger; the stick is already held
    onPointerDown = 0.25f;
    IsPointerDown = true;
    if (OnPointerDownListener) OnPointerDownListener(true);
}

void HorizontalJoystick::OnPointerUp(const Engine::PointerEvent& event) {
    const bool wasHeld = IsHeld();
    FloatingJoystick::OnPointerUp(event);
    if (!wasHeld || IsHeld()) return;  // not the finger that holds the stick
    onPointerDown = 0.4f;
    IsPointerDown = false;
    if (OnPointerDownListener) OnPointerDownListener(false);
}

void HorizontalJoystick::Update() {
    FloatingJoystick::Update();
    const Engine::Vector2 raw = RawInput();
    const float v = SnapY ? SnapFloat(raw.y, AxisOptions::Vertical) : raw.y;
    const float h = v > 0 ? (SnapX ? SnapFloat(raw.x, AxisOptions::Horizontal) : raw.x) : 0.0f;
    // With a range of 0 to 1, a finger down (0.25), v = 0.5 and h = 0.4 give 0.75 + 0.2 = 0.95.
    // The clamp covers the first term alone; the sideways share is added on top.
    verticalValue = VerticalMinValue + (std::clamp(v + onPointerDown, 0.0f, 1.0f) + 0.5f * std::abs(h)) *
                                           (VerticalMaxValue - VerticalMinValue);
}
