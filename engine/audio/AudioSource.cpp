/*
 * Turns play requests into mixer voices and cancels them again. The own clip has one handle,
 * _main, and at most one pending ticket; starting it goes through StartMain, which stops the old
 * voice first, while one-shots keep no handle here. A delayed play hands the mixer a ticket that
 * comes back through StartDelayed, so changing _pendingTicket is enough to cancel it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {

constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 4.0f;
constexpr float kMaxVolumeScale = 4.0f;
constexpr float kMaxFadeInSeconds = 30.0f;

// NaN and both infinities give `otherwise`, not a bound: a Volume of +infinity is silent, while 5
// clamps to 1. std::clamp alone would let NaN through.
float Clamped(float value, float low, float high, float otherwise) {
    return std::isfinite(value) ? std::clamp(value, low, high) : otherwise;
}

}  // namespace

float AudioSource::EffectiveGain() const { return Mute ? 0.0f : Clamped(Volume, 0, 1, 0); }

float AudioSource::EffectivePitch() const { return Clamped(Pitch, kMinPitch, kMaxPitch, 1); }

float AudioSource::EffectiveFadeInSeconds() const { return Clamped(FadeInSeconds, 0, kMaxFadeInSeconds, 0); }

bool AudioSource::CanPlay(const char* operation) const {
    if (IsActiveAndEnabled()) return true;
    Debug::LogWarning(std::string("AudioSource.") + operation + " on '" + GetGameObject().Name() +
                      "': the source is disabled or its object inactive; enable it before playing");
    return false;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // CurrentOrNull lets the clip change while no mixer exists; the starting methods use Current
    // instead.
    if (AudioMixer* mixer = AudioMixer::CurrentOrNull()) mixer->StopVoice(_main);
    _main = {};
    _pendingTicket = 0;
    Clip = std::move(clip);
}

void AudioSource::StartMain() {
    AudioMixer& mixer = AudioMixer::Current();
    mixer.StopVoice(_main);
    _main = Clip ? mixer.StartVoice(Clip, *this, 1.0f, true) : VoiceHandle{};
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    _pendingTicket = 0;
    StartMain();
}

void AudioSource::PlayDelayed(float delaySeconds) {
    if (!CanPlay("PlayDelayed")) return;
    if (!(delaySeconds > 0)) {  // also NaN
        Play();
        return;
    }
    AudioMixer& mixer = AudioMixer::Current();
    mixer.StopVoice(_main);
    _main = {};
    _pendingTicket = _nextTicket++;
    // 0 means no delayed play, so the counter skips it when it wraps past 4294967295.
    if (_nextTicket == 0) _nextTicket = 1;
    mixer.ScheduleStart(*this, _pendingTicket, Time::GameTimeExact() + delaySeconds);
}

void AudioSource::StartDelayed(std::uint32_t ticket) {
    // An outdated request fails here: after two PlayDelayed calls with tickets 1 and 2, ticket 1
    // no longer matches and only 2 starts the clip.
    if (ticket == 0 || ticket != _pendingTicket || !IsActiveAndEnabled()) return;
    _pendingTicket = 0;
    StartMain();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) {
        Debug::LogWarning("AudioSource.PlayOneShot on '" + GetGameObject().Name() +
                          "' was given no clip; check the sound set in its configuration");
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    AudioMixer::Current().StartVoice(std::move(clip), *this, Clamped(volumeScale, 0, kMaxVolumeScale, 0), false);
}

void AudioSource::Stop() {
    _pendingTicket = 0;
    // StopOwner covers the own voice too, so the handle is just cleared.
    _main = {};
    if (AudioMixer* mixer = AudioMixer::CurrentOrNull()) mixer->StopOwner(*this);
}

bool AudioSource::IsPlaying() const {
    if (_pendingTicket != 0) return true;
    const AudioMixer* mixer = AudioMixer::CurrentOrNull();
    return mixer && mixer->IsPlaying(_main);
}

void AudioSource::OnEnable() {
    if (PlayOnAwake && Clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace Engine
