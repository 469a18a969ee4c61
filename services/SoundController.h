// The scene's service for haptic feedback and the player's switches for vibration,
// sound effects and music. Each switch lives in a preference ("isVibroOn",
// "isSoundOn", "isMusicOn": 1 on, 0 off, on when absent), is read back at every
// creation and is written to disk the moment the player changes it; the sound and
// music switches set the volume of the mixer's effects and music buses. The play
// operations map the feedback moments of ConfigTaptic to a haptic kind and play it
// on the device's haptics while vibration is on (nothing where the device has none).
// The sounds of things in the world (a chop, a throw, a grunt) are played by the
// components that own them; the scene-wide effects of ConfigSounds (a pickup, a
// dialog, a celebration, and a tap on any button while a controller is awake) play
// here, through the AudioSource on the controller's object.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "framework/SignalReceiver.h"
#include "state/ConfigEnums.h"
#include "state/ConfigSounds.h"
#include "state/ConfigTaptic.h"

namespace Template::Controllers {

class SoundController : public Velkor::Controllers::SignalReceiver {
public:
    /// Designer-set; must be present for the play operations.
    std::shared_ptr<Template::Configs::ConfigTaptic> ConfigTaptic;
    /// Whether vibration is on; read from the preference at creation.
    bool Vibro = true;
    /// Whether sound effects are heard; read from the preference at creation.
    bool Sound = true;
    /// Whether music is heard; read from the preference at creation.
    bool Music = true;
    /// The preference keys of the switches.
    static inline const std::string vibroPref = "isVibroOn";
    static inline const std::string soundPref = "isSoundOn";
    static inline const std::string musicPref = "isMusicOn";

    /// Reads the switches, sets the mixer's bus volumes from them, then registers this
    /// controller in the ToolBox and makes button presses play ConfigSounds' Tap.
    void Awake() override;
    /// Removes this controller's ToolBox entry.
    void OnDestroy() override;

    /// Stores the switch (1 or 0 under "isVibroOn", written to disk at once) and sets Vibro.
    void SetVibro(bool vibro);
    /// Store the switch under its key (written to disk at once), set the field and the
    /// volume of the mixer's effects or music bus (1 on, 0 off).
    void SetSound(bool sound);
    void SetMusic(bool music);
    /// Feedback for a collision, for collecting money and for an interface touch
    /// (the kinds ConfigTaptic names). An error line when ConfigTaptic is missing.
    void PlayCollision();
    void PlayAddMoney();
    void PlayUi();
    /// Feedback of the given kind, while vibration is on.
    void PlayTaptic(Template::Configs::TapticTypes type);

    /// Plays the ConfigSounds clip `clip` names (&ConfigSounds::Pickup, ...) once through
    /// the AudioSource of the registered controller, on the effects bus. Quietly nothing
    /// when the scene has no controller or no ConfigSounds, or the clip is not set; a
    /// warning when the controller's object has no AudioSource.
    static void PlayEffect(std::shared_ptr<Engine::AudioClip> Configs::ConfigSounds::*clip);

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("ConfigTaptic", &SoundController::ConfigTaptic)
            .Method("PlayCollision", &SoundController::PlayCollision)
            .Method("PlayAddMoney", &SoundController::PlayAddMoney)
            .Method("PlayUi", &SoundController::PlayUi);
    }

private:
    bool HasConfig(const char* operation) const;
};

}  // namespace Template::Controllers
