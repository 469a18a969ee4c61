// The mission-complete dialog: the earned amount, the video bonus, the way home.
#include "camp/MissionCompleteDialog.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ToolBox.h"
#include "services/AdsAdaptor.h"
#include "services/SoundController.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/ResourceStock.h"
#include "state/SaturatedCount.h"
#include "state/GameSettings.h"

namespace _0_Project::Scripts::Controllers::UI {

using Template::Configs::ResType;
using Velkor::Common::ToolBox;

namespace {

// A freshly made ConfigMain's values, for a scene whose registry lacks one.
constexpr float kDefaultMultiplier = 1.0f;
constexpr float kDefaultLoseCollectTimerS = 3.0f;

void SetActive(const Engine::Ref<Engine::GameObject>& object, bool active) {
    if (Engine::GameObject* found = object.Get()) found->SetActive(active);
}

}  // namespace

void MissionCompleteDialog::Awake() {
    _settings = ToolBox::Get<Template::Configs::GameSettings>();
    _config = ToolBox::Get<Template::Configs::ConfigMain>();
}

int MissionCompleteDialog::Bonus(float multiplier, int goal) {
    const double product = std::trunc(static_cast<double>(multiplier * static_cast<float>(goal)));
    if (std::isnan(product)) return 0;
    if (product >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (product <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(product);
}

int MissionCompleteDialog::CurrentBonus() const {
    return Bonus(_config ? _config->Multiplier : kDefaultMultiplier, _mission.MissionTask.Value);
}

void MissionCompleteDialog::Show(const Template::Configs::Mission& mission) {
    _mission = mission;
    GetGameObject().SetActive(true);  // the first time, this wakes the dialog (Awake)
    Template::Controllers::SoundController::PlayEffect(&Template::Configs::ConfigSounds::Win);

    if (Engine::Text* earned = MissionEarnedText.Get()) earned->SetText(std::to_string(mission.MissionTask.Value));
    if (Engine::Text* reward = MissionRewardText.Get()) reward->SetText("+" + std::to_string(CurrentBonus()));

    if (_settings) {
        if (const std::string* icon = _settings->IconFor(mission.MissionTask.Type)) {
            if (Engine::Image* image = MissionResIcon.Get()) image->SetSprite(*icon);
            if (Engine::Image* image = MissionResIcon2.Get()) image->SetSprite(*icon);
        }
    }

    SetActive(CollectBtn, false);
    if (mission.ShowRewarded) {
        SetActive(ClaimBtn, false);
        StopCoroutine(_collectTimer);  // a second Show starts the wait again
        _collectTimer = StartCoroutine(
            ShowCollectAfter(_config ? _config->LoseCollectTimerS : kDefaultLoseCollectTimerS));
    } else {
        SetActive(RVBtn, false);
    }
}

Engine::Routine MissionCompleteDialog::ShowCollectAfter(float seconds) {
    co_await Engine::WaitForSeconds{seconds};
    SetActive(CollectBtn, true);
}

void MissionCompleteDialog::OnClaimBtn() { Engine::SceneManager::LoadScene("CampScene"); }

void MissionCompleteDialog::OnCollectBtn() { Engine::SceneManager::LoadScene("CampScene"); }

void MissionCompleteDialog::OnRVBtn() {
    // The callbacks may come after this dialog's scene has gone (the player closes the
    // video a while after it paid): they act only while the dialog lives.
    const Engine::Ref<MissionCompleteDialog> self(this);
    auto backToCamp = [self] {
        if (MissionCompleteDialog* dialog = self.Get()) dialog->OnCollectBtn();
    };
    AdsAdaptor* ads = AdsAdaptor::Instance();
    if (!ads) {
        Engine::Debug::LogWarning("MissionCompleteDialog: no ads adaptor in this game; back to the camp without the bonus");
        backToCamp();
        return;
    }
    const int bonus = CurrentBonus();
    const ResType type = _mission.MissionTask.Type;
    auto payBonus = [self, bonus, type] {
        if (!self) return;
        auto* state = ToolBox::Get<Template::Data::DataGameState>();
        if (!state) return;
        // Straight onto the stock, without a change signal: the camp loads next.
        if (int* stock = Template::Data::StockOf(*state, type)) *stock = Template::Data::SaturatedAdd(*stock, bonus);
    };
    ads->ShowRewarded(payBonus, backToCamp, backToCamp, "mission_complete_dialog");
}

}  // namespace _0_Project::Scripts::Controllers::UI
