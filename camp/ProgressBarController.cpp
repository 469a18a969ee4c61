// The mission progress bar: its goal, its fill and its count.
#include "camp/ProgressBarController.h"

#include <fmt/format.h>

#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/GameSettings.h"

namespace _0_Project::Scripts::Controllers::UI {

using Velkor::Common::ToolBox;

void ProgressBarController::Awake() {
    _config = ToolBox::Get<Template::Configs::ConfigMain>();
    _settings = ToolBox::Get<Template::Configs::GameSettings>();
}

void ProgressBarController::LoadMissionTask(const Template::Configs::Mission& mission) {
    if (ProgressImage) ProgressImage->SetFillAmount(0);
    // A mission controller may load the bar before the bar has woken.
    if (!_settings) _settings = ToolBox::Get<Template::Configs::GameSettings>();
    const std::string* icon = _settings ? _settings->IconFor(mission.MissionTask.Type) : nullptr;
    // An unset icon in the settings keeps the template's picture rather than blanking it.
    if (Icon && icon && !icon->empty()) Icon->SetSprite(*icon);
    if (Text) Text->SetText(fmt::format("0/{0}", mission.MissionTask.Value));
}

void ProgressBarController::SetProgress(int n, int max) {
    if (n > max) n = max;
    // A goal of 0 is met from the start; dividing by it would give no fill at all.
    const float fill = max > 0 ? static_cast<float>(n) / static_cast<float>(max) : 1.0f;
    if (ProgressImage) ProgressImage->SetFillAmount(fill);
    if (Text) Text->SetText(fmt::format("{0}/{1}", n, max));
}

}  // namespace _0_Project::Scripts::Controllers::UI
