// The mixer of a Runtime: a fixed table of voices (a clip playing from a position
// at a gain and a step), summed to one mono signal, held under a ceiling by a peak
// limiter and soft-clipped.
//
// Loudness: the limiter follows the peak of the summed signal with an instant
// attack and a slow release (no look-ahead, so no added latency) and scales the mix
// so that it never exceeds kLimiterCeiling; a mix below the ceiling passes
// unchanged. The soft clip after it only rounds the top of what is left. A clip
// that already started MaxRepeats times within the last RepeatWindowSeconds is
// refused, so that a volley of spears or a crowd of choppers does not stack thirty
// copies of one sound in one instant.
//
// Output: with a window and a working device, SDL2 pulls the mix from its own
// thread (float32 mono; SDL converts to the device's channels). Headless, with
// AudioSettings::UseDevice off, or when no device opens (one information line),
// the mixer is virtual: at the end of every frame it renders that frame's real
// time worth of samples itself, so voices advance and end exactly as they would
// on a device, deterministically, and tests can capture what would be heard.
//
// Threads: the voice table is guarded by one mutex. The device thread holds it for
// the mixing of one buffer (about 35 us for 32 voices of 512 frames on a desktop,
// the limiter included, see bench/AudioBench.cpp; no allocation, no free, no
// logging); the main thread holds it for single voice changes and the once-a-frame
// pass over the table. Clips are released only on the main thread: a voice that
// ends in the device thread is only marked, and the main thread reaps it at the end
// of the frame.
//
// Frame work (PostLateUpdate, after every LateUpdate): delayed plays that are due
// start; voices take their source's current volume, mute, pitch and loop (a voice
// whose source is gone or disabled stops); the virtual mixer renders; ended voices
// are reaped.
//
// Lifetime: made on first use under a Runtime (or by Create, to choose settings);
// released with the device when the Runtime's persistent scene unloads (Quit or
// the Runtime's end). A later Runtime gets a fresh mixer.
//
// Budget: a steady frame allocates nothing (capturing aside); starting a voice
// allocates only the first time a clip name is counted, and a delayed play only
// when the waiting list grows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace Engine {

class AudioClip;
class AudioSource;

/// The groups the mix is summed in, each with its own volume: the game's effects and
/// its music, so that a player can turn one down without the other.
enum class AudioBus : std::uint8_t { Effects = 0, Music = 1 };
inline constexpr std::size_t kAudioBusCount = 2;

struct AudioSettings {
    /// Frames per second of the mix: asked of the device (which may choose another;
    /// clips are resampled to whatever it gives) and used by the virtual mixer.
    /// [Limits: 8000..192000]
    int SampleRate = 48000;
    /// Frames the device asks for at once; the output latency. [Limits: 64..8192]
    int BufferFrames = 512;
    /// Voices that can sound at once; a new voice beyond them takes the place of the
    /// oldest one that does not loop. [Limits: 1..256]
    int MaxVoices = 32;
    /// Opens the audio device when the Runtime is not headless.
    bool UseDevice = true;
    /// Starts of one clip allowed within RepeatWindowSeconds; later ones are refused
    /// (counted by RefusedCount). 0: no limit. [Limits: 0..256]
    int MaxRepeats = 4;
    /// The window of MaxRepeats, in seconds of the mix. [Limits: 0..1]
    float RepeatWindowSeconds = 0.06f;
};

/// The limiter's ceiling: the summed mix never goes above this magnitude (then the
/// soft clip bends what lies between its knee and the ceiling).
inline constexpr float kLimiterCeiling = 0.9f;
/// How long the limiter takes to let the gain back up after a loud burst: the
/// followed peak falls by a factor e every this many seconds.
inline constexpr float kLimiterReleaseSeconds = 0.25f;

/// Names one voice of the mixer; stale once the voice has ended.
struct VoiceHandle {
    std::uint32_t Slot = 0;
    std::uint32_t Serial = 0;  // 0: no voice
    explicit operator bool() const { return Serial != 0; }
};

class AudioMixer final : public RuntimeSystem {
public:
    /// The mixer of the current Runtime, made with default settings on first use.
    static AudioMixer& Current();
    /// The mixer of the current Runtime, or null when none was made yet.
    static AudioMixer* CurrentOrNull();
    /// Makes the current Runtime's mixer with `settings` (bad values are replaced by
    /// the defaults with a warning). Refused with an error, returning the existing
    /// mixer, when the Runtime already has one.
    static AudioMixer& Create(const AudioSettings& settings);

    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// True when a device is open and pulling the mix.
    bool HasDevice() const { return _device != 0; }
    /// Frames per second of the mix (the device's own rate when one is open).
    int SampleRate() const { return _sampleRate; }
    int MaxVoices() const;

    /// Scales the whole mix before clipping; clamped to [0, 1].
    void SetMasterVolume(float volume);
    float MasterVolume() const;
    /// Scales every voice of one bus (a source names its bus); clamped to [0, 1], 1 at
    /// start. Takes effect from the next buffer mixed.
    void SetBusVolume(AudioBus bus, float volume);
    float BusVolume(AudioBus bus) const;

    /// Virtual mixer only: mixes the next `out.size()` frames of every playing voice
    /// into `out` (replacing its contents) and advances the voices, as the device
    /// would. With a device open the device owns the voices: `out` is filled with
    /// silence and the call returns false.
    bool RenderTo(std::span<float> out);
    /// While on, the frames of a virtual mixer append what they render to Captured().
    void SetCapture(bool capture) { _capture = capture; }
    const std::vector<float>& Captured() const { return _captured; }
    void ClearCaptured() { _captured.clear(); }

    /// Voices sounding now (one-shots, clips, loops).
    int PlayingVoiceCount() const;
    /// Voices started since the mixer was made whose clip has this name.
    int StartedCount(std::string_view clipName) const;
    /// Voices started since the mixer was made.
    int StartedCount() const { return _startedTotal; }
    /// Voices refused because every voice was busy looping.
    int DroppedCount() const { return _dropped; }
    /// Voices refused because their clip had just started MaxRepeats times.
    int RefusedCount() const { return _refused; }
    /// Voices started since the mixer was made, by clip name.
    const std::map<std::string, int, std::less<>>& StartedCounts() const { return _startedByName; }
    /// The limiter's gain now: 1 while the mix stays under the ceiling, less while it
    /// holds a loud burst down, rising back to 1 over the release.
    float LimiterGain() const;

    void PostLateUpdate() override;
    void SceneUnloaded(Scene& scene) override;

    struct Voice;  // one slot of the voice table (AudioMixer.cpp)

private:
    // The sources start and stop their own voices; game code plays through them.
    friend class AudioSource;
    /// Starts `clip` for `owner` at `scale` times the owner's volume. Main: the
    /// owner's own clip (it follows the owner's Loop), else a one-shot.
    VoiceHandle StartVoice(std::shared_ptr<AudioClip> clip, AudioSource& owner, float scale, bool main);
    void StopVoice(VoiceHandle voice);
    /// Stops every voice of `owner`; returns how many.
    int StopOwner(const AudioSource& owner);
    bool IsPlaying(VoiceHandle voice) const;
    /// Calls owner.StartDelayed(ticket) once game time reaches `dueGameTime`,
    /// unless the owner is gone by then.
    void ScheduleStart(AudioSource& owner, std::uint32_t ticket, double dueGameTime);

    AudioMixer() = default;
    /// The process's one mixer, whichever Runtime it serves (or none).
    static AudioMixer& Raw();
    /// (Re)starts the one mixer for the current Runtime with checked settings.
    static AudioMixer& Start(const AudioSettings& settings);
    void OpenDevice(const AudioSettings& settings);
    void CloseDevice();
    void Release();
    /// Sums every live voice into `out` (replacing it), limits and soft-clips; the caller holds _lock.
    void MixLocked(float* out, std::size_t frames);
    /// True when `clip` started MaxRepeats times within the window; the caller holds _lock.
    bool RepeatsTooSoonLocked(const AudioClip& clip) const;
    static void DeviceCallback(void* mixer, std::uint8_t* stream, int bytes);
    void StartDuePlays();
    void SyncWithSources();
    void RenderFrame();
    void Reap();
    /// Ends a voice; its clip waits in _released until the lock is let go. Caller holds _lock.
    void FreeVoiceLocked(Voice& voice);

    Runtime* _attached = nullptr;  // the Runtime whose frames call this mixer
    bool _active = false;          // started for _attached and not yet released
    std::uint32_t _device = 0;     // SDL_AudioDeviceID; 0 when virtual
    int _sampleRate = 48000;

    mutable std::mutex _lock;
    std::vector<Voice> _voices;                        // fixed size: MaxVoices
    std::vector<std::shared_ptr<AudioClip>> _released;  // clips taken from ended voices, freed outside the lock
    float _master = 1;
    std::array<float, kAudioBusCount> _busVolume{1, 1};
    float _limiterPeak = kLimiterCeiling;  // the followed peak of the mix before limiting, at least the ceiling
    float _limiterRelease = 1;  // what the followed peak is multiplied by each frame
    std::int64_t _mixedFrames = 0;  // frames mixed since the mixer started (device or virtual)
    int _maxRepeats = 0;
    std::int64_t _repeatWindowFrames = 0;
    std::uint32_t _nextSerial = 1;

    struct Pending {
        Ref<AudioSource> Owner;
        std::uint32_t Ticket = 0;
        double Due = 0;
    };
    std::vector<Pending> _pending;

    double _startRealTime = 0;      // real time (seconds) when the mixer started
    std::int64_t _frameFrames = 0;  // frames the virtual mixer's frames have rendered since then
    std::vector<float> _scratch;
    std::vector<float> _captured;
    bool _capture = false;

    std::map<std::string, int, std::less<>> _startedByName;
    int _startedTotal = 0;
    int _dropped = 0;
    int _refused = 0;
    bool _droppedWarned = false;
};

}  // namespace Engine
