// Making clips, the shared table of loaded clips, and clip fields in files.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/audio/SynthSounds.h"
#include "engine/audio/WavFile.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/LoadContext.h"

namespace Engine {
namespace {

// Both ends of the range are allowed. Synthesize divides by the rate, so it must pass this test
// first.
bool RateAllowed(int sampleRate) {
    return sampleRate >= AudioClip::kMinSampleRate && sampleRate <= AudioClip::kMaxSampleRate;
}

// Loaded clips by what names them: "synth:chop", or the asset root and the path
// (so that a test or tool switching roots never meets another root's file).
std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& Loaded() {
    // Built on the first call. The table shares ownership, so a loaded clip stays alive until
    // ClearLoaded even when no field uses it.
    static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> loaded;
    return loaded;
}

// Returns the problem as text, or an empty string when the path passes. It looks only at the text;
// whether the file exists shows when Load reads it.
std::string CheckSoundPath(std::string_view reference) {
    const std::filesystem::path relative(reference);
    if (reference.empty()) return "an empty sound path";
    if (relative.is_absolute()) return "'" + std::string(reference) + "' is not a path inside assets/";
    // Compares whole path parts, so "hit..wav" passes this loop while "audio/../hit.wav" is
    // refused although it would stay inside the root.
    for (const auto& part : relative)
        if (part == "..") return "'" + std::string(reference) + "' is not a path inside assets/";
    std::string extension = relative.extension().string();
    // Lower-cased so that "Hit.WAV" passes too. The unsigned char matters because tolower is
    // undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".wav")
        return "'" + std::string(reference) + "' is not a .wav file (or write \"synth:<name>\" for a made sound)";
    return {};
}

}  // namespace

// Returns null for a bad rate or too many frames; no samples at all is accepted. Finite values
// beyond -1 to 1 are kept here, while Synthesize clamps them.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int sampleRate) {
    if (!RateAllowed(sampleRate) || samples.size() > kMaxFrames) return nullptr;
    // A NaN would poison every voice mixed with it.
    for (float& sample : samples)
        if (!std::isfinite(sample)) sample = 0;
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), sampleRate));
}

std::shared_ptr<AudioClip> AudioClip::Synthesize(std::string name, double seconds, int sampleRate,
                                                 const std::function<float(double t)>& wave) {
    // Written as !(seconds > 0) so that NaN is refused along with zero and negative lengths.
    if (!RateAllowed(sampleRate) || !(seconds > 0) || !wave) return nullptr;
    const double frames = std::ceil(seconds * sampleRate - 1e-9);  // 0.01 s at 8 kHz is 80 frames, not 81
    // Compared as a double before the cast and the allocation: converting a huge or infinite count
    // to size_t would be undefined.
    if (frames > static_cast<double>(kMaxFrames)) return nullptr;
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Time comes from the index, not a running sum, so rounding errors do not build up: at
        // 8000 Hz, sample 4000 is at 0.5 s.
        const float value = wave(static_cast<double>(i) / sampleRate);
        // clamp would let NaN through, hence the test before it. Infinity becomes silence, not
        // full volume.
        samples[i] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
    return FromSamples(std::move(name), std::move(samples), sampleRate);
}

// Repeated loads of one reference return the same clip object. On failure the result is null,
// `error` says why, and nothing is stored, so a later call tries again.
std::shared_ptr<AudioClip> AudioClip::Load(std::string_view reference, std::string& error) {
    error.clear();
    const bool synth = reference.starts_with(kSynthPrefix);
    const std::filesystem::path& root = AssetDatabase::Instance().Root();
    // The newline keeps root and path apart: "a" with "bc.wav" and "ab" with "c.wav" would
    // otherwise share a key. Made sounds do not depend on the root.
    const std::string key = synth ? std::string(reference) : root.string() + '\n' + std::string(reference);
    auto& loaded = Loaded();
    if (auto found = loaded.find(key); found != loaded.end()) return found->second;

    std::shared_ptr<AudioClip> clip;
    if (synth) {
        const std::string_view name = reference.substr(kSynthPrefix.size());
        clip = SynthesizeSound(name);
        if (!clip) {
            error = "no sound generator called '" + std::string(name) + "'; known are:";
            for (std::string_view known : SynthSoundNames()) error += " " + std::string(known);
            return nullptr;
        }
    } else {
        error = CheckSoundPath(reference);
        if (!error.empty()) return nullptr;
        WavResult read = ReadWavFile(root / std::filesystem::path(reference), reference);
        if (!read) {
            error = std::move(read.Error);
            return nullptr;
        }
        clip = std::move(read.Clip);
    }
    clip->_reference = std::string(reference);
    loaded.emplace(key, clip);
    return clip;
}

// Clips still held elsewhere live on, but the next Load of the same reference makes a separate
// object.
void AudioClip::ClearLoaded() { Loaded().clear(); }

// Largest distance from zero: samples 0.2 and -0.7 give 0.7, an empty clip gives 0.
float AudioClip::Peak() const {
    float peak = 0;
    for (float sample : _samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

void FieldTraits<std::shared_ptr<AudioClip>>::Read(std::shared_ptr<AudioClip>& field, const Json& value,
                                                   LoadContext& context) {
    // Cleared first, so null, a wrong type or a failed load leaves the field empty instead of
    // keeping its earlier clip.
    field.reset();
    if (value.is_null()) return;
    if (!value.is_string()) {
        context.Error(std::string("expected a sound (\"audio/<file>.wav\" or \"synth:<name>\"), found ") +
                      Detail::JsonKindName(value));
        return;
    }
    std::string error;
    field = AudioClip::Load(value.get<std::string>(), error);
    if (!field) context.Error("cannot load sound: " + error);
}

// Saves only the reference, never the samples. A clip without one is written as null and reads
// back as an empty field.
void FieldTraits<std::shared_ptr<AudioClip>>::Write(const std::shared_ptr<AudioClip>& field, Json& out) {
    if (field && !field->Reference().empty())
        out = field->Reference();
    else
        out = nullptr;
}

}  // namespace Engine
