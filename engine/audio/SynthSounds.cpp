// The sound generators (see SynthSounds.h). Each writes its samples at
// kSynthSampleRate; the result is scaled to a common peak so that the effects
// sit at one loudness in the mix.
#include "engine/audio/SynthSounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Engine {
namespace {

constexpr float kPeak = 0.8f;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// White noise in [-1, 1] from a fixed seed (xorshift32).
class Noise {
public:
    explicit Noise(std::uint32_t seed) : _state(seed) {}
    float Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<float>(_state) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t _state;
};

// A state-variable filter (Chamberlin); Band() is a band-pass around the centre.
class Filter {
public:
    explicit Filter(double damping) : _damping(damping) {}
    void Step(double input, double centreHz) {
        const double f = 2.0 * std::sin(std::numbers::pi * centreHz / kSynthSampleRate);
        _low += f * _band;
        const double high = input - _low - _damping * _band;
        _band += f * high;
    }
    double Band() const { return _band; }
    double Low() const { return _low; }

private:
    double _damping;
    double _low = 0;
    double _band = 0;
};

std::vector<float> Frames(double seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * kSynthSampleRate));
}

double TimeOf(std::size_t frame) { return static_cast<double>(frame) / kSynthSampleRate; }

// A knock on wood: a few fast-decaying resonances and a short noisy attack.
std::vector<float> Chop() {
    std::vector<float> out = Frames(0.16);
    constexpr double kModes[][3] = {{190, 1.0, 28}, {420, 0.55, 40}, {870, 0.3, 60}};  // Hz, level, decay per second
    Noise noise(0x1234567u);
    Filter attack(0.8);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        double sum = 0;
        for (const auto& mode : kModes) sum += mode[1] * std::exp(-mode[2] * t) * std::sin(kTwoPi * mode[0] * t);
        attack.Step(noise.Next(), 2500);
        sum += 1.5 * attack.Low() * std::exp(-t * 300);
        out[i] = static_cast<float>(sum);
    }
    return out;
}

// Air rushing past: band-passed noise whose centre sweeps up and down, swelling and fading.
std::vector<float> Throw() {
    std::vector<float> out = Frames(0.32);
    const double length = TimeOf(out.size());
    Noise noise(0x2468aceu);
    Filter band(0.35);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double x = TimeOf(i) / length;
        const double centre = 600 + 1600 * std::sin(std::numbers::pi * x);
        band.Step(noise.Next(), centre);
        const double swell = std::sin(std::numbers::pi * x);
        out[i] = static_cast<float>(band.Band() * swell * swell);
    }
    return out;
}

// A voice: a saw-like pulse train at a gliding pitch through two formant filters.
std::vector<float> Voice(double seconds, double fromHz, double toHz, double formant1, double formant2Start,
                         double formant2End, double tremoloHz, std::uint32_t seed) {
    std::vector<float> out = Frames(seconds);
    Noise noise(seed);
    Filter first(0.25), second(0.3);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double x = t / seconds;
        const double pitch = fromHz * std::pow(toHz / fromHz, x) * (1.0 + 0.02 * noise.Next());
        phase += pitch / kSynthSampleRate;
        phase -= std::floor(phase);
        const double source = (2.0 * phase - 1.0) + 0.15 * noise.Next();
        first.Step(source, formant1);
        second.Step(source, formant2Start + (formant2End - formant2Start) * x);
        const double attack = std::min(1.0, t / 0.02);
        const double release = std::min(1.0, (seconds - t) / 0.08);
        const double tremolo = tremoloHz > 0 ? 0.75 + 0.25 * std::sin(kTwoPi * tremoloHz * t) : 1.0;
        out[i] = static_cast<float>((first.Band() + 0.6 * second.Band()) * attack * release * tremolo);
    }
    return out;
}

std::vector<float> Grunt() { return Voice(0.28, 125, 95, 600, 1100, 1000, 0, 0x13579bdu); }

std::vector<float> Death() { return Voice(0.7, 210, 70, 700, 1250, 750, 7, 0xfdb9753u); }

// An animal hurt: higher, brighter and shakier than a man's grunt.
std::vector<float> Cry() { return Voice(0.3, 330, 240, 900, 1900, 1500, 13, 0x2b4d6f8u); }

// An animal's last cry: a long fall with a slow shake.
std::vector<float> Howl() { return Voice(0.65, 300, 90, 800, 1600, 900, 6, 0x8f6d4b2u); }

// A struck bell-like note from `startSeconds`: a sine and two harmonics at `levels`,
// a 5 ms attack and an exponential decay, cut off at `lengthSeconds`.
struct Note {
    double StartSeconds;
    double Hz;
    double LengthSeconds;
    double Level;
    double Decay;  // per second
    double Second = 0;  // level of the second harmonic
    double Third = 0;   // level of the third harmonic
};

void AddNote(std::vector<float>& out, const Note& note) {
    const auto first = static_cast<std::size_t>(note.StartSeconds * kSynthSampleRate);
    const auto count = static_cast<std::size_t>(note.LengthSeconds * kSynthSampleRate);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double envelope = std::min(1.0, t / 0.005) * std::exp(-note.Decay * t);
        const double phase = kTwoPi * note.Hz * t;
        const double tone = std::sin(phase) + note.Second * std::sin(2 * phase) + note.Third * std::sin(3 * phase);
        out[first + i] += static_cast<float>(note.Level * envelope * tone);
    }
}

std::vector<float> Notes(double seconds, std::span<const Note> notes) {
    std::vector<float> out = Frames(seconds);
    for (const Note& note : notes) AddNote(out, note);
    return out;
}

// A soft wooden tap for a button.
std::vector<float> Tap() {
    constexpr Note kNotes[] = {{0, 1050, 0.06, 1.0, 70, 0.3, 0.1}, {0, 2300, 0.03, 0.3, 160}};
    return Notes(0.06, kNotes);
}

// A dialog coming up: two quick rising notes, a fourth apart.
std::vector<float> Dialog() {
    constexpr Note kNotes[] = {{0, 587.33, 0.2, 0.8, 18, 0.25}, {0.06, 783.99, 0.2, 1.0, 14, 0.25}};
    return Notes(0.26, kNotes);
}

// A level rises: a bright arpeggio up the major chord, ending on the octave.
std::vector<float> LevelUp() {
    constexpr Note kNotes[] = {{0, 523.25, 0.35, 0.7, 9, 0.3, 0.1},    {0.09, 659.25, 0.35, 0.75, 9, 0.3, 0.1},
                               {0.18, 783.99, 0.35, 0.8, 8, 0.3, 0.1}, {0.27, 1046.5, 0.5, 1.0, 6, 0.3, 0.1}};
    return Notes(0.77, kNotes);
}

// A mission won: a short fanfare climbing to a held chord.
std::vector<float> Win() {
    constexpr Note kNotes[] = {
        {0, 392.0, 0.2, 0.7, 6, 0.4, 0.2},     {0.14, 523.25, 0.2, 0.75, 6, 0.4, 0.2},
        {0.28, 659.25, 0.2, 0.8, 6, 0.4, 0.2}, {0.42, 783.99, 0.9, 0.9, 3, 0.4, 0.2},
        {0.42, 523.25, 0.9, 0.5, 3, 0.3, 0.1}, {0.42, 1046.5, 0.9, 0.45, 3.5, 0.2},
    };
    return Notes(1.32, kNotes);
}

// A tribesman bought: a low drum thump under two bright blips, like a deal struck.
std::vector<float> Buy() {
    constexpr Note kNotes[] = {{0.02, 1318.5, 0.15, 0.6, 25, 0.2}, {0.1, 1975.5, 0.22, 0.7, 16, 0.2}};
    std::vector<float> out = Notes(0.34, kNotes);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        phase += (55 + 75 * std::exp(-t * 30)) / kSynthSampleRate;
        out[i] += static_cast<float>(0.9 * std::exp(-t * 14) * std::sin(kTwoPi * phase));
    }
    return out;
}

// Two rising bell-like blips.
std::vector<float> Pickup() {
    std::vector<float> out = Frames(0.18);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const bool second = t >= 0.07;
        const double local = second ? t - 0.07 : t;
        const double hz = second ? 1320 : 880;
        const double envelope = std::min(1.0, local / 0.004) * std::exp(-local * (second ? 22 : 40));
        out[i] = static_cast<float>(envelope * std::sin(kTwoPi * hz * local));
    }
    return out;
}

// A short tick for interface touches.
std::vector<float> Click() {
    std::vector<float> out = Frames(0.025);
    Noise noise(0x9abcdefu);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        out[i] = static_cast<float>(std::exp(-t * 250) * (std::sin(kTwoPi * 2000 * t) + 0.3 * noise.Next()));
    }
    return out;
}

struct Generator {
    std::string_view Name;
    std::vector<float> (*Make)();
};

constexpr std::array kGenerators{
    Generator{"chop", Chop},     Generator{"throw", Throw},   Generator{"grunt", Grunt},     Generator{"death", Death},
    Generator{"cry", Cry},       Generator{"howl", Howl},     Generator{"pickup", Pickup},   Generator{"click", Click},
    Generator{"tap", Tap},       Generator{"dialog", Dialog}, Generator{"levelup", LevelUp}, Generator{"win", Win},
    Generator{"buy", Buy}};

constexpr std::array<std::string_view, kGenerators.size()> kNames = [] {
    std::array<std::string_view, kGenerators.size()> names{};
    for (std::size_t i = 0; i < kGenerators.size(); ++i) names[i] = kGenerators[i].Name;
    return names;
}();

}  // namespace

std::shared_ptr<AudioClip> SynthesizeSound(std::string_view name) {
    for (const Generator& generator : kGenerators) {
        if (generator.Name != name) continue;
        std::vector<float> samples = generator.Make();
        float peak = 0;
        for (float sample : samples) peak = std::max(peak, std::abs(sample));
        if (peak > 0)
            for (float& sample : samples) sample *= kPeak / peak;
        return AudioClip::FromSamples(std::string(name), std::move(samples), kSynthSampleRate);
    }
    return nullptr;
}

std::span<const std::string_view> SynthSoundNames() { return kNames; }

}  // namespace Engine
