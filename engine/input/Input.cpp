// The input state of the process and the per-frame system that delivers pointer events.
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {
namespace {

// Ties a pointer that is down to the handler that took it. A pointer without an entry here is
// free.
struct Capture {
    int PointerId = 0;
    PointerHandler* Handler = nullptr;
};

// Holds the input state behind the static Input calls. Pointer events wait in _queue until
// Dispatch, while keys, axes, screen size and focus change as soon as Apply runs.
class InputSystem final : public RuntimeSystem {
public:
    /// The system, attached to the current Runtime (a new Runtime starts with no input).
    static InputSystem& Current() {
        InputSystem& system = Raw();
        system.Attach();
        return system;
    }

    // Reaches the system without attaching it to a Runtime, which the destructor of a
    // PointerHandler needs because it may run when no Runtime is current.
    static InputSystem& Raw() {
        // Never destroyed, so that a Runtime ending late at exit never sees a dead system.
        static InputSystem* system = new InputSystem();
        return *system;
    }

    void PreUpdate() override { Dispatch(); }

    void SceneUnloaded(Scene& scene) override {
        Runtime* runtime = Runtime::CurrentOrNull();
        // Only the end of the attached Runtime's persistent scene counts as the end of that
        // Runtime. Unloading an ordinary scene leaves input and handlers alone.
        if (runtime != _attached || !runtime || &scene != &runtime->PersistentScene()) return;
        _attached = nullptr;
        Reset();
        _handlers.clear();
    }

    // Clears what is held or waiting, including events fed but not yet delivered. Handlers stay
    // registered, and focus and screen size keep their values. Captures go without an OnPointerUp
    // call.
    void Reset() {
        _queue.clear();
        _pointers.clear();
        _captures.clear();
        _keys.fill(false);
        _pressed.fill(false);
        _pressedThisFrame.fill(false);
        _axes.fill(0.0f);
    }

    void Dispatch() {
        // Moves the presses gathered since the last delivery into the set GetKeyDown reads. For a
        // key fed down and up between two frames, _pressed is true and _keys false, so that frame
        // sees GetKeyDown true and GetKey false.
        _pressedThisFrame = _pressed;
        _pressed.fill(false);
        for (Input::Pointer& pointer : _pointers) {
            // Clears last frame's movement before the new events add theirs, so a pointer that
            // stays still reads a zero Delta.
            pointer.Delta = Vector2(0);
            pointer.Began = false;
        }
        // Handlers may feed or register while being told; take the events first.
        std::vector<PointerEvent> events;
        // Whatever a handler queues during delivery lands in the emptied queue and waits for the
        // next Dispatch.
        events.swap(_queue);
        for (const PointerEvent& event : events) Deliver(event);
    }

    void AddHandler(PointerHandler& handler) {
        // Adding a handler twice keeps its first place, which matters because the order decides
        // between equal layers.
        if (std::find(_handlers.begin(), _handlers.end(), &handler) == _handlers.end()) _handlers.push_back(&handler);
    }

    void RemoveHandler(PointerHandler& handler) {
        std::erase(_handlers, &handler);
        // Without this, a later drag or release would go through a dangling pointer once the
        // handler is destroyed.
        std::erase_if(_captures, [&](const Capture& capture) { return capture.Handler == &handler; });
    }

    std::vector<PointerEvent> _queue;
    std::vector<Input::Pointer> _pointers;
    std::array<bool, static_cast<std::size_t>(Key::Count)> _keys{};
    // Presses fed since the last delivery, and those the last delivery handed out.
    std::array<bool, static_cast<std::size_t>(Key::Count)> _pressed{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> _pressedThisFrame{};
    bool _focused = true;
    std::array<float, static_cast<std::size_t>(GamepadAxis::Count)> _axes{};
    Vector2 _screen{1280, 720};

private:
    // Detects a change of Runtime by comparing _attached before and after the call. A new Runtime
    // starts with nothing held and with focus, but the screen size carries over.
    void Attach() {
        Runtime* before = _attached;
        AttachToCurrentRuntime(*this, _attached);
        if (_attached != before) {
            Reset();
            _focused = true;
        }
    }

    PointerHandler* Captor(int id) const {
        for (const Capture& capture : _captures)
            if (capture.PointerId == id) return capture.Handler;
        return nullptr;
    }

    PointerHandler* Hit(Vector2 position) const {
        PointerHandler* best = nullptr;
        for (PointerHandler* handler : _handlers) {
            // Skips equal layers too, so the earliest registered handler wins a tie. With layers
            // 0, 5, 5 that all contain the point, the second is chosen. HitTest is not called on a
            // handler that could not win.
            if (best && handler->PointerLayer() <= best->PointerLayer()) continue;
            if (handler->HitTest(position)) best = handler;
        }
        return best;
    }

    // Does nothing for a null handler, which is how events of free pointers pass through. A
    // std::exception from one handler is logged, so the remaining events are still delivered.
    static void Tell(PointerHandler* handler, void (PointerHandler::*call)(const PointerEvent&), const PointerEvent& event) {
        if (!handler) return;
        try {
            (handler->*call)(event);
        } catch (const std::exception& exception) {
            Debug::LogException(exception);
        }
    }

    void Deliver(const PointerEvent& event) {
        auto found = std::find_if(_pointers.begin(), _pointers.end(), [&](const Input::Pointer& p) { return p.Id == event.Id; });
        switch (event.Phase) {
            case PointerPhase::Down: {
                if (found != _pointers.end()) {
                    // A second press without a release (a lost event): release the first.
                    Deliver({event.Id, PointerPhase::Up, found->Position});
                }
                // The nested release above may have erased from _pointers, so `found` must not be
                // used from here on.
                PointerHandler* handler = Hit(event.Position);
                Input::Pointer pointer;
                pointer.Id = event.Id;
                pointer.Position = pointer.StartPosition = event.Position;
                // Fixed at the press: a pointer that later slides on or off a handler's area keeps
                // this value.
                pointer.OverUI = handler != nullptr;
                pointer.Began = true;
                _pointers.push_back(pointer);
                if (handler) {
                    // The capture is stored before the handler is told, so a handler that removes
                    // itself in OnPointerDown also drops this capture.
                    _captures.push_back({event.Id, handler});
                    Tell(handler, &PointerHandler::OnPointerDown, event);
                }
                break;
            }
            case PointerPhase::Move: {
                if (found == _pointers.end()) return;  // a hovering mouse
                // Adds up, since one frame may deliver several moves: x going 10, 14, 20 gives a
                // Delta of 10. The difference must be taken before Position is overwritten.
                found->Delta += event.Position - found->Position;
                found->Position = event.Position;
                Tell(Captor(event.Id), &PointerHandler::OnDrag, event);
                break;
            }
            case PointerPhase::Up: {
                if (found == _pointers.end()) return;
                _pointers.erase(found);
                // The captor is read before its entry is erased, and told last, so by the time
                // OnPointerUp runs the pointer is no longer listed.
                PointerHandler* handler = Captor(event.Id);
                std::erase_if(_captures, [&](const Capture& capture) { return capture.PointerId == event.Id; });
                Tell(handler, &PointerHandler::OnPointerUp, event);
                break;
            }
        }
    }

    std::vector<PointerHandler*> _handlers;
    std::vector<Capture> _captures;
    Runtime* _attached = nullptr;
};

}  // namespace

PointerHandler::~PointerHandler() {
    // A handler that forgot to unregister must not be called after it is gone.
    InputSystem::Raw().RemoveHandler(*this);
}

InputFeed InputFeed::OfPointer(const PointerEvent& event) {
    InputFeed feed;
    feed.Kind = InputFeedKind::Pointer;
    feed.Pointer = event;
    return feed;
}

InputFeed InputFeed::OfKey(Key key, bool down) {
    InputFeed feed;
    feed.Kind = InputFeedKind::Key;
    feed.KeyCode = key;
    feed.Down = down;
    return feed;
}

InputFeed InputFeed::OfAxis(GamepadAxis axis, float value) {
    InputFeed feed;
    feed.Kind = InputFeedKind::GamepadAxis;
    feed.Axis = axis;
    feed.Value = value;
    return feed;
}

InputFeed InputFeed::OfScreenSize(Vector2 size) {
    InputFeed feed;
    feed.Kind = InputFeedKind::ScreenSize;
    feed.Size = size;
    return feed;
}

InputFeed InputFeed::OfRelease() {
    InputFeed feed;
    feed.Kind = InputFeedKind::Release;
    return feed;
}

InputFeed InputFeed::OfFocus(bool focused) {
    InputFeed feed;
    feed.Kind = InputFeedKind::Focus;
    feed.Focused = focused;
    return feed;
}

// Compares only the fields that belong to the kind, so leftovers in other fields do not matter.
// Floats must match exactly.
bool InputFeed::operator==(const InputFeed& other) const {
    if (Kind != other.Kind) return false;
    switch (Kind) {
        case InputFeedKind::Pointer:
            return Pointer.Id == other.Pointer.Id && Pointer.Phase == other.Pointer.Phase &&
                   Pointer.Position == other.Pointer.Position;
        case InputFeedKind::Key: return KeyCode == other.KeyCode && Down == other.Down;
        case InputFeedKind::GamepadAxis: return Axis == other.Axis && Value == other.Value;
        case InputFeedKind::ScreenSize: return Size == other.Size;
        case InputFeedKind::Release: return true;
        case InputFeedKind::Focus: return Focused == other.Focused;
    }
    return false;
}

namespace {

struct FeedHooks {
    std::function<bool(const InputFeed&)> Gate;
    std::function<void(const InputFeed&)> Observer;
};

// Kept apart from InputSystem, so a change of Runtime or a Reset does not remove the gate or the
// observer.
FeedHooks& Hooks() {
    static FeedHooks hooks;
    return hooks;
}

// Every public feeding call comes through here: the gate may drop it, the observer
// hears of it, then it takes effect.
void Apply(const InputFeed& feed) {
    FeedHooks& hooks = Hooks();
    // Asked before Current(), so a dropped feed does not even attach the system to a Runtime.
    if (hooks.Gate && !hooks.Gate(feed)) return;
    InputSystem& system = InputSystem::Current();
    // Must follow Current(), which may have just set the focus back to true for a new Runtime.
    if (feed.Kind == InputFeedKind::Focus && feed.Focused == system._focused) return;
    if (hooks.Observer) hooks.Observer(feed);
    switch (feed.Kind) {
        case InputFeedKind::Pointer: system._queue.push_back(feed.Pointer); break;
        case InputFeedKind::Key:
            if (const auto index = static_cast<std::size_t>(feed.KeyCode); index < system._keys.size()) {
                // Only a change from up to down counts as a press, so a repeated down for a held
                // key does not trigger GetKeyDown again.
                if (feed.Down && !system._keys[index]) system._pressed[index] = true;
                system._keys[index] = feed.Down;
            }
            break;
        case InputFeedKind::GamepadAxis:
            // The bounds check matters for Input::Feed, which comes here without the Count test
            // that SetGamepadAxis makes. Keys are checked above for the same reason.
            if (const auto index = static_cast<std::size_t>(feed.Axis); index < system._axes.size())
                system._axes[index] = std::clamp(feed.Value, -1.0f, 1.0f);
            break;
        case InputFeedKind::ScreenSize: system._screen = feed.Size; break;
        case InputFeedKind::Release: system.Reset(); break;
        case InputFeedKind::Focus:
            system._focused = feed.Focused;
            if (!feed.Focused) system.Reset();
            // After the release: what pauses finds nothing held.
            if (Runtime* runtime = Runtime::CurrentOrNull()) runtime->SetPaused(!feed.Focused);
            break;
    }
}

}  // namespace

void Input::Queue(const PointerEvent& event) { Apply(InputFeed::OfPointer(event)); }

void Input::SetKey(Key key, bool down) {
    // Count is the number of keys, not a key. It is turned away here, before the gate and observer
    // can see it.
    if (key == Key::Count) return;
    Apply(InputFeed::OfKey(key, down));
}

void Input::SetGamepadAxis(GamepadAxis axis, float value) {
    if (axis == GamepadAxis::Count) return;
    Apply(InputFeed::OfAxis(axis, value));
}

void Input::SetScreenSize(Vector2 size) { Apply(InputFeed::OfScreenSize(size)); }
void Input::Reset() { Apply(InputFeed::OfRelease()); }
void Input::SetFocus(bool focused) { Apply(InputFeed::OfFocus(focused)); }
void Input::Feed(const InputFeed& feed) { Apply(feed); }
void Input::SetFeedGate(std::function<bool(const InputFeed&)> gate) { Hooks().Gate = std::move(gate); }
void Input::SetFeedObserver(std::function<void(const InputFeed&)> observer) { Hooks().Observer = std::move(observer); }

bool Input::GetKey(Key key) {
    if (key == Key::Count) return false;
    return InputSystem::Current()._keys[static_cast<std::size_t>(key)];
}

bool Input::GetKeyDown(Key key) {
    if (key == Key::Count) return false;
    return InputSystem::Current()._pressedThisFrame[static_cast<std::size_t>(key)];
}

bool Input::HasFocus() { return InputSystem::Current()._focused; }

float Input::GetGamepadAxis(GamepadAxis axis) {
    if (axis == GamepadAxis::Count) return 0.0f;
    return InputSystem::Current()._axes[static_cast<std::size_t>(axis)];
}

Vector2 Input::ScreenSize() { return InputSystem::Current()._screen; }
// The span looks straight into the system's vector, so it must not be kept past the next Dispatch
// or Reset. The same goes for the pointer FindPointer returns.
std::span<const Input::Pointer> Input::Pointers() { return InputSystem::Current()._pointers; }

const Input::Pointer* Input::FindPointer(int id) {
    for (const Pointer& pointer : InputSystem::Current()._pointers)
        if (pointer.Id == id) return &pointer;
    return nullptr;
}

void Input::AddHandler(PointerHandler& handler) { InputSystem::Current().AddHandler(handler); }
void Input::RemoveHandler(PointerHandler& handler) { InputSystem::Current().RemoveHandler(handler); }
void Input::Dispatch() { InputSystem::Current().Dispatch(); }

}  // namespace Engine
