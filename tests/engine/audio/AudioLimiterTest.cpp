// The mixer's loudness guards, rendered directly (RenderTo) at the clips' own rate so
// that a sound that passes unchanged can be compared sample for sample: the peak
// limiter on the summed signal and the refusal of a clip started too often at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthSounds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace {

using Engine::AudioClip;
using Engine::AudioMixer;
using Engine::AudioSource;
using Engine::GameObject;
using Samples = std::vector<float>;

float PeakOf(const Samples& samples) {
    float peak = 0;
    for (float sample : samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

class AudioLimiterTest : public ::testing::Test {
protected:
    // At the generators' rate a voice steps one sample per frame: no resampling.
    AudioMixer& MakeMixer(int maxRepeats = 0, float windowSeconds = 0.06f) {
        return AudioMixer::Create({.SampleRate = Engine::kSynthSampleRate,
                                   .MaxVoices = 64,
                                   .MaxRepeats = maxRepeats,
                                   .RepeatWindowSeconds = windowSeconds});
    }
    Samples Render(AudioMixer& mixer, double seconds) {
        Samples out(static_cast<std::size_t>(seconds * Engine::kSynthSampleRate));
        mixer.RenderTo(out);
        return out;
    }

    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    AudioSource& source = GameObject::Create("Crowd").AddComponent<AudioSource>();
    std::shared_ptr<AudioClip> chop = Engine::SynthesizeSound("chop");  // peaks at 0.8
};

TEST_F(AudioLimiterTest, ManyLoudChopsAtOnceStayUnderTheCeiling) {
    AudioMixer& mixer = MakeMixer();
    for (int chops : {2, 5, 30}) {
        SCOPED_TRACE(chops);
        for (int i = 0; i < chops; ++i) source.PlayOneShot(chop);
        ASSERT_EQ(mixer.PlayingVoiceCount(), chops);
        const Samples heard = Render(mixer, chop->Length() + 0.01);
        EXPECT_LE(PeakOf(heard), Engine::kLimiterCeiling);
        EXPECT_GT(PeakOf(heard), 0.8f) << "held at the ceiling, not pushed far below it";
        for (float sample : heard) ASSERT_TRUE(std::isfinite(sample));
        Render(mixer, 3.0);  // lets the limiter recover before the next burst
    }
}

TEST_F(AudioLimiterTest, ASoundBelowTheCeilingPassesUnchanged) {
    AudioMixer& mixer = MakeMixer();
    source.Volume = 0.8f;  // a caveman's chop: 0.64 at its peak
    source.PlayOneShot(chop);
    const Samples heard = Render(mixer, chop->Length());
    const auto clip = chop->Samples();
    ASSERT_EQ(heard.size(), clip.size());
    for (std::size_t i = 0; i < clip.size(); ++i) ASSERT_EQ(heard[i], clip[i] * 0.8f) << "at sample " << i;
    EXPECT_EQ(mixer.LimiterGain(), 1.0f);
}

TEST_F(AudioLimiterTest, TheGainRecoversAfterTheBurst) {
    AudioMixer& mixer = MakeMixer();
    source.Volume = 0.8f;
    for (int i = 0; i < 30; ++i) source.PlayOneShot(chop);
    Render(mixer, chop->Length() + 0.01);
    const float held = mixer.LimiterGain();
    EXPECT_LT(held, 0.1f) << "thirty chops are held down hard";

    // Rising back slowly, never jumping: each stretch of silence lets it up further.
    float previous = held;
    for (int step = 0; step < 4; ++step) {
        Render(mixer, 0.1);
        EXPECT_GT(mixer.LimiterGain(), previous);
        previous = mixer.LimiterGain();
    }
    Render(mixer, 2.0);
    EXPECT_EQ(mixer.LimiterGain(), 1.0f);

    // A single chop afterwards is heard exactly as it is again.
    source.PlayOneShot(chop);
    const Samples heard = Render(mixer, chop->Length());
    EXPECT_EQ(PeakOf(heard), chop->Peak() * 0.8f);
}

TEST_F(AudioLimiterTest, TheMixIsTheSameOnEveryRun) {
    std::vector<Samples> runs;
    AudioMixer& mixer = MakeMixer();
    for (int run = 0; run < 2; ++run) {
        Render(mixer, 3.0);  // the limiter starts each run recovered
        for (int i = 0; i < 12; ++i) source.PlayOneShot(chop);
        runs.push_back(Render(mixer, 0.2));
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(AudioMixerRepeats, AClipStartedTooOftenAtOnceIsRefused) {
    struct Case {
        const char* name;
        int maxRepeats;
        int bursts;            // groups of starts
        int perBurst;          // starts of the same clip in each group
        double secondsApart;   // mix time between the groups
        int started;
    };
    const Case cases[] = {
        {"a volley in one instant", 4, 1, 30, 0, 4},
        {"exactly the allowed number", 4, 1, 4, 0, 4},
        {"the window passes between bursts", 4, 3, 6, 0.07, 12},
        {"well apart, every start plays", 4, 10, 1, 0.02, 10},
        {"inside the window, counted together", 4, 3, 2, 0.02, 4},
        {"no limit", 0, 1, 30, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Runtime runtime;
        runtime.CreateScene("Case");
        AudioMixer& mixer = AudioMixer::Create({.SampleRate = Engine::kSynthSampleRate, .MaxRepeats = c.maxRepeats});
        AudioSource& caveman = GameObject::Create("Caveman").AddComponent<AudioSource>();
        const auto grunt = Engine::SynthesizeSound("grunt");
        const auto other = Engine::SynthesizeSound("death");
        for (int burst = 0; burst < c.bursts; ++burst) {
            for (int i = 0; i < c.perBurst; ++i) caveman.PlayOneShot(grunt);
            caveman.PlayOneShot(other);  // another clip is never held back by this one
            Samples gap(static_cast<std::size_t>(c.secondsApart * Engine::kSynthSampleRate));
            mixer.RenderTo(gap);
        }
        EXPECT_EQ(mixer.StartedCount("grunt"), c.started);
        EXPECT_EQ(mixer.RefusedCount(), c.bursts * c.perBurst - c.started);
        EXPECT_EQ(mixer.StartedCount("death"), c.bursts);
    }
}

}  // namespace
