// A sound clip: mono float samples at a sample rate, with a name. Clips come from
// WAV files under assets/ ("audio/chop.wav"), from the named generators
// ("synth:chop", see SynthSounds.h), or from samples made in code. A clip never
// changes after it is made, so sources, voices and the mixer share it freely.
//
// Scene, template and configuration files name a clip by that same reference: a
// field of type std::shared_ptr<AudioClip> reads "audio/chop.wav" or "synth:chop"
// (null for none) and writes the reference it was loaded by.
//     type.Field("Chop", &ConfigSounds::Chop);   // "Chop": "audio/chop.wav"
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/FieldTraits.h"

namespace Engine {

class AudioClip {
public:
    /// Sample rates a clip may have, in frames per second.
    static constexpr int kMinSampleRate = 8000;
    static constexpr int kMaxSampleRate = 192000;
    /// Longest clip, in frames (ten minutes at 48 kHz); longer input is refused.
    static constexpr std::size_t kMaxFrames = std::size_t{48000} * 600;
    /// The prefix of references to the named generators ("synth:chop").
    static constexpr std::string_view kSynthPrefix = "synth:";

    /// A clip of `samples` (mono, nominally in [-1, 1]) at `sampleRate` frames per second.
    /// Null when the rate is outside [kMinSampleRate, kMaxSampleRate] or there are more than kMaxFrames samples.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples, int sampleRate);
    /// A clip of `seconds` whose sample at time t (seconds from the start) is `wave(t)`,
    /// called once per frame in order (so it may keep state); values are clamped to [-1, 1].
    /// Null on a bad rate, or when `seconds` is not positive or longer than kMaxFrames allow.
    static std::shared_ptr<AudioClip> Synthesize(std::string name, double seconds, int sampleRate,
                                                 const std::function<float(double t)>& wave);

    /// The clip a reference names: "synth:<generator>" or a WAV file's path under the
    /// asset root. Loaded once and shared; null with `error` set when it cannot be made
    /// (unknown generator, a path outside assets/, a missing or bad file).
    static std::shared_ptr<AudioClip> Load(std::string_view reference, std::string& error);
    /// Forgets every loaded clip (clips in use stay alive with their users).
    static void ClearLoaded();

    const std::string& Name() const { return _name; }
    /// What Load was given for this clip; empty for a clip made in code.
    const std::string& Reference() const { return _reference; }
    int SampleRate() const { return _sampleRate; }
    std::size_t FrameCount() const { return _samples.size(); }
    /// Length in seconds at the clip's own rate.
    double Length() const { return static_cast<double>(_samples.size()) / _sampleRate; }
    std::span<const float> Samples() const { return _samples; }
    /// Largest absolute sample value.
    float Peak() const;

private:
    AudioClip(std::string name, std::vector<float> samples, int sampleRate)
        : _name(std::move(name)), _samples(std::move(samples)), _sampleRate(sampleRate) {}

    std::string _name;
    std::string _reference;
    std::vector<float> _samples;
    int _sampleRate = 0;
};

/// A clip field: "audio/chop.wav", "synth:chop" or null. A load failure is a
/// field error and leaves the field null.
template <>
struct FieldTraits<std::shared_ptr<AudioClip>> {
    static void Read(std::shared_ptr<AudioClip>& field, const Json& value, LoadContext& context);
    static void Write(const std::shared_ptr<AudioClip>& field, Json& out);
    static void Remap(std::shared_ptr<AudioClip>&, const RemapTable&) {}
};

}  // namespace Engine
