// ArmoryDialogController: the armory's dialog, where the tribe buys a new member
// for food. The buy button shows when the tribe has room and food enough; else a
// greyed button, and a note when the tribe is full. Both show the price.
#pragma once

#include "engine/core/GameObject.h"
#include "framework/IReceive.h"
#include "framework/SignalReceiver.h"
#include "state/Signals.h"

namespace Engine {
class Text;
}
namespace Template::Configs {
class GameSettings;
}
namespace Template::Data {
class DataGameState;
}

namespace Ombrask::Controllers {

class ArmoryDialogController : public Velkor::Controllers::SignalReceiver,
                               public Velkor::Common::IReceive<Template::SignalUIOnGameStateChanged> {
public:
    Engine::Ref<Engine::GameObject> ActiveBtn;
    Engine::Ref<Engine::GameObject> InactiveBtn;
    Engine::Ref<Engine::GameObject> InactiveText;
    /// The line under the title; hidden while `InactiveText` shows in its place. Optional.
    Engine::Ref<Engine::GameObject> Subtitle;
    Engine::Ref<Engine::Text> ActivePrice;
    Engine::Ref<Engine::Text> InactivePrice;

    void RefreshViews();
    /// Bound to the buy button: pays the price in food and adds a random member.
    void Buy();
    void HandleSignal(Template::SignalUIOnGameStateChanged signal) override;

    void Awake() override;
    void OnEnable() override;
    void Start() override;

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("ActiveBtn", &ArmoryDialogController::ActiveBtn)
            .Field("InactiveBtn", &ArmoryDialogController::InactiveBtn)
            .Field("InactiveText", &ArmoryDialogController::InactiveText)
            .Field("Subtitle", &ArmoryDialogController::Subtitle)
            .Field("ActivePrice", &ArmoryDialogController::ActivePrice)
            .Field("InactivePrice", &ArmoryDialogController::InactivePrice)
            .Method("Buy", &ArmoryDialogController::Buy);
    }

private:
    /// The tribe has room for one more and the food to pay for him.
    bool CanBuy() const;

    Template::Configs::GameSettings* _gameSettings = nullptr;
    Template::Data::DataGameState* _gameState = nullptr;
};

}  // namespace Ombrask::Controllers
