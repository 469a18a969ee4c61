/*
 * Keeps the three switches in step across the preferences, the fields and the mixer, and turns
 * feedback requests into haptics or one-shot clips. Awake loads the switches and registers the
 * controller in the ToolBox; PlayEffect is static and looks it up there on each call, so callers
 * hold no reference. The named play operations go through HasConfig and then PlayTaptic, which
 * Vibro gates. PlayEffect does not test Sound: muting is left to the volume of the effects bus.
 */
#include "services/SoundController.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "framework/ToolBox.h"

namespace Template::Controllers {
namespace {

Engine::HapticKind KindOf(Configs::TapticTypes type) {
    switch (type) {
        case Configs::TapticTypes::Light: return Engine::HapticKind::Light;
        case Configs::TapticTypes::Medium: return Engine::HapticKind::Medium;
        case Configs::TapticTypes::Hard: return Engine::HapticKind::Hard;
        case Configs::TapticTypes::Success: return Engine::HapticKind::Success;
        case Configs::TapticTypes::Warning: return Engine::HapticKind::Warning;
        case Configs::TapticTypes::Error: return Engine::HapticKind::Error;
    }
    // Reached only by a value outside the enumeration, such as an integer cast to it; Light stands
    // in.
    return Engine::HapticKind::Light;
}

// An absent key takes the default 1 and reads as on; a stored value other than 1 reads as off.
bool ReadSwitch(const std::string& key) { return Engine::PlayerPrefs::GetInt(key, 1) == 1; }

void WriteSwitch(const std::string& key, bool on) {
    Engine::PlayerPrefs::SetInt(key, on ? 1 : 0);
    // Written at once: the preference store is not written by anyone at quit, and a
    // switch the player set must survive the app being closed.
    Engine::PlayerPrefs::Save();
}

void SetBus(Engine::AudioBus bus, bool on) { Engine::AudioMixer::Current().SetBusVolume(bus, on ? 1.0f : 0.0f); }

}  // namespace

void SoundController::Awake() {
    // The fields are set directly, since the setters would write each preference back and save it.
    Vibro = ReadSwitch(vibroPref);
    Sound = ReadSwitch(soundPref);
    Music = ReadSwitch(musicPref);
    SetBus(Engine::AudioBus::Effects, Sound);
    SetBus(Engine::AudioBus::Music, Music);
    Velkor::Common::ToolBox::Add(*this);
    // The hook finds the controller of the moment, so a scene without one taps silently.
    Engine::Button::SetClickFeedback([](Engine::Button&) { PlayEffect(&Configs::ConfigSounds::Tap); });
}

void SoundController::OnDestroy() {
    // Only this controller's own entry: a controller of another scene stays registered.
    const Velkor::Common::ToolBox::Entry* entry =
        Velkor::Common::ToolBox::Instance().Find(Engine::KeyOf<SoundController>());
    // Comparing addresses matters when another controller has taken the entry: removing by type
    // alone would unregister that one.
    if (entry && entry->Object == this) Velkor::Common::ToolBox::Remove<SoundController>();
}

void SoundController::SetVibro(bool vibro) {
    WriteSwitch(vibroPref, vibro);
    Vibro = vibro;
}

void SoundController::SetSound(bool sound) {
    WriteSwitch(soundPref, sound);
    Sound = sound;
    SetBus(Engine::AudioBus::Effects, sound);
}

void SoundController::SetMusic(bool music) {
    WriteSwitch(musicPref, music);
    Music = music;
    SetBus(Engine::AudioBus::Music, music);
}

// Guards the play operations, which dereference ConfigTaptic; `operation` only names the caller in
// the error line.
bool SoundController::HasConfig(const char* operation) const {
    if (ConfigTaptic) return true;
    Engine::Debug::LogError(std::string("SoundController.") + operation +
                            ": ConfigTaptic is not set; set the SoundController's ConfigTaptic in the scene");
    return false;
}

void SoundController::PlayCollision() {
    if (HasConfig("PlayCollision")) PlayTaptic(ConfigTaptic->Collision);
}

void SoundController::PlayAddMoney() {
    if (HasConfig("PlayAddMoney")) PlayTaptic(ConfigTaptic->CollectMoney);
}

void SoundController::PlayUi() {
    if (HasConfig("PlayUi")) PlayTaptic(ConfigTaptic->Ui);
}

void SoundController::PlayTaptic(Configs::TapticTypes type) {
    // Tested at play time, so a change through SetVibro applies from the next call.
    if (!Vibro) return;
    Engine::Haptics::Play(KindOf(type));
}

void SoundController::PlayEffect(std::shared_ptr<Engine::AudioClip> Configs::ConfigSounds::*clip) {
    using Velkor::Common::ToolBox;
    if (!ToolBox::Has<SoundController>() || !ToolBox::Has<Configs::ConfigSounds>()) return;
    SoundController* controller = ToolBox::Get<SoundController>();
    const Configs::ConfigSounds* sounds = ToolBox::Get<Configs::ConfigSounds>();
    // The member pointer picks the field the caller named: &ConfigSounds::Tap reads sounds->Tap. A
    // disabled or inactive controller plays nothing.
    if (!controller || !sounds || !(sounds->*clip) || !controller->IsActiveAndEnabled()) return;
    auto* source = controller->GetGameObject().GetComponent<Engine::AudioSource>();
    if (!source) {
        Engine::Debug::LogWarning("SoundController '" + controller->GetGameObject().Name() +
                                  "' has no AudioSource; add one to its object to hear the interface sounds");
        return;
    }
    // A source that is present but disabled stays silent, without the warning.
    if (source->IsActiveAndEnabled()) source->PlayOneShot(sounds->*clip);
}

}  // namespace Template::Controllers
