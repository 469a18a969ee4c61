// The voice table, the mix, the SDL2 device and the virtual mixer (see AudioMixer.h).
#include "engine/audio/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

// Mixes playing clips into one mono signal, drawn either by the SDL audio thread or by a render at
// the end of each frame. StartVoice fills a slot of a fixed table, MixLocked advances the live
// slots and marks those that end, and Reap later returns them on the main thread. Both threads
// share the table, volumes and limiter state, so they touch voices under _lock. Clips taken from
// voices are parked in _released and let go after unlocking, and a handle fits its slot only while
// the serial matches.
struct AudioMixer::Voice {
    // Read and written by the mix, under _lock.
    const float* Samples = nullptr;
    std::size_t Frames = 0;
    // Double because the longest clip has 28,800,000 frames: a float counts whole frames exactly
    // only up to 16,777,216 and would lose the fraction used for interpolation long before that.
    double Position = 0;  // in frames of the clip
    double Step = 1;      // frames of the clip per frame of the mix
    float Gain = 0;
    AudioBus Bus = AudioBus::Effects;
    bool Loop = false;
    // With Finished this gives three states: not Live is a free slot, Live alone is sounding, and
    // Live with Finished has ended but still holds its clip and owner until the main thread frees
    // it.
    bool Live = false;
    bool Finished = false;  // reached its end; reaped on the main thread
    // Main thread only.
    std::shared_ptr<AudioClip> Clip;
    Ref<AudioSource> Owner;
    double RateRatio = 1;  // the clip's rate over the mix's
    float Scale = 1;       // a one-shot's volume scale
    bool Main = false;     // the owner's own clip, not a one-shot
    std::uint32_t Serial = 0;
    std::int64_t StartFrame = 0;  // _mixedFrames when it started (read under _lock)
    std::int64_t FadeFrames = 0;  // frames of the mix over which it rises from silence; 0: none
};

namespace {

// Used both in seconds, for due times of delayed plays, and in frames, when RenderFrame rounds
// down; either way it keeps a tiny rounding error from pushing work into the next frame.
constexpr double kTimeEpsilon = 1e-6;  // as routines and tweens compare game time
constexpr std::size_t kScratchFrames = 1024;

// Linear up to the knee, then bending smoothly towards (never reaching) full scale,
// so that many voices at once saturate instead of wrapping or cracking.
constexpr float kKnee = 0.75f;

// The bend meets the straight part at the knee with the same slope, so there is no audible corner.
// For example 0.9 gives 0.75 + 0.25 * tanh(0.6), about 0.884, while 0.5 comes back as it is;
// copysign restores the sign of negative input.
float SoftClip(float x) {
    const float magnitude = std::abs(x);
    if (magnitude <= kKnee) return x;
    const float bent = kKnee + (1.0f - kKnee) * std::tanh((magnitude - kKnee) / (1.0f - kKnee));
    return std::copysign(bent, x);
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifetime

AudioMixer& AudioMixer::Raw() {
    // Never destroyed, so that a Runtime ending late at exit never sees a dead system.
    static AudioMixer* mixer = new AudioMixer();
    return *mixer;
}

AudioMixer::~AudioMixer() { Release(); }

int AudioMixer::MaxVoices() const { return static_cast<int>(_voices.size()); }

// The one mixer object outlives Runtimes, so its existence proves nothing: it counts as current
// only while active and attached to the very Runtime that is current now.
AudioMixer* AudioMixer::CurrentOrNull() {
    AudioMixer& mixer = Raw();
    Runtime* runtime = Runtime::CurrentOrNull();
    return runtime && mixer._active && mixer._attached == runtime ? &mixer : nullptr;
}

AudioMixer& AudioMixer::Current() {
    if (AudioMixer* mixer = CurrentOrNull()) return *mixer;
    return Start(AudioSettings{});
}

// Each bad setting is replaced on its own, so one wrong value does not discard the others. The
// ranges matter later: Start sizes the voice table from MaxVoices, and OpenDevice narrows
// BufferFrames to 16 bits.
AudioMixer& AudioMixer::Create(const AudioSettings& settings) {
    if (AudioMixer* mixer = CurrentOrNull()) {
        Debug::LogError("AudioMixer::Create: this Runtime already has a mixer; create it before the first sound plays");
        return *mixer;
    }
    AudioSettings checked = settings;
    const AudioSettings defaults;
    if (checked.SampleRate < AudioClip::kMinSampleRate || checked.SampleRate > AudioClip::kMaxSampleRate) {
        Debug::LogWarning("AudioSettings.SampleRate " + std::to_string(checked.SampleRate) +
                          " is outside 8000..192000; using 48000");
        checked.SampleRate = defaults.SampleRate;
    }
    if (checked.BufferFrames < 64 || checked.BufferFrames > 8192) {
        Debug::LogWarning("AudioSettings.BufferFrames " + std::to_string(checked.BufferFrames) +
                          " is outside 64..8192; using 512");
        checked.BufferFrames = defaults.BufferFrames;
    }
    if (checked.MaxVoices < 1 || checked.MaxVoices > 256) {
        Debug::LogWarning("AudioSettings.MaxVoices " + std::to_string(checked.MaxVoices) +
                          " is outside 1..256; using 32");
        checked.MaxVoices = defaults.MaxVoices;
    }
    if (checked.MaxRepeats < 0 || checked.MaxRepeats > 256) {
        Debug::LogWarning("AudioSettings.MaxRepeats " + std::to_string(checked.MaxRepeats) +
                          " is outside 0..256; using 4");
        checked.MaxRepeats = defaults.MaxRepeats;
    }
    if (!(checked.RepeatWindowSeconds >= 0 && checked.RepeatWindowSeconds <= 1)) {  // also NaN
        Debug::LogWarning("AudioSettings.RepeatWindowSeconds " + std::to_string(checked.RepeatWindowSeconds) +
                          " is outside 0..1; using 0.06");
        checked.RepeatWindowSeconds = defaults.RepeatWindowSeconds;
    }
    return Start(checked);
}

// Restarts the same object rather than making a new one, so state that must not carry over from an
// earlier Runtime has to be reset here; a new counter or flag needs a line too. Throws when no
// Runtime is current.
AudioMixer& AudioMixer::Start(const AudioSettings& settings) {
    Runtime* runtime = Runtime::CurrentOrNull();
    if (!runtime) throw std::logic_error("the audio mixer needs a Runtime");
    AudioMixer& mixer = Raw();
    // Must come before the table is reassigned: it closes the old device, so no callback can be
    // walking the voices while they are replaced.
    mixer.Release();
    mixer._sampleRate = settings.SampleRate;
    mixer._voices.assign(static_cast<std::size_t>(settings.MaxVoices), Voice{});
    mixer._released.clear();
    // Room for one clip per slot. Each pass that frees voices empties the list afterwards, so
    // FreeVoiceLocked never has to allocate while the device thread may be waiting for the lock.
    mixer._released.reserve(mixer._voices.size());
    mixer._scratch.assign(kScratchFrames, 0.0f);
    mixer._busVolume.fill(1);
    mixer._master = 1;  // serials go on counting, so a handle from an earlier Runtime never matches
    // Zero point for RenderFrame, paired with _frameFrames = 0 below; resetting one without the
    // other would make the virtual mixer skip or repeat time.
    mixer._startRealTime = Time::RealtimeSinceStartup();
    mixer._frameFrames = 0;
    mixer._capture = false;
    mixer._captured.clear();
    mixer._startedByName.clear();
    mixer._startedTotal = 0;
    mixer._dropped = 0;
    mixer._refused = 0;
    mixer._droppedWarned = false;
    mixer._limiterPeak = kLimiterCeiling;
    mixer._mixedFrames = 0;
    mixer._maxRepeats = settings.MaxRepeats;
    if (settings.UseDevice && !Application::IsHeadless()) mixer.OpenDevice(settings);
    // After the device chose its rate: both count frames of the mix.
    mixer._limiterRelease =
        static_cast<float>(std::exp(-1.0 / (static_cast<double>(kLimiterReleaseSeconds) * mixer._sampleRate)));
    mixer._repeatWindowFrames =
        static_cast<std::int64_t>(std::llround(static_cast<double>(settings.RepeatWindowSeconds) * mixer._sampleRate));
    AttachToCurrentRuntime(mixer, mixer._attached);
    mixer._active = true;
    return mixer;
}

// On failure _device stays 0, which is what makes the mixer virtual, so callers need no error
// result. Each failing path after a successful SDL_InitSubSystem undoes it; on success CloseDevice
// does.
void AudioMixer::OpenDevice(const AudioSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::Log(std::string("audio: no sound output (") + SDL_GetError() + "); the game plays silently");
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = settings.SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;  // SDL spreads the mono mix over the device's channels
    // Rounded up to a power of two: 512 stays 512, 600 becomes 1024, and the upper limit of 8192
    // still fits Uint16.
    wanted.samples = static_cast<Uint16>(std::bit_ceil(static_cast<unsigned>(settings.BufferFrames)));
    wanted.callback = &AudioMixer::DeviceCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // Only the frequency may differ from what was asked. SDL converts format and channels itself,
    // so DeviceCallback can rely on mono float samples.
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0 || obtained.freq < AudioClip::kMinSampleRate || obtained.freq > AudioClip::kMaxSampleRate) {
        Debug::Log(std::string("audio: no sound output (") + (device == 0 ? SDL_GetError() : "unusable sample rate") +
                   "); the game plays silently");
        if (device != 0) SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    _device = device;
    _sampleRate = obtained.freq;
    SDL_PauseAudioDevice(device, 0);
}

// Does nothing without a device, so Release can call it repeatedly and the subsystem is quit once
// for each successful open.
void AudioMixer::CloseDevice() {
    if (_device == 0) return;
    // Waits for a running callback to return; none runs afterwards.
    SDL_CloseAudioDevice(_device);
    _device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioMixer::Release() {
    // Before taking _lock, not under it: closing waits for a running callback, and that callback
    // may itself be waiting for _lock, which would deadlock.
    CloseDevice();
    {
        std::lock_guard guard(_lock);
        for (Voice& voice : _voices)
            if (voice.Live) FreeVoiceLocked(voice);
    }
    _released.clear();
    _pending.clear();
    _active = false;
}

// Unloading an ordinary scene changes nothing here; voices whose sources went with it are stopped
// by SyncWithSources.
void AudioMixer::SceneUnloaded(Scene& scene) {
    Runtime* runtime = Runtime::CurrentOrNull();
    if (!runtime || runtime != _attached || &scene != &runtime->PersistentScene()) return;
    // The Runtime quits or ends: the device closes, and a later Runtime (perhaps at
    // the same address) attaches the mixer afresh.
    Release();
    _attached = nullptr;
}

// ---------------------------------------------------------------------------
// Mixing

void AudioMixer::DeviceCallback(void* mixer, std::uint8_t* stream, int bytes) {
    auto& self = *static_cast<AudioMixer*>(mixer);
    std::lock_guard guard(self._lock);
    // SDL gives the length in bytes; with one 4-byte float per frame, 2048 bytes are 512 frames.
    self.MixLocked(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
}

// Works in two passes: first each voice is added to `out` with its own gain, bus and fade, then
// the sum goes through master volume, limiter and soft clip. Voice positions, the limiter peak and
// _mixedFrames carry over, so consecutive calls continue seamlessly whatever their sizes.
void AudioMixer::MixLocked(float* out, std::size_t frames) {
    std::fill(out, out + frames, 0.0f);
    for (Voice& voice : _voices) {
        if (!voice.Live || voice.Finished) continue;
        const float* samples = voice.Samples;
        const std::size_t count = voice.Frames;
        const double end = static_cast<double>(count);
        const double step = voice.Step;
        // Read once per buffer, so a volume change is heard from the next buffer on, not in the
        // middle of one.
        const float gain = voice.Gain * _busVolume[static_cast<std::size_t>(voice.Bus)];
        const std::int64_t fadeFrames = voice.FadeFrames;
        std::int64_t played = _mixedFrames - voice.StartFrame;  // frames of the mix since it started
        double position = voice.Position;
        for (std::size_t i = 0; i < frames; ++i, ++played) {
            if (position >= end) {
                if (!voice.Loop) break;
                // Keeps the overshoot, so the loop stays in time: 100.5 in a clip of 100 frames
                // continues at 0.5. fmod also copes with a step longer than the whole clip, where
                // subtracting the length once would leave the position past the end.
                position = std::fmod(position, end);
            }
            const auto at = static_cast<std::size_t>(position);
            // The neighbour to blend with. After the last frame a loop blends into frame 0, so the
            // seam is smooth; otherwise the last frame is its own neighbour, which avoids reading
            // past the samples.
            const std::size_t next = at + 1 < count ? at + 1 : (voice.Loop ? 0 : at);
            const float fraction = static_cast<float>(position - static_cast<double>(at));
            const float fade =
                played < fadeFrames ? static_cast<float>(played) / static_cast<float>(fadeFrames) : 1.0f;
            // Linear interpolation between the two frames: at position 2.25, with frame 2 at 0.4
            // and frame 3 at 0.8, the value is 0.4 + 0.4 * 0.25 = 0.5 before gain and fade.
            out[i] += gain * fade * (samples[at] + (samples[next] - samples[at]) * fraction);
            position += step;
        }
        // A looping voice may be stored at or past its end; the wrap at the top of the loop
        // handles it in the next buffer.
        voice.Position = position;
        // Ended with this buffer: finished now, not one buffer later.
        if (!voice.Loop && position >= end) voice.Finished = true;
    }
    // The peak limiter: the followed peak jumps up to any louder sample at once and
    // falls back slowly, never below the ceiling (so that it never decays into
    // denormals in a long silence); the mix is scaled by ceiling / peak, exactly 1
    // while nothing went above the ceiling, which keeps every sample at or under it.
    const float master = _master;
    const float release = _limiterRelease;
    float peak = _limiterPeak;
    for (std::size_t i = 0; i < frames; ++i) {
        // Master volume comes before the limiter, so a mix turned down far enough is not limited
        // at all.
        const float x = out[i] * master;
        const float held = std::max(peak * release, kLimiterCeiling);
        const float magnitude = std::abs(x);
        peak = magnitude > held ? magnitude : held;  // a NaN compares false: the peak stays finite
        // For example, x = 1.8 raises the peak to 1.8, is scaled by 0.9 / 1.8 to 0.9, and leaves
        // SoftClip at about 0.884. Samples right after it get nearly the same gain of one half
        // until the peak falls.
        out[i] = SoftClip(peak > kLimiterCeiling ? x * (kLimiterCeiling / peak) : x);
    }
    _limiterPeak = peak;
    _mixedFrames += static_cast<std::int64_t>(frames);
}

float AudioMixer::LimiterGain() const {
    std::lock_guard guard(_lock);
    return kLimiterCeiling / _limiterPeak;
}

// Advances voices independently of real time: _frameFrames is not touched, so the next RenderFrame
// still renders its full share on top, and nothing is added to the capture.
bool AudioMixer::RenderTo(std::span<float> out) {
    if (_device != 0) {
        std::fill(out.begin(), out.end(), 0.0f);
        return false;
    }
    {
        std::lock_guard guard(_lock);
        MixLocked(out.data(), out.size());
    }
    Reap();
    return true;
}

void AudioMixer::RenderFrame() {
    const double elapsed = Time::RealtimeSinceStartup() - _startRealTime;
    // Counted from the start rather than per frame, so rounding never adds up. At 48000 and 144
    // frames a second, the targets are 333, 666 and 1000, giving steps of 333, 333 and 334.
    const auto target = static_cast<std::int64_t>(std::floor(elapsed * _sampleRate + kTimeEpsilon));
    std::int64_t frames = target - _frameFrames;
    if (frames <= 0) return;
    // Set to the full target before the cap below, so time cut from a stall is dropped and not
    // caught up later: after a three-second stall one second is rendered and the other two are
    // gone.
    _frameFrames = target;
    // A stalled frame renders at most one second, as a device would have skipped the rest.
    frames = std::min<std::int64_t>(frames, _sampleRate);
    while (frames > 0) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(frames, kScratchFrames));
        {
            std::lock_guard guard(_lock);
            MixLocked(_scratch.data(), chunk);
        }
        if (_capture) _captured.insert(_captured.end(), _scratch.begin(), _scratch.begin() + chunk);
        frames -= static_cast<std::int64_t>(chunk);
    }
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard guard(_lock);
    // NaN and infinities become silence; std::clamp alone would let a NaN through into every mixed
    // sample.
    _master = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioMixer::MasterVolume() const {
    std::lock_guard guard(_lock);
    return _master;
}

void AudioMixer::SetBusVolume(AudioBus bus, float volume) {
    const auto index = static_cast<std::size_t>(bus);
    if (index >= kAudioBusCount) return;
    std::lock_guard guard(_lock);
    _busVolume[index] = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioMixer::BusVolume(AudioBus bus) const {
    const auto index = static_cast<std::size_t>(bus);
    if (index >= kAudioBusCount) return 0;
    std::lock_guard guard(_lock);
    return _busVolume[index];
}

// ---------------------------------------------------------------------------
// Voices

void AudioMixer::FreeVoiceLocked(Voice& voice) {
    // The serial stays in place; a handle to this voice goes stale because Live is false, and
    // later because the next start writes a new serial. Callers must clear _released once they
    // have unlocked.
    voice.Live = false;
    voice.Finished = false;
    voice.Samples = nullptr;
    voice.Owner.Reset();
    if (voice.Clip) _released.push_back(std::move(voice.Clip));  // within the reserved capacity
    voice.Clip.reset();
}

// Age is measured in mixed frames, not game time. With a window of 0.06 s at 48000, which is 2880
// frames, and MaxRepeats 4, a start is refused while four live voices of the same clip are younger
// than 2880 frames.
bool AudioMixer::RepeatsTooSoonLocked(const AudioClip& clip) const {
    if (_maxRepeats <= 0) return false;
    int recent = 0;
    for (const Voice& voice : _voices)
        if (voice.Live && voice.Clip.get() == &clip && _mixedFrames - voice.StartFrame < _repeatWindowFrames &&
            ++recent >= _maxRepeats)
            return true;
    return false;
}

// Returns an empty handle for a null or empty clip, for a clip repeated too soon, and when each
// slot holds a loop. The repeat check comes before the slot search, so a refused start never cuts
// off another voice.
VoiceHandle AudioMixer::StartVoice(std::shared_ptr<AudioClip> clip, AudioSource& owner, float scale, bool main) {
    if (!clip || clip->FrameCount() == 0) return {};
    VoiceHandle handle;
    {
        std::lock_guard guard(_lock);
        if (RepeatsTooSoonLocked(*clip)) {
            ++_refused;
            return {};
        }
        // A free slot; else one that ended; else the oldest that does not loop.
        Voice* slot = nullptr;
        for (Voice& voice : _voices)
            if (!voice.Live) { slot = &voice; break; }
        if (!slot)
            for (Voice& voice : _voices)
                if (voice.Finished) { slot = &voice; break; }
        if (!slot)
            for (Voice& voice : _voices)
                if (!voice.Loop && (!slot || voice.Serial < slot->Serial)) slot = &voice;
        if (slot) {
            if (slot->Live) FreeVoiceLocked(*slot);
            Voice& voice = *slot;
            // A raw pointer for the mix; it stays valid because the voice also holds the clip,
            // whose samples never change.
            voice.Samples = clip->Samples().data();
            voice.Frames = clip->FrameCount();
            voice.Position = 0;
            // A 44100 Hz clip in a 48000 Hz mix has a ratio of 0.91875; at pitch 2 the step is
            // 1.8375 clip frames per mixed frame. The ratio is kept apart so that SyncWithSources
            // can apply a new pitch without the clip.
            voice.RateRatio = static_cast<double>(clip->SampleRate()) / _sampleRate;
            voice.Step = voice.RateRatio * owner.EffectivePitch();
            voice.Scale = scale;
            voice.Gain = owner.EffectiveGain() * scale;
            voice.Bus = owner.Bus;
            voice.Main = main;
            voice.Loop = main && owner.Loop;
            voice.Owner = Ref<AudioSource>(owner);
            voice.Serial = _nextSerial++;
            // After wrapping around, 0 is skipped because it means "no voice" in a handle.
            if (_nextSerial == 0) _nextSerial = 1;
            voice.StartFrame = _mixedFrames;
            voice.FadeFrames = main ? static_cast<std::int64_t>(owner.EffectiveFadeInSeconds() * _sampleRate) : 0;
            voice.Clip = clip;
            voice.Finished = false;
            voice.Live = true;
            handle = {static_cast<std::uint32_t>(slot - _voices.data()), voice.Serial};
        }
    }
    // Outside the lock, since dropping the last reference frees the clip's samples, and the device
    // thread should not wait for that.
    _released.clear();
    // Reached without a handle only when no slot was free, finished or non-looping. Each such
    // start is counted, but the warning appears once per mixer start.
    if (!handle) {
        ++_dropped;
        if (!_droppedWarned) {
            _droppedWarned = true;
            Debug::LogWarning("audio: all " + std::to_string(_voices.size()) + " voices are looping; '" +
                              clip->Name() + "' was not played (raise AudioSettings.MaxVoices)");
        }
        return handle;
    }
    ++_startedTotal;
    if (auto found = _startedByName.find(clip->Name()); found != _startedByName.end())
        ++found->second;
    else
        _startedByName.emplace(clip->Name(), 1);
    return handle;
}

void AudioMixer::StopVoice(VoiceHandle handle) {
    // The size can be read without the lock because the table is resized only in Start.
    if (!handle || handle.Slot >= _voices.size()) return;
    {
        std::lock_guard guard(_lock);
        Voice& voice = _voices[handle.Slot];
        // The serial check keeps an old handle from stopping a newer voice that has since taken
        // the same slot.
        if (voice.Live && voice.Serial == handle.Serial) FreeVoiceLocked(voice);
    }
    _released.clear();
}

int AudioMixer::StopOwner(const AudioSource& owner) {
    int stopped = 0;
    {
        std::lock_guard guard(_lock);
        for (Voice& voice : _voices) {
            if (!voice.Live || voice.Owner.Id() != owner.Id()) continue;
            // Voices that had already ended are freed as well but not counted, so the result is
            // the number actually cut off.
            if (!voice.Finished) ++stopped;
            FreeVoiceLocked(voice);
        }
    }
    _released.clear();
    return stopped;
}

bool AudioMixer::IsPlaying(VoiceHandle handle) const {
    if (!handle || handle.Slot >= _voices.size()) return false;
    std::lock_guard guard(_lock);
    const Voice& voice = _voices[handle.Slot];
    return voice.Live && voice.Serial == handle.Serial && !voice.Finished;
}

int AudioMixer::PlayingVoiceCount() const {
    std::lock_guard guard(_lock);
    return static_cast<int>(std::count_if(_voices.begin(), _voices.end(),
                                          [](const Voice& voice) { return voice.Live && !voice.Finished; }));
}

int AudioMixer::StartedCount(std::string_view clipName) const {
    const auto found = _startedByName.find(clipName);
    return found == _startedByName.end() ? 0 : found->second;
}

// Entries are neither sorted nor merged. Cancelling leaves the entry in place; StartDuePlays drops
// it when the owner no longer waits for that ticket.
void AudioMixer::ScheduleStart(AudioSource& owner, std::uint32_t ticket, double dueGameTime) {
    _pending.push_back({Ref<AudioSource>(owner), ticket, dueGameTime});
}

// ---------------------------------------------------------------------------
// Frame work

void AudioMixer::StartDuePlays() {
    const double now = Time::GameTimeExact();
    // Starting a voice never schedules another, so the list holds still during the walk.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _pending.size(); ++i) {
        const Pending pending = _pending[i];
        AudioSource* owner = pending.Owner.Get();
        if (!owner || !owner->WaitsFor(pending.Ticket)) continue;  // gone, stopped or replaced
        if (now + kTimeEpsilon < pending.Due) {
            _pending[kept++] = pending;
            continue;
        }
        owner->StartDelayed(pending.Ticket);
    }
    _pending.resize(kept);
}

// Finished voices are skipped and left for Reap. One-shots follow volume, bus and pitch too, but
// not Loop, so a looping source never makes its one-shots repeat.
void AudioMixer::SyncWithSources() {
    {
        std::lock_guard guard(_lock);
        for (Voice& voice : _voices) {
            if (!voice.Live || voice.Finished) continue;
            const AudioSource* owner = voice.Owner.Get();
            if (!owner || !owner->IsActiveAndEnabled()) {
                FreeVoiceLocked(voice);
                continue;
            }
            voice.Gain = owner->EffectiveGain() * voice.Scale;
            voice.Bus = owner->Bus;
            voice.Step = voice.RateRatio * owner->EffectivePitch();
            if (voice.Main) voice.Loop = owner->Loop;
        }
    }
    _released.clear();
}

void AudioMixer::Reap() {
    {
        std::lock_guard guard(_lock);
        for (Voice& voice : _voices)
            if (voice.Live && voice.Finished) FreeVoiceLocked(voice);
    }
    _released.clear();
}

// The order matters: plays that are due start first so that they sound in this frame's render,
// sources are read before mixing so that the render uses current values, and Reap comes last to
// free voices that ended in it.
void AudioMixer::PostLateUpdate() {
    if (!_active) return;
    StartDuePlays();
    SyncWithSources();
    if (_device == 0) RenderFrame();
    Reap();
}

}  // namespace Engine
