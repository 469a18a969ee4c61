// The on-screen stick: pointer handling, keyboard and gamepad, snapping.
#include "crowd/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {

// Merges pointer, keyboard and gamepad into one vector, _input, which the axis getters read and
// snap. A finger has priority: keys are read only while _pointerId is empty, and a press clears
// _fromKeys. Pointer offsets and key or pad values both pass through HandleInput, which applies
// the axis choice, the dead zone and the unit length. LateUpdate then moves the widgets to match
// _center and _input.
constexpr float kGamepadDeadZone = 0.15f;

// The floor of one pixel keeps the result above zero even for an empty screen.
float ShorterSide() {
    const Engine::Vector2 screen = Engine::Input::ScreenSize();
    return std::max(1.0f, std::min(screen.x, screen.y));
}

}  // namespace

float Joystick::Horizontal() const { return SnapX ? SnapFloat(_input.x, AxisOptions::Horizontal) : _input.x; }
float Joystick::Vertical() const { return SnapY ? SnapFloat(_input.y, AxisOptions::Vertical) : _input.y; }

// With both axes in use, an axis snaps to its sign only when the stick points within
// 67.5 degrees of that axis, so a mostly vertical push reads as no horizontal input.
float Joystick::SnapFloat(float value, AxisOptions snapAxis) const {
    if (value == 0) return value;
    const float sign = value > 0 ? 1.0f : -1.0f;
    if (AxisOption != AxisOptions::Both) return sign;
    // Measured from straight up: 0 is up, 90 is either side, 180 is down. A push up and right at
    // 20 degrees snaps to (0, 1), at 45 to (1, 1) and at 80 to (1, 0).
    const float angle = Engine::Math::Angle(Engine::Vector3(_input, 0), Engine::Vector3(0, 1, 0));
    if (snapAxis == AxisOptions::Horizontal) return angle < 22.5f || angle > 157.5f ? 0.0f : sign;
    if (snapAxis == AxisOptions::Vertical) return angle > 67.5f && angle < 112.5f ? 0.0f : sign;
    return value;
}

// A background one pixel wide or less is ignored and the screen fraction used instead, so OnDrag
// does not divide by a zero radius.
float Joystick::RadiusPixels() const {
    if (Engine::GameObject* background = Background.Get())
        if (auto* rect = background->GetComponent<Engine::RectTransform>())
            if (const float width = rect->ScreenRect().Size.x; width > 1) return width * 0.5f;
    return std::max(1.0f, Radius * ShorterSide());
}

void Joystick::LateUpdate() {
    Engine::GameObject* background = Background.Get();
    if (background) {
        if (background->ActiveSelf() != _backgroundVisible) background->SetActive(_backgroundVisible);
        if (auto* rect = background->GetComponent<Engine::RectTransform>()) rect->SetScreenPosition(_center);
    }
    if (Engine::GameObject* handle = Handle.Get())
        if (auto* rect = handle->GetComponent<Engine::RectTransform>()) rect->SetScreenPosition(HandleCenter());
}

Engine::Vector2 Joystick::HandleCenter() const {
    // Screen y grows downwards; the input's y is up.
    return _center + Engine::Vector2(_input.x, -_input.y) * RadiusPixels() * HandleRange;
}

Engine::Vector2 Joystick::RestCenter() const { return RestPosition * Engine::Input::ScreenSize(); }

bool Joystick::HitTest(Engine::Vector2 position) const {
    const Engine::Vector2 screen = Engine::Input::ScreenSize();
    const Engine::Vector2 low = AreaMin * screen;
    const Engine::Vector2 high = AreaMax * screen;
    return position.x >= low.x && position.x <= high.x && position.y >= low.y && position.y <= high.y;
}

void Joystick::OnPointerDown(const Engine::PointerEvent& event) {
    if (_pointerId) return;  // a second finger does not take the stick over
    _pointerId = event.Id;
    _fromKeys = false;
    // The press counts as a first drag, so a touch away from the centre gives input at once.
    OnDrag(event);
}

void Joystick::OnDrag(const Engine::PointerEvent& event) {
    // Also true when no finger holds the stick, since an empty optional differs from any id.
    if (_pointerId != event.Id) return;
    const Engine::Vector2 offset = event.Position - _center;
    // With a radius of 100 pixels and HandleRange 1, a finger 50 right of and 50 above the centre
    // gives (0.5, 0.5). The floor on HandleRange keeps the divisor above zero.
    HandleInput(Engine::Vector2(offset.x, -offset.y) / (RadiusPixels() * std::max(HandleRange, 1e-3f)));
}

void Joystick::OnPointerUp(const Engine::PointerEvent& event) {
    if (_pointerId != event.Id) return;
    _pointerId.reset();
    _input = Engine::Vector2(0);
}

void Joystick::HandleInput(Engine::Vector2 input) {
    if (AxisOption == AxisOptions::Horizontal) input.y = 0;
    if (AxisOption == AxisOptions::Vertical) input.x = 0;
    const float length = glm::length(input);
    // Written as a negation so that a NaN length also ends as zero input. A length equal to
    // DeadZone still reads as zero.
    if (!(length > DeadZone)) {
        _input = Engine::Vector2(0);
        return;
    }
    // Only longer vectors are cut: (1, 1) becomes about (0.71, 0.71), while (0.3, 0) stays as it
    // is.
    _input = length > 1 ? input / length : input;
}

void Joystick::OnEnable() {
    _center = RestCenter();
    Engine::Input::AddHandler(*this);
}

void Joystick::OnDisable() {
    Engine::Input::RemoveHandler(*this);
    // Forgets the finger, so a stick disabled in mid-press does not come back held.
    _pointerId.reset();
    _input = Engine::Vector2(0);
    _fromKeys = false;
}

void Joystick::Update() {
    if (!_pointerId && KeyboardAndGamepad) ReadKeys();
}

void Joystick::ReadKeys() {
    using Engine::Input;
    using Engine::Key;
    Engine::Vector2 keys{0};
    if (Input::GetKey(Key::Left) || Input::GetKey(Key::A)) keys.x -= 1;
    if (Input::GetKey(Key::Right) || Input::GetKey(Key::D)) keys.x += 1;
    if (Input::GetKey(Key::Up) || Input::GetKey(Key::W)) keys.y += 1;
    if (Input::GetKey(Key::Down) || Input::GetKey(Key::S)) keys.y -= 1;
    const Engine::Vector2 pad{Input::GetGamepadAxis(Engine::GamepadAxis::LeftX),
                              Input::GetGamepadAxis(Engine::GamepadAxis::LeftY)};
    Engine::Vector2 wanted = keys;
    // Keys win over the pad. Opposite keys cancel to zero, and then the pad is read.
    if (keys == Engine::Vector2(0) && glm::length(pad) > kGamepadDeadZone) wanted = pad;
    if (wanted != Engine::Vector2(0)) {
        // Remembers that keys or pad set the input, so their release clears it once.
        _fromKeys = true;
        HandleInput(wanted);
    } else if (_fromKeys) {
        // Keys released: the stick lets go as a lifted finger would.
        _fromKeys = false;
        _input = Engine::Vector2(0);
    }
}
