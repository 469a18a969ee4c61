// The pause button and panel (see PausePanel.h).
#include "camp/PausePanel.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ToolBox.h"
#include "services/SoundController.h"

namespace Ombrask::UI {
namespace {

using Template::Controllers::SoundController;

// The colours of a switch that is on or off, and of the chosen and the other quality buttons.
const Engine::Color kOn{0.235f, 0.549f, 0.235f, 1};
const Engine::Color kOff{0.42f, 0.353f, 0.29f, 1};
const Engine::Color kChosen{0.816f, 0.541f, 0.173f, 1};
const Engine::Color kOther{0.353f, 0.275f, 0.212f, 1};

// A missing button, or one without an Image, is passed over, so Refresh can hand in unassigned
// fields.
void Tint(Engine::GameObject* button, const Engine::Color& color) {
    if (!button) return;
    if (auto* image = button->GetComponent<Engine::Image>()) image->Color = color;
}

void ShowSwitch(Engine::GameObject* button, bool on) {
    if (!button) return;
    Tint(button, on ? kOn : kOff);
    if (Engine::Transform* state = button->GetTransform().Find("State"))
        if (auto* text = state->GetGameObject().GetComponent<Engine::Text>()) text->SetText(on ? "On" : "Off");
}

// The scene's SoundController, or null with an error line naming the switch.
SoundController* Switches(const char* which) {
    // Has is asked before Get so that a missing controller ends in an error line and a null, which
    // each toggle tests.
    if (Velkor::Common::ToolBox::Has<SoundController>()) return Velkor::Common::ToolBox::Get<SoundController>();
    Engine::Debug::LogError(std::string("PausePanel: the ") + which +
                            " switch needs the scene's SoundController (templates/SoundController.json); none is registered");
    return nullptr;
}

}  // namespace

void PausePanel::Awake() {
    if (Panel) Panel->SetActive(false);
    if (PauseButton) PauseButton->SetActive(true);
    Refresh();
}

void PausePanel::Update() {
    if (!Engine::Input::GetKeyDown(Engine::Key::Escape)) return;
    if (_open)
        Resume();
    else
        Pause();
}

void PausePanel::LateUpdate() {
    // A scale other than 0 while open means that other code set it after Pause. If it was set to
    // 1, then 1 is saved for Release and time stops again. The test for 0 keeps the panel's own 0
    // from being saved, which would leave the game frozen after Resume.
    if (!_open || Engine::Time::TimeScale() == 0) return;
    _resumeTimeScale = Engine::Time::TimeScale();
    Engine::Time::SetTimeScale(0);
}

void PausePanel::OnApplicationPause(bool paused) {
    // Only the pausing signal is acted on; when the app comes back the panel stays open until it
    // is closed by hand.
    if (paused) Pause();
}

void PausePanel::OnDisable() { Release(); }

void PausePanel::Pause() {
    // Escape and a loss of focus can both lead here. A second pass would save the 0 set by the
    // first as the scale to restore.
    if (_open) return;
    _open = true;
    _resumeTimeScale = Engine::Time::TimeScale();
    Engine::Time::SetTimeScale(0);
    for (Joystick* joystick : Engine::FindObjectsOfType<Joystick>()) {
        // Only joysticks that were enabled are remembered, so one that other code had switched off
        // stays off after Release.
        if (!joystick->Enabled()) continue;
        joystick->SetEnabled(false);
        _heldJoysticks.emplace_back(joystick);
    }
    // Brings the switches and quality buttons up to date before the panel becomes visible.
    Refresh();
    if (Panel) Panel->SetActive(true);
    if (PauseButton) PauseButton->SetActive(false);
}

void PausePanel::Resume() {
    if (!_open) return;
    Release();
    if (Panel) Panel->SetActive(false);
    if (PauseButton) PauseButton->SetActive(true);
}

void PausePanel::Release() {
    // Both Resume and OnDisable come here. Once the panel is closed this does nothing, so a later
    // OnDisable cannot put an old time scale back.
    if (!_open) return;
    _open = false;
    Engine::Time::SetTimeScale(_resumeTimeScale);
    // A held joystick may have been destroyed meanwhile, so each reference is tested before use.
    for (const Engine::Ref<Joystick>& joystick : _heldJoysticks)
        if (joystick) joystick->SetEnabled(true);
    _heldJoysticks.clear();
}

void PausePanel::ToggleSound() {
    // Refresh then draws the controller's own value, so the switch shows what was really set, and
    // it runs even when no controller was found.
    if (SoundController* switches = Switches("sound")) switches->SetSound(!switches->Sound);
    Refresh();
}

void PausePanel::ToggleMusic() {
    if (SoundController* switches = Switches("music")) switches->SetMusic(!switches->Music);
    Refresh();
}

void PausePanel::ToggleVibration() {
    if (SoundController* switches = Switches("vibration")) switches->SetVibro(!switches->Vibro);
    Refresh();
}

void PausePanel::ChooseQuality(Engine::RenderQuality quality) {
    // The level is stored before Refresh, which highlights the stored level and not the argument.
    // It is applied even if storing fails; the failure only changes the note, until a later choice
    // is stored.
    _qualityNotKept = !Engine::StoreQuality(quality);
    Engine::ApplyQuality(quality);
    Refresh();
}

void PausePanel::Refresh() {
    // Awake also comes through here, so a scene without the controller leaves the switches as they
    // are, with no error line.
    if (Velkor::Common::ToolBox::Has<SoundController>()) {
        const SoundController* switches = Velkor::Common::ToolBox::Get<SoundController>();
        ShowSwitch(SoundSwitch.Get(), switches->Sound);
        ShowSwitch(MusicSwitch.Get(), switches->Music);
        ShowSwitch(VibrationSwitch.Get(), switches->Vibro);
    }
    const Engine::RenderQuality chosen = Engine::StoredQuality();
    Tint(QualityLow.Get(), chosen == Engine::RenderQuality::Low ? kChosen : kOther);
    Tint(QualityMedium.Get(), chosen == Engine::RenderQuality::Medium ? kChosen : kOther);
    Tint(QualityHigh.Get(), chosen == Engine::RenderQuality::High ? kChosen : kOther);
    if (!QualityNote) return;
    // A failed save takes precedence over the notes on when the level applies.
    if (_qualityNotKept) {
        QualityNote->SetText(kQualityNotKept);
        return;
    }
    switch (Engine::HowQualityApplies(chosen)) {
        case Engine::QualityApplied::AtNextStart: QualityNote->SetText(kQualityLater); break;
        case Engine::QualityApplied::ButEdgeSmoothing: QualityNote->SetText(kEdgesLater); break;
        case Engine::QualityApplied::Fully: QualityNote->SetText(""); break;
    }
}

}  // namespace Ombrask::UI
