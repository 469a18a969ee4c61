// ReviveDialog: opens in the camp after a raid that cost the tribe members. It reads
// "You Lost N Units" and offers a rewarded video that brings them back (one more
// than were lost, as new members of random caveman templates, never the chief's);
// the camp then reloads and rebuilds the crowd. "No, thanks" appears after
// LoseCollectTimerS; declining (or a closed or missing video) keeps the losses, makes
// sure the tribe still has its chief, and asks for an interstitial.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace Engine {
class Text;
}
namespace Template::Configs {
class ConfigMain;
}

namespace _0_Project::Scripts::Controllers::UI {

class ReviveDialog : public Engine::Component {
public:
    Engine::Ref<Engine::Text> YouLostNUnitsText;
    Engine::Ref<Engine::GameObject> LoseBtn;  // "No, thanks", shown after a delay

    void Awake() override;
    /// Each time the dialog opens: hides LoseBtn and shows it after LoseCollectTimerS.
    void OnEnable() override;

    /// Opens the dialog (activating its object) for `nLostUnits` lost members.
    void ShowDialog(int nLostUnits);
    /// Bound to the video button: asks for the rewarded video "revive_dialog". A
    /// paid-out video adds nLostUnits + 1 members and reloads "CampScene"; a closed or
    /// missing video (or no adaptor) declines.
    void OnRVBtn();
    /// Bound to LoseBtn: an empty crowd gets its chief (template 0) back; the dialog
    /// closes; the interstitial "on_revive_lose_btn" is asked for, cool-down on.
    void OnLoseBtn();

    /// The number of lost units shown.
    int LostUnitsShown() const { return _nLostUnits; }

    template <class B>
    static void Describe(B& type) {
        type.Field("YouLostNUnitsText", &ReviveDialog::YouLostNUnitsText)
            .Field("LoseBtn", &ReviveDialog::LoseBtn)
            .Method("OnRVBtn", &ReviveDialog::OnRVBtn)
            .Method("OnLoseBtn", &ReviveDialog::OnLoseBtn);
    }

private:
    /// Appends the revived members to the state's crowd.
    void Revive();
    Engine::Routine ShowLoseBtnAfter(float seconds);

    int _nLostUnits = 0;
    Template::Configs::ConfigMain* _config = nullptr;
};

}  // namespace _0_Project::Scripts::Controllers::UI
