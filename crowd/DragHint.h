// The drag hint: a hand sliding across the lower half of the screen, shown from the first start
// until the player first drags the stick. That first drag is kept in the preference
// store (DragHint.PrefKey), so the hint does not come back at the next start.
//
// In a template:
//   { "type": "DragHint", "Hand": "Hand", "Travel": [260, 0], "Seconds": 1.6 }
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

class Joystick;

namespace Ombrask::Controllers {

class DragHint : public Engine::Component {
public:
    /// The preference set to 1 by the first drag.
    static constexpr const char* PrefKey = "drag_hint_done";
    /// A stick moved this far from its centre (of 1) is a drag.
    static constexpr float DragAtLeast = 0.2f;

    /// The hand's widget; it slides from its place by Travel and back.
    Engine::Ref<Engine::RectTransform> Hand;
    /// How far the hand slides, in canvas units.
    Engine::Vector2 Travel{260, 0};
    /// One slide there and back, in seconds (unscaled time).
    float Seconds = 1.6f;

    void Start() override;
    void Update() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("Hand", &DragHint::Hand).Field("Travel", &DragHint::Travel).Field("Seconds", &DragHint::Seconds).Range(0.1f, 60.0f);
    }

private:
    Engine::Ref<::Joystick> _stick;
    Engine::Vector2 _handFrom{0};
    float _since = 0;
};

}  // namespace Ombrask::Controllers
