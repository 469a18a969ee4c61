// GatheringController: a gathering mission. It shows the goal on the progress bar
// and picks the mission's level; the tribe harvests the wheat patches of that level
// for food, the bar follows the harvest, and a control of the scene ends the mission
// with EndMission whenever the player likes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "state/Mission.h"

namespace Template::Configs {
class ConfigMain;
}
namespace Template::Data {
class DataGameState;
}
namespace _0_Project::Scripts::Controllers::UI {
class ProgressBarController;
}

namespace _0_Project::Scripts::Controllers {

class GatheringController : public Engine::Component {
public:
    /// Ends the mission: the campaign moves on, the tribe gets one skin, back to camp.
    void EndMission();

    const Template::Configs::Mission& CurrentMission() const { return _mission; }
    /// The harvest since the mission began has reached its goal.
    bool GoalReached() const;

    /// The end control: highlighted as the dialogs' primary buttons once the goal is reached.
    Engine::Ref<Engine::Button> EndButton;

    void Awake() override;
    void Update() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("EndButton", &GatheringController::EndButton).Method("EndMission", &GatheringController::EndMission);
    }

private:
    Template::Configs::ConfigMain* _configMain = nullptr;
    Template::Data::DataGameState* _gameState = nullptr;
    Engine::Ref<UI::ProgressBarController> _progressBar;
    Template::Configs::Mission _mission;
    int _startValue = 0;  // the task's resource when the mission began
    bool _ended = false;
};

}  // namespace _0_Project::Scripts::Controllers
