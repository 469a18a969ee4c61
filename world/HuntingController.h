// HuntingController: runs a mission whose goal is an amount of one resource
// earned in the mission's scene. It shows the goal on the progress bar, follows the
// stock until the goal is earned, then wins the mission once: the campaign moves on,
// heavy losses are noted for the camp's revive offer, the player's stick lets go of
// the crowd, and the mission-complete dialog opens a second later.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "framework/IReceive.h"
#include "framework/SignalReceiver.h"
#include "state/Mission.h"
#include "state/Signals.h"

namespace Template::Configs {
class ConfigMain;
}
namespace Template::Data {
class DataGameState;
}
namespace _0_Project::Scripts::Controllers::UI {
class MissionCompleteDialog;
class ProgressBarController;
}  // namespace _0_Project::Scripts::Controllers::UI

namespace _0_Project::Scripts::Controllers {

class HuntingController : public Velkor::Controllers::SignalReceiver,
                          public Velkor::Common::IReceive<Template::SignalUIOnGameStateChanged> {
public:
    Engine::Ref<UI::MissionCompleteDialog> MissionCompleteDialog;

    /// Re-reads the task's resource from the stock.
    void HandleSignal(Template::SignalUIOnGameStateChanged signal) override;
    /// Opens the mission-complete dialog `delay` seconds of game time from now.
    Engine::Routine ShowMissionCompleteDialogDelayed(float delay);

    const Template::Configs::Mission& CurrentMission() const { return _mission; }
    bool Finished() const { return finished; }

    void Awake() override;
    void Start() override;
    void Update() override;

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("MissionCompleteDialog", &HuntingController::MissionCompleteDialog);
    }

private:
    /// The task's resource in the stock now (0 for a kind the stock does not hold).
    int TaskResource() const;
    void RecordStartUnits();

    Template::Configs::ConfigMain* _configMain = nullptr;
    Template::Data::DataGameState* _gameState = nullptr;
    Template::Configs::Mission _mission;
    Engine::Ref<UI::ProgressBarController> _progressBar;
    int _startValue = 0;
    int _currentValue = 0;
    int _goalValue = 0;
    bool finished = false;
    bool _startUnitsRecorded = false;
};

}  // namespace _0_Project::Scripts::Controllers
