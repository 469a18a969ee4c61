// The revive dialog: win the lost members back with a video, or go on without them.
#include "camp/ReviveDialog.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"
#include "framework/ToolBox.h"
#include "services/AdsAdaptor.h"
#include "services/SoundController.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"

namespace _0_Project::Scripts::Controllers::UI {

using Velkor::Common::ToolBox;

namespace {
constexpr float kDefaultLoseCollectTimerS = 3.0f;  // a fresh ConfigMain's value
}

void ReviveDialog::Awake() { _config = ToolBox::Get<Template::Configs::ConfigMain>(); }

void ReviveDialog::OnEnable() {
    if (Engine::GameObject* button = LoseBtn.Get()) button->SetActive(false);
    StartCoroutine(ShowLoseBtnAfter(_config ? _config->LoseCollectTimerS : kDefaultLoseCollectTimerS));
}

Engine::Routine ReviveDialog::ShowLoseBtnAfter(float seconds) {
    co_await Engine::WaitForSeconds{seconds};
    if (Engine::GameObject* button = LoseBtn.Get()) button->SetActive(true);
}

void ReviveDialog::ShowDialog(int nLostUnits) {
    GetGameObject().SetActive(true);
    Template::Controllers::SoundController::PlayEffect(&Template::Configs::ConfigSounds::Dialog);
    if (Engine::Text* text = YouLostNUnitsText.Get())
        text->SetText("You Lost " + std::to_string(nLostUnits) + " Units");
    _nLostUnits = nLostUnits;
}

void ReviveDialog::Revive() {
    auto* state = ToolBox::Get<Template::Data::DataGameState>();
    if (!state) return;
    const int templates = _config ? static_cast<int>(_config->CharacterPrefabs.size()) : 0;
    if (templates < 2) {
        // Index 0 is the chief's; a member needs another template, or the crowd would
        // be saved with an index the camp cannot build.
        Engine::Debug::LogError("ReviveDialog: ConfigMain.CharacterPrefabs has " + std::to_string(templates) +
                                " template(s); revived members need at least one besides the chief's (index 0), "
                                "so none were added");
        return;
    }
    // One more than were lost, as designed: the video is worth a bonus member.
    for (int i = 0; i < _nLostUnits + 1; ++i) state->Crowd.push_back(Engine::Random::Range(1, templates));
}

void ReviveDialog::OnRVBtn() {
    // The close of a paid-out video comes after the camp has begun to reload, maybe
    // frames later: the callbacks act only while this dialog lives.
    const Engine::Ref<ReviveDialog> self(this);
    auto decline = [self] {
        if (ReviveDialog* dialog = self.Get()) dialog->OnLoseBtn();
    };
    AdsAdaptor* ads = AdsAdaptor::Instance();
    if (!ads) {
        Engine::Debug::LogWarning("ReviveDialog: no ads adaptor in this game; the revive is declined");
        decline();
        return;
    }
    auto revive = [self] {
        ReviveDialog* dialog = self.Get();
        if (!dialog) return;
        dialog->Revive();
        Engine::SceneManager::LoadScene("CampScene");  // rebuilds the crowd from the state
    };
    ads->ShowRewarded(revive, decline, decline, "revive_dialog");
}

void ReviveDialog::OnLoseBtn() {
    if (auto* state = ToolBox::Get<Template::Data::DataGameState>(); state && state->Crowd.empty())
        state->Crowd.push_back(0);  // the tribe keeps its leader
    GetGameObject().SetActive(false);
    if (AdsAdaptor* ads = AdsAdaptor::Instance()) ads->ShowInterstitial("on_revive_lose_btn", true);
}

}  // namespace _0_Project::Scripts::Controllers::UI
