// The armory's dialog: which button shows, the price, buying.
#include "camp/ArmoryDialogController.h"

#include <string>

#include "camp/Celebration.h"
#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"
#include "framework/ToolBox.h"
#include "services/SoundController.h"
#include "state/DataGameState.h"
#include "state/GameSettings.h"

namespace Ombrask::Controllers {

using Velkor::Common::ToolBox;

// Ties the armory dialog's buttons, note and prices to the tribe's size and food in the game
// state. RefreshViews redraws them on enable, on start, on each game state signal and at the end
// of Buy, all through CanBuy, so the view and the purchase apply one rule. Awake has to fetch the
// game state first: without it RefreshViews leaves the views alone and Buy stops at its CanBuy
// check.
void ArmoryDialogController::Awake() {
    _gameSettings = ToolBox::Get<Template::Configs::GameSettings>();
    _gameState = ToolBox::Get<Template::Data::DataGameState>();
}

void ArmoryDialogController::OnEnable() {
    SignalReceiver::OnEnable();
    RefreshViews();
}

void ArmoryDialogController::Start() { RefreshViews(); }

void ArmoryDialogController::HandleSignal(Template::SignalUIOnGameStateChanged) { RefreshViews(); }

// Room is strict and price is inclusive: with 9 members of 10 and 20 food at a price of 20 the
// purchase is allowed, with 10 of 10 it is not. A null game state gives false, which also guards
// the reads of it in Buy.
bool ArmoryDialogController::CanBuy() const {
    return _gameState && static_cast<int>(_gameState->Crowd.size()) < _gameState->GetMaxPeopleCount() &&
           _gameState->ResFood >= _gameState->GetPeoplePrice();
}

void ArmoryDialogController::RefreshViews() {
    if (!_gameState) return;
    // Kept apart from canBuy because the greyed button has two causes: with room left but too
    // little food, the subtitle stays and the note stays hidden.
    const bool full = static_cast<int>(_gameState->Crowd.size()) >= _gameState->GetMaxPeopleCount();
    const bool canBuy = CanBuy();
    const std::string price = std::to_string(_gameState->GetPeoplePrice());
    if (Engine::GameObject* button = ActiveBtn.Get()) button->SetActive(canBuy);
    if (Engine::GameObject* button = InactiveBtn.Get()) button->SetActive(!canBuy);
    if (Engine::GameObject* note = InactiveText.Get()) note->SetActive(full);
    if (Engine::GameObject* line = Subtitle.Get()) line->SetActive(!full);
    if (Engine::Text* text = ActivePrice.Get()) text->SetText(price);
    if (Engine::Text* text = InactivePrice.Get()) text->SetText(price);
}

void ArmoryDialogController::Buy() {
    // The buy button only shows when the purchase is allowed; a click that arrives
    // after the tribe filled up or the food ran short would take food for nobody.
    if (!CanBuy()) {
        Engine::Debug::LogWarning("armory: no room or not enough food; nothing bought");
        RefreshViews();
        return;
    }
    // Looked up before the payment, so that a scene without a crowd costs no food.
    auto* crowd = Engine::FindObjectOfType<CrowdController>();
    if (!crowd) {
        Engine::Debug::LogError("armory: no crowd in the scene; nothing bought");
        return;
    }
    _gameState->FoodTransaction(-_gameState->GetPeoplePrice());
    CavemanCharacterController* member = crowd->AddRandomMember(true);
    Template::Controllers::SoundController::PlayEffect(&Template::Configs::ConfigSounds::Buy);
    if (Celebration* celebration = Celebration::Find(); celebration && member) {
        celebration->Play(Celebration::Moment::TribesmanBought, member->GetTransform().Position(), nullptr);
        celebration->PopModel(member->GetTransform());
    }
    RefreshViews();
}

}  // namespace Ombrask::Controllers
