// Button presses: pointer tracking, clicks and the bound operations they call.
#include "engine/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

// Climbs from the object to its root, putting each parent's name in front, so a button `Buy` under
// `Panel` under `Menu` reads `Menu/Panel/Buy` in the log.
std::string PathOf(const GameObject& object) {
    std::string path = object.Name();
    for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent())
        path = t->GetGameObject().Name() + "/" + path;
    return path;
}

// Takes the first match in component order. Components whose type is not registered are skipped,
// since there is no type information to compare. With a type named, only the name is compared
// here: the method is not looked up, so a match does not prove that the component has the
// operation.
Component* FindReceiver(GameObject& target, const ButtonCall& call) {
    const TypeRegistry& registry = TypeRegistry::Instance();
    for (int i = 0; i < target.ComponentCount(); ++i) {
        Component& component = target.GetComponentAt(i);
        const ComponentType* type = registry.FindComponent(typeid(component));
        if (!type) continue;
        if (call.Component.empty() ? type->Info->FindMethod(call.Method) != nullptr
                                   : type->Info->Name == call.Component || type->Info->FullName == call.Component)
            return &component;
    }
    return nullptr;
}

// Both failures are logged and end only this call, so the click goes on with the remaining ones.
// The target is resolved anew at each click, because its object may have been destroyed since the
// last one.
void Call(const Button& button, const ButtonCall& call) {
    GameObject* target = call.Target.Get();
    if (!target) {
        Debug::LogError("Button '" + PathOf(button.GetGameObject()) + "': the object of its '" + call.Method +
                        "' call is missing (set \"Target\" to the path of the object that has the operation)");
        return;
    }
    Component* receiver = FindReceiver(*target, call);
    if (!receiver) {
        Debug::LogError("Button '" + PathOf(button.GetGameObject()) + "': '" + PathOf(*target) + "' has no " +
                        (call.Component.empty() ? "component with an operation '" + call.Method + "'"
                                                : call.Component + " component"));
        return;
    }
    CallMethod(*receiver, call.Method);
}

}  // namespace

bool Button::IsShown() const {
    if (!IsActiveAndEnabled() || GetGameObject().IsDestroyRequested()) return false;
    // The outermost canvas draws the tree; when it is switched off nothing of it shows.
    const Canvas* outermost = nullptr;
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (const auto* canvas = t->GetGameObject().GetComponent<Canvas>()) outermost = canvas;
    return !outermost || outermost->Enabled();
}

bool Button::Press() {
    if (!Interactable || !IsShown()) return false;
    Click();
    return true;
}

Color Button::CurrentTint() const {
    if (!Interactable) return DisabledColor;
    if (IsPressed()) return PressedColor;
    return Primary ? PulseTint(Time::UnscaledTime()) : NormalColor;
}

Color Button::PulseTint(float seconds) const {
    // The time is wrapped to a phase from 0 up to 1, with negative times counted as 0. At 0.7 s of
    // a 1.4 s pulse the phase is 0.5, the cosine is -1 and the dimming is 1 - 0.25 * 0.5 * 2 =
    // 0.75. Alpha is left alone, so the pulse darkens without fading.
    const float phase = std::fmod(std::max(0.0f, seconds), PulseSeconds) / PulseSeconds;
    const float dim = 1.0f - 0.25f * 0.5f * (1.0f - std::cos(phase * 6.2831853f));
    return {NormalColor.R * dim, NormalColor.G * dim, NormalColor.B * dim, NormalColor.A};
}

namespace {
std::function<void(Button&)>& ClickFeedback() {
    static std::function<void(Button&)> feedback;
    return feedback;
}
}  // namespace

void Button::SetClickFeedback(std::function<void(Button&)> feedback) { ClickFeedback() = std::move(feedback); }

void Button::Click() {
    if (const std::function<void(Button&)>& feedback = ClickFeedback()) feedback(*this);
    // A called operation may change the list (or hide this button): read it afresh each step.
    for (std::size_t i = 0; i < OnClick.size(); ++i) {
        // Copied, because an operation that changes OnClick could move or free the element while
        // its strings are still in use.
        const ButtonCall call = OnClick[i];
        Call(*this, call);
    }
    if (OnClickListener) {
        const std::function<void()> listener = OnClickListener;  // it may replace itself
        listener();
    }
}

bool Button::Contains(Vector2 position) const {
    return PlacementOf(GetGameObject(), Input::ScreenSize()).Screen().Contains(position);
}

void Button::OnPointerDown(const PointerEvent& event) {
    if (_pointer != kNoPointer) return;  // a second finger on a held button does nothing
    // The press counts as inside without a rectangle test; the first drag of this pointer measures
    // it.
    _pointer = event.Id;
    _inside = true;
}

void Button::OnDrag(const PointerEvent& event) {
    // Sliding off keeps the pointer, so sliding back shows the button pressed again.
    if (event.Id == _pointer) _inside = Contains(event.Position);
}

void Button::OnPointerUp(const PointerEvent& event) {
    if (event.Id != _pointer) return;
    // The press is cleared before the click, so the called operations already see a released
    // button. The release position is tested afresh, since the pointer may have moved since its
    // last drag event.
    _pointer = kNoPointer;
    _inside = false;
    if (Interactable && IsShown() && Contains(event.Position)) Click();
}

void Button::OnDisable() {
    // Forgetting the pointer cancels the press: if the button is enabled again before the finger
    // lifts, that release no longer matches and does not click.
    _pointer = kNoPointer;
    _inside = false;
}

}  // namespace Engine
