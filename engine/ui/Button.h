// A button: a pointer that goes down on it and is released inside its rectangle
// clicks it (mouse and touch alike), once. A click calls the operations bound in the
// designer's data, each a registered public operation of a component named by type
// on an object named by path (see engine/data/TypeRegistry.h), then the code slot.
// The button tints the graphics on its own object: pressed while held, disabled while
// not Interactable. A disabled button still takes the pointers that land on it (so
// they do not reach the joystick beneath) but never clicks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/PointerTarget.h"

namespace Engine {

class GameObject;

/// One operation a click calls: `Method` of the `Component` type (its simple or full
/// name; empty: the first component that has the operation) on `Target`.
struct ButtonCall {
    Ref<GameObject> Target;
    std::string Component;
    std::string Method;

    template <class B>
    static void Describe(B& type) {
        type.Field("Target", &ButtonCall::Target).Field("Component", &ButtonCall::Component).Field("Method", &ButtonCall::Method);
    }
};

class Button : public Component, public PointerTarget {
public:
    /// A button that is not interactable shows DisabledColor and never clicks.
    bool Interactable = true;
    /// Called in order on every click. In files:
    ///   "OnClick": [ { "Target": ".", "Component": "ArmoryDialogController", "Method": "Buy" } ]
    std::vector<ButtonCall> OnClick;
    /// Called after the bound operations on every click; may be empty. Not copied with templates.
    std::function<void()> OnClickListener;
    Engine::Color NormalColor{1, 1, 1, 1};
    Engine::Color PressedColor{0.78f, 0.78f, 0.78f, 1};
    Engine::Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// The one the player should tap (start, buy, continue): while interactable and not
    /// held, its tint pulses slowly between NormalColor and a darker shade of it.
    bool Primary = false;
    /// One pulse of a primary button, in seconds.
    static constexpr float PulseSeconds = 1.4f;

    /// Clicks the button as a finished press would (tests, bots, keyboard). False, and
    /// nothing is called, when it is not shown (see IsShown) or not Interactable.
    bool Press();
    /// Shown: enabled on an active object that is not being destroyed, and its canvas
    /// (if any) enabled.
    bool IsShown() const;
    /// A pointer that went down on the button is held and is inside it.
    bool IsPressed() const { return _pointer != kNoPointer && _inside; }
    /// The tint its graphics get now: disabled, pressed, or normal (pulsing when Primary).
    Engine::Color CurrentTint() const;
    /// The tint of a primary button `seconds` into its pulse (unscaled time): NormalColor
    /// at the pulse's start and end, 75% of it half way.
    Engine::Color PulseTint(float seconds) const;

    /// Called at every click of any button, before its operations (the game's tap
    /// sound); one hook for the process, replaced by the next call, empty for none.
    /// It must not rely on objects that may be gone: it outlives scenes and Runtimes.
    static void SetClickFeedback(std::function<void(Button&)> feedback);

    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnDisable() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("Interactable", &Button::Interactable)
            .Field("OnClick", &Button::OnClick)
            .Field("NormalColor", &Button::NormalColor)
            .Field("PressedColor", &Button::PressedColor)
            .Field("DisabledColor", &Button::DisabledColor)
            .Field("Primary", &Button::Primary);
    }

private:
    static constexpr int kNoPointer = -1000000;
    void Click();
    bool Contains(Vector2 position) const;

    int _pointer = kNoPointer;  // the pointer that pressed it
    bool _inside = false;
};

}  // namespace Engine
