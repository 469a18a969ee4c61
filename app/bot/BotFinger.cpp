// The bot's finger: stick drags and button taps fed to the input queue.
#include "app/bot/BotFinger.h"

#include <array>

#include "crowd/Joystick.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace Ombrask::App {

namespace {
// Where the finger goes down for the stick, as fractions of the screen: the lower
// middle first, where a thumb rests; other spots when something else took the press.
constexpr std::array<Engine::Vector2, 4> kPressSpots{{{0.5f, 0.78f}, {0.3f, 0.62f}, {0.7f, 0.62f}, {0.5f, 0.45f}}};
}  // namespace

void BotFinger::Steer(Joystick& joystick, Engine::Vector2 direction, float strength) {
    const Engine::Vector2 screen = Engine::Input::ScreenSize();
    if (_stickDown && _framesHeld > 1 && !joystick.IsHeld()) {
        // The press went to something else (a dialog, a button): lift and try elsewhere.
        Release();
        ++_pressTry;
        return;
    }
    if (!_stickDown) {
        _pressAt = kPressSpots[static_cast<std::size_t>(_pressTry) % kPressSpots.size()] * screen;
        Engine::Input::PointerDown(kStickFinger, _pressAt);
        _stickDown = true;
        _stickAt = _pressAt;
        _framesHeld = 0;
        return;
    }
    ++_framesHeld;
    const float length = glm::length(direction);
    Engine::Vector2 offset{0};
    if (length > 1e-4f) {
        const float radius = joystick.RadiusPixels();
        // Screen y grows downwards; the ground's +z is up on the screen.
        offset = Engine::Vector2(direction.x, -direction.y) / length * radius * glm::clamp(strength, 0.0f, 1.0f);
    }
    const Engine::Vector2 target = joystick.BackgroundCenter() + offset;
    if (glm::length(target - _stickAt) > 0.5f) {
        Engine::Input::PointerMove(kStickFinger, target);
        _stickAt = target;
    }
}

void BotFinger::Release() {
    if (!_stickDown) return;
    Engine::Input::PointerUp(kStickFinger, _stickAt);
    _stickDown = false;
    _framesHeld = 0;
}

bool BotFinger::Tap(const Engine::Button& button) {
    if (_tapFrames > 0) return false;
    const auto* rect = button.GetGameObject().GetComponent<Engine::RectTransform>();
    if (!rect) return false;
    const Engine::PixelRect area = rect->ScreenRect();
    if (area.Size.x <= 0 || area.Size.y <= 0) return false;
    _tapAt = area.Center();
    Engine::Input::PointerDown(kTapFinger, _tapAt);
    _tapFrames = 1;
    return true;
}

void BotFinger::AfterFrame() {
    if (_tapFrames == 0) return;
    if (++_tapFrames >= 3) {
        Engine::Input::PointerUp(kTapFinger, _tapAt);
        _tapFrames = 0;
    }
}

}  // namespace Ombrask::App
