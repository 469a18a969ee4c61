// PausePanel: the pause button in the screen's top corner and the panel it opens,
// in every game scene (the camp and the missions), over every other dialog and the
// loading cover (whose timer is game time, held while the panel shows); only an ad
// playing draws over it. The
// panel holds the game while it shows and offers Resume, the sound, music and
// vibration switches and the drawing quality (low, medium, high).
//
// Opening: the corner button, Escape or a phone's back key, and the app losing its
// focus or going to the background (OnApplicationPause(true); the game controller
// saves the state at the same moment). Closing: Resume, or Escape / back again.
//
// While it shows:
// - game time stands still: the time scale is 0, and held at 0 after each frame's
//   updates (an ad that ends meanwhile restores its own scale, which the panel then
//   keeps for Resume instead);
// - the on-screen joysticks are disabled (they let go and read neither fingers nor
//   keys) and the panel's backdrop takes every pointer, so nothing reaches the world;
// - sounds already playing go on to their end (the switches mute them at once).
// The switches change at once and are kept by the SoundController in the preference
// store; the quality is kept there too and applies at once (shadows, distant detail,
// small props), but for edge smoothing, which the window is made with at the next
// start; the note under it says what waits. A scene that ends with the panel open gives the
// next scene its time scale and joysticks back.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "crowd/Joystick.h"
#include "engine/render/RenderQuality.h"

namespace Engine {
class Text;
}

namespace Ombrask::UI {

class PausePanel : public Engine::Component {
public:
    /// The corner button; hidden while the panel shows.
    Engine::Ref<Engine::GameObject> PauseButton;
    /// The backdrop and the panel; inactive while closed.
    Engine::Ref<Engine::GameObject> Panel;
    /// The switches: buttons with an Image (green when on) and a child "State" Text
    /// that reads "On" or "Off".
    Engine::Ref<Engine::GameObject> SoundSwitch;
    Engine::Ref<Engine::GameObject> MusicSwitch;
    Engine::Ref<Engine::GameObject> VibrationSwitch;
    /// The quality buttons; the chosen one is highlighted.
    Engine::Ref<Engine::GameObject> QualityLow;
    Engine::Ref<Engine::GameObject> QualityMedium;
    Engine::Ref<Engine::GameObject> QualityHigh;
    /// Says when the chosen quality takes effect, or that it could not be kept.
    Engine::Ref<Engine::Text> QualityNote;

    /// The note under the quality buttons: the level waits for the next start (no
    /// window, headless), only edge smoothing waits, or the level could not be kept.
    static constexpr const char* kQualityLater = "Applies at the next start";
    static constexpr const char* kEdgesLater = "Edge smoothing changes at the next start";
    static constexpr const char* kQualityNotKept = "Could not be saved: the next start keeps the old one";

    bool IsOpen() const { return _open; }

    /// Shows the panel, holds game time and disables the joysticks; nothing when open.
    void Pause();
    /// Hides the panel and gives back the time scale and the joysticks; nothing when closed.
    void Resume();
    /// Turn a SoundController switch over (kept at once); an error line when the scene has none.
    void ToggleSound();
    void ToggleMusic();
    void ToggleVibration();
    /// Keep a quality level for the next starts and apply it now as far as the renderer can.
    void ChooseLowQuality() { ChooseQuality(Engine::RenderQuality::Low); }
    void ChooseMediumQuality() { ChooseQuality(Engine::RenderQuality::Medium); }
    void ChooseHighQuality() { ChooseQuality(Engine::RenderQuality::High); }
    void ChooseQuality(Engine::RenderQuality quality);

    void Awake() override;
    /// Escape (or back) opens or closes the panel.
    void Update() override;
    /// Holds the time scale at 0 while open.
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnDisable() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("PauseButton", &PausePanel::PauseButton)
            .Field("Panel", &PausePanel::Panel)
            .Field("SoundSwitch", &PausePanel::SoundSwitch)
            .Field("MusicSwitch", &PausePanel::MusicSwitch)
            .Field("VibrationSwitch", &PausePanel::VibrationSwitch)
            .Field("QualityLow", &PausePanel::QualityLow)
            .Field("QualityMedium", &PausePanel::QualityMedium)
            .Field("QualityHigh", &PausePanel::QualityHigh)
            .Field("QualityNote", &PausePanel::QualityNote)
            .Method("Pause", &PausePanel::Pause)
            .Method("Resume", &PausePanel::Resume)
            .Method("ToggleSound", &PausePanel::ToggleSound)
            .Method("ToggleMusic", &PausePanel::ToggleMusic)
            .Method("ToggleVibration", &PausePanel::ToggleVibration)
            .Method("ChooseLowQuality", &PausePanel::ChooseLowQuality)
            .Method("ChooseMediumQuality", &PausePanel::ChooseMediumQuality)
            .Method("ChooseHighQuality", &PausePanel::ChooseHighQuality);
    }

private:
    /// Gives back what Pause took (time scale, joysticks), without touching the widgets.
    void Release();
    /// Shows the switches' and the quality's state.
    void Refresh();

    bool _open = false;
    float _resumeTimeScale = 1;
    std::vector<Engine::Ref<Joystick>> _heldJoysticks;
    bool _qualityNotKept = false;
};

}  // namespace Ombrask::UI
