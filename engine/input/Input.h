// Pointer, keyboard and gamepad input. The window (SDL events), scripted scenarios
// and tests feed it; widgets and game code read it. Pointer events are queued and
// delivered at the start of the next frame, before any Update, in the order fed:
// a pointer that goes down is captured by the topmost handler whose area contains
// it (the floating joystick, a button), which then receives its drags and its
// release. Pointers no handler took are "free": the finger-drag camera moves with
// those. Screen positions are in pixels, origin at the top left, y down.
//
// Keys are read as held (GetKey) and as pressed during the events this frame
// delivered (GetKeyDown), so a tap shorter than a frame still counts once.
//
// The window's focus is input too: when it goes (another window, the app sent to the
// background) every pointer and key is let go and the current Runtime pauses
// (OnApplicationPause(true)); when it comes back the Runtime resumes.
//
// Everything fed (pointers, keys, stick axes, screen size, the release of all, focus)
// also passes one gate and one observer, so that a run can be recorded where its input
// enters the engine and played back the same way (engine/input/InputRecorder.h,
// engine/input/InputReplayer.h).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

enum class PointerPhase : std::uint8_t { Down, Move, Up };

struct PointerEvent {
    int Id = 0;  // a finger's number, or Input::kMousePointer
    PointerPhase Phase = PointerPhase::Down;
    Vector2 Position{0};
};

/// An area of the screen that takes pointers. Register it with Input::AddHandler
/// while it is shown; a removed handler loses the pointers it held without a release.
class PointerHandler {
public:
    virtual ~PointerHandler();
    /// Handlers on a higher layer are asked first; equal layers by registration order.
    virtual int PointerLayer() const { return 0; }
    virtual bool HitTest(Vector2 position) const = 0;
    virtual void OnPointerDown(const PointerEvent& /*event*/) {}
    virtual void OnDrag(const PointerEvent& /*event*/) {}
    virtual void OnPointerUp(const PointerEvent& /*event*/) {}
};

enum class Key : std::uint8_t { Left, Right, Up, Down, A, D, W, S, Space, Escape, Count };
enum class GamepadAxis : std::uint8_t { LeftX, LeftY, Count };

enum class InputFeedKind : std::uint8_t { Pointer, Key, GamepadAxis, ScreenSize, Release, Focus };

/// One thing fed to Input, whichever call fed it. Only the fields of its kind matter.
struct InputFeed {
    InputFeedKind Kind = InputFeedKind::Pointer;
    PointerEvent Pointer;                             // Pointer
    Key KeyCode = Key::Left;                          // Key
    bool Down = false;                                // Key: pressed or let go
    GamepadAxis Axis = GamepadAxis::LeftX;            // GamepadAxis
    float Value = 0;                                  // GamepadAxis, as fed (Input clamps it)
    Vector2 Size{0};                                  // ScreenSize, in pixels
    bool Focused = true;                              // Focus: gained or lost

    static InputFeed OfPointer(const PointerEvent& event);
    static InputFeed OfKey(Key key, bool down);
    static InputFeed OfAxis(GamepadAxis axis, float value);
    static InputFeed OfScreenSize(Vector2 size);
    static InputFeed OfRelease();
    static InputFeed OfFocus(bool focused);
    /// Equal when the kinds and the fields of that kind are.
    bool operator==(const InputFeed& other) const;
};

class Input {
public:
    static constexpr int kMousePointer = -1;
    /// Fingers down at once, as on a phone; they are numbered from 0.
    static constexpr int kMaxFingers = 10;

    struct Pointer {
        int Id = 0;
        Vector2 Position{0};
        Vector2 StartPosition{0};
        Vector2 Delta{0};         // movement during the current frame
        bool OverUI = false;      // taken by a handler when it went down
        bool Began = false;       // went down this frame
    };

    // Feeding
    static void Queue(const PointerEvent& event);
    static void PointerDown(int id, Vector2 position) { Queue({id, PointerPhase::Down, position}); }
    static void PointerMove(int id, Vector2 position) { Queue({id, PointerPhase::Move, position}); }
    static void PointerUp(int id, Vector2 position) { Queue({id, PointerPhase::Up, position}); }
    static void SetKey(Key key, bool down);
    /// A stick axis in [-1, 1]; y is up (the window flips SDL's downward axis).
    static void SetGamepadAxis(GamepadAxis axis, float value);
    static void SetScreenSize(Vector2 size);
    /// Lets go of every pointer and key (a new Runtime, the bot's restarts).
    static void Reset();
    /// The window lost (false) or regained (true) its focus. Losing it lets go of every
    /// pointer and key, then pauses the current Runtime (OnApplicationPause(true));
    /// regaining it resumes the Runtime. A feed that does not change the focus is
    /// dropped before the observer sees it (the window may report one loss three ways).
    static void SetFocus(bool focused);
    /// Feeds `feed` as the call of its kind would (Queue, SetKey, SetGamepadAxis,
    /// SetScreenSize, Reset, SetFocus).
    static void Feed(const InputFeed& feed);

    // Hooks for recording and replaying a run. One of each at a time; an empty
    // function removes it. They live for the process, not for one Runtime.
    /// Asked about every feed before it takes effect; false drops it (a replay
    /// keeps the window's own input out this way). The observer does not see it.
    static void SetFeedGate(std::function<bool(const InputFeed&)> gate);
    /// Told of every feed that passed the gate, before it takes effect.
    static void SetFeedObserver(std::function<void(const InputFeed&)> observer);

    // Reading
    static bool GetKey(Key key);
    /// True during the frame whose events pressed `key` (from the frame's event
    /// delivery to the next one), even when it was let go again before the frame.
    static bool GetKeyDown(Key key);
    /// False from a focus loss until the focus comes back; true in a new Runtime.
    static bool HasFocus();
    static float GetGamepadAxis(GamepadAxis axis);
    static Vector2 ScreenSize();
    /// Pointers down after this frame's events.
    static std::span<const Pointer> Pointers();
    static const Pointer* FindPointer(int id);

    static void AddHandler(PointerHandler& handler);
    static void RemoveHandler(PointerHandler& handler);

    /// Delivers the queued events now (the frame does this itself).
    static void Dispatch();
};

}  // namespace Engine
