// The bot's finger on the touch screen: it holds the floating joystick down and
// drags it towards a direction on the ground, and it taps buttons (down on one
// frame, up on a later one, at the centre of the button's rectangle). Everything
// it does goes through the input queue, exactly as a player's touches would.
#pragma once

#include "engine/math/Math.h"

class Joystick;

namespace Engine {
class Button;
}

namespace Ombrask::App {

class BotFinger {
public:
    /// The finger numbers used for the stick and for taps.
    static constexpr int kStickFinger = 1;
    static constexpr int kTapFinger = 2;

    /// Drags the stick towards `direction` on the ground (x: world +x, y: world +z)
    /// with a deflection of `strength` in [0, 1]. The first call presses the stick.
    void Steer(Joystick& joystick, Engine::Vector2 direction, float strength);
    /// Lifts the stick's finger (nothing when it is up).
    void Release();
    /// Starts a tap on the button: down now, up two frames later. False while a tap is
    /// under way or when the button has no rectangle on screen.
    bool Tap(const Engine::Button& button);
    /// Call once per frame after the frame ran: finishes taps in progress.
    void AfterFrame();

    bool Tapping() const { return _tapFrames > 0; }
    bool StickDown() const { return _stickDown; }

private:
    bool _stickDown = false;
    Engine::Vector2 _pressAt{0};
    Engine::Vector2 _stickAt{0};
    int _pressTry = 0;
    int _framesHeld = 0;
    int _tapFrames = 0;
    Engine::Vector2 _tapAt{0};
};

}  // namespace Ombrask::App
