// MissionCompleteDialog: opens in a mission scene once the goal is reached. It shows
// how much of the goal resource was earned and the bonus a rewarded video pays
// (ConfigMain.Multiplier times the goal, truncated). Missions that offer the video
// show its button at once and a "No, thanks" button after LoseCollectTimerS; the
// others show a plain claim button. Every way out loads the camp; a watched video
// first adds the bonus to the stock, which the scene's game controller saves as the
// mission scene ends.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "state/Mission.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine
namespace Template::Configs {
class ConfigMain;
class GameSettings;
}  // namespace Template::Configs

namespace _0_Project::Scripts::Controllers::UI {

class MissionCompleteDialog : public Engine::Component {
public:
    Engine::Ref<Engine::Text> MissionEarnedText;  // the goal value
    Engine::Ref<Engine::Text> MissionRewardText;  // "+" and the bonus
    Engine::Ref<Engine::Image> MissionResIcon;
    Engine::Ref<Engine::Image> MissionResIcon2;
    Engine::Ref<Engine::GameObject> CollectBtn;  // "No, thanks", shown after a delay
    Engine::Ref<Engine::GameObject> RVBtn;       // the rewarded video
    Engine::Ref<Engine::GameObject> ClaimBtn;    // for missions without a video offer

    void Awake() override;

    /// Opens the dialog (activating its object) for `mission`.
    void Show(const Template::Configs::Mission& mission);
    /// Bound to RVBtn: asks for the rewarded video "mission_complete_dialog". A paid-out
    /// video adds the bonus to the stock; every close, and a missing video or adaptor,
    /// goes back to the camp.
    void OnRVBtn();
    /// Bound to ClaimBtn: back to the camp.
    void OnClaimBtn();
    /// Bound to CollectBtn: back to the camp.
    void OnCollectBtn();

    /// The bonus a video pays for a goal of `goal` with `multiplier`: the product
    /// truncated towards zero, held within the int range (NaN gives 0).
    static int Bonus(float multiplier, int goal);
    /// The mission last shown.
    const Template::Configs::Mission& ShownMission() const { return _mission; }

    template <class B>
    static void Describe(B& type) {
        type.Field("MissionEarnedText", &MissionCompleteDialog::MissionEarnedText)
            .Field("MissionRewardText", &MissionCompleteDialog::MissionRewardText)
            .Field("MissionResIcon", &MissionCompleteDialog::MissionResIcon)
            .Field("MissionResIcon2", &MissionCompleteDialog::MissionResIcon2)
            .Field("CollectBtn", &MissionCompleteDialog::CollectBtn)
            .Field("RVBtn", &MissionCompleteDialog::RVBtn)
            .Field("ClaimBtn", &MissionCompleteDialog::ClaimBtn)
            .Method("OnRVBtn", &MissionCompleteDialog::OnRVBtn)
            .Method("OnClaimBtn", &MissionCompleteDialog::OnClaimBtn)
            .Method("OnCollectBtn", &MissionCompleteDialog::OnCollectBtn);
    }

private:
    /// The bonus of the shown mission with this scene's multiplier.
    int CurrentBonus() const;
    Engine::Routine ShowCollectAfter(float seconds);

    Template::Configs::GameSettings* _settings = nullptr;
    Template::Configs::ConfigMain* _config = nullptr;
    Template::Configs::Mission _mission;
    Engine::RoutineHandle _collectTimer;
};

}  // namespace _0_Project::Scripts::Controllers::UI
