// The resource counters, their pop, and the mission-failed dialog.
#include "camp/UIController.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "framework/ToolBox.h"
#include "services/SoundController.h"
#include "state/DataGameState.h"

namespace Ombrask::UI {

using Velkor::Common::ToolBox;

void UIController::Start() { ToolBox::Signals().Send(Template::SignalUIOnGameStateChanged{}); }

void UIController::HandleSignal(Template::SignalUIOnGameStateChanged /*signal*/) {
    const auto* state = ToolBox::Get<Template::Data::DataGameState>();
    if (!state) return;
    Show(ResWood.Get(), std::to_string(state->ResWood));
    Show(ResFood.Get(), std::to_string(state->ResFood));
    Show(ResSkins.Get(), std::to_string(state->ResSkins));
    Show(ResPeople.Get(), fmt::format("{0}/{1}", state->Crowd.size(), state->GetMaxPeopleCount()));
}

void UIController::HandleSignal(Template::SignalGameOver /*signal*/) {
    if (Engine::GameObject* dialog = MissionFailDialog.Get()) {
        dialog->SetActive(true);
        Template::Controllers::SoundController::PlayEffect(&Template::Configs::ConfigSounds::Dialog);
    }
}

// The label's own text is the memory of what was last shown, so there is no separate copy to keep
// in step. A state change that leaves wood at 12 neither rewrites that counter nor restarts its
// pop.
void UIController::Show(Engine::Text* label, std::string text) {
    if (!label || label->Value == text) return;
    label->SetText(std::move(text));
    Tween(label->GetGameObject());
}

void UIController::Tween(Engine::GameObject& obj) {
    Engine::Transform& transform = obj.GetTransform();
    // The kill must come before the scale is reset, because a tween still running would go on
    // writing its own scale over the 1. The reset then stops quick changes from starting each pop
    // at a larger size.
    Engine::Tween::Kill(transform);
    transform.SetLocalScale(Engine::Vector3(1));
    // The completion only runs while the object lives, so the transform is still there.
    Engine::Tween::Scale(transform, Engine::Vector3(kPopScale), kPopHalfSeconds).OnComplete([&transform] {
        // The way back starts from the completion of the way up, so the two halves never drive the
        // scale together; the whole pop takes 0.1 + 0.1 = 0.2 seconds.
        Engine::Tween::Scale(transform, Engine::Vector3(1), kPopHalfSeconds);
    });
}

void UIController::OnRestartButton() { Engine::SceneManager::LoadScene(kCampScenePath); }

}  // namespace Ombrask::UI
