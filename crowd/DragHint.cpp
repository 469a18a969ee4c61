// The drag hint (see DragHint.h).
#include "crowd/DragHint.h"

#include <cmath>

#include "crowd/Joystick.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"

namespace Ombrask::Controllers {

void DragHint::Start() {
    // A stored 1 means the player has dragged the stick before, so the hint hides at once.
    if (Engine::PlayerPrefs::GetInt(PrefKey, 0) == 1) {
        GetGameObject().SetActive(false);
        return;
    }
    _stick = Engine::FindObjectOfType<::Joystick>();
    if (Engine::RectTransform* hand = Hand.Get()) _handFrom = hand->AnchoredPosition;
}

void DragHint::Update() {
    if (const ::Joystick* stick = _stick.Get(); stick && glm::length(stick->RawInput()) >= DragAtLeast) {
        Engine::PlayerPrefs::SetInt(PrefKey, 1);
        Engine::PlayerPrefs::Save();
        // Puts the hand back at its starting place before the hint is hidden.
        if (Engine::RectTransform* hand = Hand.Get()) hand->AnchoredPosition = _handFrom;
        GetGameObject().SetActive(false);
        return;
    }
    // Unscaled time keeps the hand moving even when game time is slowed or stopped.
    _since += Engine::Time::UnscaledDeltaTime();
    // Out and back with an ease, as a finger drags the stick and lets it go.
    const float phase = std::fmod(_since, Seconds) / Seconds;
    // Runs from 0 to 1 and back within one period: with Seconds at 2, it is 0.5 after 0.5 s, 1
    // after 1 s and 0 again at 2 s.
    const float along = 0.5f * (1.0f - std::cos(phase * 6.2831853f));
    if (Engine::RectTransform* hand = Hand.Get()) hand->AnchoredPosition = _handFrom + Travel * along;
}

}  // namespace Ombrask::Controllers
