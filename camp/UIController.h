// UIController: the game screen's resource counters (wood, food, skins, and people
// against the tribe's capacity) and the mission-failed dialog. Every state change
// rewrites the counters; a counter whose text changes gives a short pop. When the
// whole crowd has died the fail dialog opens, and its button takes the player back
// to the camp.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "framework/IReceive.h"
#include "framework/SignalReceiver.h"
#include "state/Signals.h"

namespace Ombrask::UI {

class UIController : public Velkor::Controllers::SignalReceiver,
                     public Velkor::Common::IReceive<Template::SignalUIOnGameStateChanged>,
                     public Velkor::Common::IReceive<Template::SignalGameOver> {
public:
    /// The scene the fail dialog's button returns to.
    static constexpr const char* kCampScenePath = "0_Project/Scenes/CampScene";
    /// The pop: up to this uniform scale, then back to 1, each half in kPopHalfSeconds.
    static constexpr float kPopScale = 1.2f;
    static constexpr float kPopHalfSeconds = 0.1f;

    Engine::Ref<Engine::Text> ResWood;
    Engine::Ref<Engine::Text> ResFood;
    Engine::Ref<Engine::Text> ResSkins;
    /// Reads "members/capacity", for example 4/8.
    Engine::Ref<Engine::Text> ResPeople;
    /// Inactive until the game is over; then it stays shown until the scene changes.
    Engine::Ref<Engine::GameObject> MissionFailDialog;

    /// Rewrites the four counters from the registry's DataGameState (nothing without
    /// one), popping each whose text changed. An empty label is skipped.
    void HandleSignal(Template::SignalUIOnGameStateChanged signal) override;
    /// Shows MissionFailDialog.
    void HandleSignal(Template::SignalGameOver signal) override;
    /// The pop of one counter: its running tweens are killed (not completed), its scale
    /// set to 1, then tweened to kPopScale and back to 1. A new pop restarts from 1.
    void Tween(Engine::GameObject& obj);
    /// Bound to the fail dialog's button: loads the camp scene at the end of the frame.
    void OnRestartButton();

    /// The first update announces the loaded state, so every listener shows it.
    void Start() override;

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("ResWood", &UIController::ResWood)
            .Field("ResFood", &UIController::ResFood)
            .Field("ResSkins", &UIController::ResSkins)
            .Field("ResPeople", &UIController::ResPeople)
            .Field("MissionFailDialog", &UIController::MissionFailDialog)
            .Method("OnRestartButton", &UIController::OnRestartButton);
    }

private:
    /// Writes `text` into `label` and pops it when the text is new.
    void Show(Engine::Text* label, std::string text);
};

}  // namespace Ombrask::UI
