// ProgressBarController: the bar of a mission scene that shows how much of the
// mission's resource goal the tribe has gathered: a horizontal fill, the goal's
// resource icon and a count such as 10/25. The mission controller loads it once
// with the mission's goal and then sets the progress every frame.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "state/Mission.h"

namespace Template::Configs {
class ConfigMain;
class GameSettings;
}  // namespace Template::Configs

namespace _0_Project::Scripts::Controllers::UI {

class ProgressBarController : public Engine::Component {
public:
    /// The bar, filled from 0 (nothing gathered) to 1 (the goal reached).
    Engine::Ref<Engine::Image> ProgressImage;
    /// Shows the goal's resource (the settings' iconWood, iconFood or iconSkins).
    Engine::Ref<Engine::Image> Icon;
    /// Shows the progress as "n/max".
    Engine::Ref<Engine::Text> Text;

    /// Prepares the bar for the mission's goal: empty, the goal's icon, "0/<goal>".
    /// A resource type without an icon, or no settings, leaves the icon as it was.
    void LoadMissionTask(const Template::Configs::Mission& mission);
    /// Shows n of max: n is lowered to max when above it (never raised when below 0),
    /// the fill is n / max and the text "n/max". A goal of 0 or less shows a full bar.
    void SetProgress(int n, int max);

    void Awake() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("ProgressImage", &ProgressBarController::ProgressImage)
            .Field("Icon", &ProgressBarController::Icon)
            .Field("Text", &ProgressBarController::Text);
    }

private:
    Template::Configs::ConfigMain* _config = nullptr;
    Template::Configs::GameSettings* _settings = nullptr;
};

}  // namespace _0_Project::Scripts::Controllers::UI
