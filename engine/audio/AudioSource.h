// AudioSource: a component that plays clips through the Runtime's mixer.
//     source.SetClip(config.Chop);
//     source.PlayDelayed(0.3f);                 // the axe lands 0.3 s of game time later
//     source.PlayOneShot(config.Shot, 0.8f);    // overlaps whatever is playing
//
// A source has its own clip, played by Play (restarting it) or PlayDelayed, and any
// number of overlapping one-shots. Volume, Mute and Pitch apply to all of them and
// may change while they play (picked up at the end of the frame); Loop applies to
// the own clip. Disabling the source, deactivating its object or destroying it
// stops everything it plays and cancels a delayed play. Sounds play in real time
// (a time scale of 0 does not hold them); delays count game time.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/data/FieldTraits.h"

namespace Engine {

class AudioSource : public Component {
public:
    /// The source's own clip (may be null: Play then does nothing).
    std::shared_ptr<AudioClip> Clip;
    /// Loudness, linear: [Limits: 0..1, clamped].
    float Volume = 1;
    /// Playback speed and pitch together (2 is an octave up and half as long). [Limits: 0.05..4, clamped]
    float Pitch = 1;
    /// The own clip starts again from its beginning when it ends.
    bool Loop = false;
    /// Plays the own clip each time the source becomes enabled on an active object.
    bool PlayOnAwake = false;
    /// Keeps playing, silently.
    bool Mute = false;
    /// The bus whose volume scales everything this source plays (effects or music).
    AudioBus Bus = AudioBus::Effects;
    /// The own clip rises from silence to Volume over this many seconds each time it
    /// starts (a scene's music coming in); a loop does not fade again as it wraps, and
    /// one-shots never fade. 0: at once. [Limits: 0..30, clamped]
    float FadeInSeconds = 0;

    /// Changes the own clip; a playing or delayed own clip stops (one-shots go on).
    void SetClip(std::shared_ptr<AudioClip> clip);
    /// Starts the own clip from its beginning, stopping it first if it plays.
    /// A warning, and nothing plays, when the source is not active and enabled.
    void Play();
    /// Play, after `delaySeconds` of game time (0 or less: now). The own clip stops
    /// now; the clip played is the one set when the delay ends.
    void PlayDelayed(float delaySeconds);
    /// Plays `clip` once at `volumeScale` times Volume (clamped to 0..4), overlapping
    /// everything else this source plays. A warning for a null clip.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    /// Stops the own clip, every one-shot and a delayed play.
    void Stop();
    /// True while the own clip plays or waits for its delay.
    bool IsPlaying() const;

    /// What the mixer applies: Volume clamped (0 when muted), Pitch and FadeInSeconds clamped.
    float EffectiveGain() const;
    float EffectivePitch() const;
    float EffectiveFadeInSeconds() const;

    template <class B>
    static void Describe(B& type) {
        type.Field("Clip", &AudioSource::Clip)
            .Field("Volume", &AudioSource::Volume).Range(0, 1)
            .Field("Pitch", &AudioSource::Pitch)
            .Field("Loop", &AudioSource::Loop)
            .Field("PlayOnAwake", &AudioSource::PlayOnAwake)
            .Field("Mute", &AudioSource::Mute)
            .Field("Bus", &AudioSource::Bus)
            .Field("FadeInSeconds", &AudioSource::FadeInSeconds)
            .Method("Play", &AudioSource::Play)
            .Method("Stop", &AudioSource::Stop);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    // The mixer calls back for a delayed play; game code waits with PlayDelayed.
    friend class AudioMixer;
    /// Starts the own clip if `ticket` is still the delayed play waited for.
    void StartDelayed(std::uint32_t ticket);
    /// True while the delayed play `ticket` is still waited for.
    bool WaitsFor(std::uint32_t ticket) const { return ticket != 0 && ticket == _pendingTicket; }

    bool CanPlay(const char* operation) const;
    void StartMain();

    VoiceHandle _main;
    std::uint32_t _pendingTicket = 0;  // the delayed play waited for, 0 when none
    std::uint32_t _nextTicket = 1;
};

}  // namespace Engine

ENGINE_ENUM_NAMES(Engine::AudioBus, "Effects", "Music");
