// Sources through the headless (virtual) mixer on scripted 1/60 s frames: at the
// default 48 kHz one frame renders exactly 800 samples, and the test clips are
// steady tones, so what a source plays can be read off the captured samples.
#include "engine/audio/AudioSource.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/AudioTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/detail/RuntimeHooks.h"
#include "engine/data/LoadContext.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/TypeRegistry.h"

namespace {

using Engine::AudioClip;
using Engine::AudioMixer;
using Engine::AudioSource;
using Engine::GameObject;
using Samples = std::vector<float>;

// 48000 / 60. Expected counts are given as multiples of this, which holds only while the mixer
// runs at its default rate.
constexpr std::size_t kFrame = 800;  // samples per 1/60 s frame at 48 kHz

// A steady tone: every sample is `level`.
std::shared_ptr<AudioClip> Tone(const std::string& name, double seconds, float level = 0.5f, int rate = 48000) {
    // With the clip at the mixer's default rate nothing is resampled, so a tone of 0.1 s is heard
    // as exactly 4800 samples.
    return AudioClip::Synthesize(name, seconds, rate, [level](double) { return level; });
}

// How many samples lie within 1e-6 of `level`.
std::size_t CountAt(const Samples& samples, float level) {
    // The tolerance absorbs float rounding from multiplying volumes and adding voices. A NaN
    // sample fails the comparison and is never counted.
    return static_cast<std::size_t>(
        std::count_if(samples.begin(), samples.end(), [level](float s) { return std::abs(s - level) < 1e-6f; }));
}

// An empty buffer counts as silent too, so where the length matters it has to be checked
// separately.
bool Silent(const Samples& samples) { return CountAt(samples, 0.0f) == samples.size(); }

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSource& NewSource(const std::string& name) {
        return GameObject::Create(name).AddComponent<AudioSource>();
    }
    // Runs `frames` frames and returns what the mixer rendered during them.
    Samples Run(int frames) {
        // Cleared before the frames run, so the result holds just these frames: Run(1) gives 800
        // samples. It is returned by value, so a later Run leaves it unchanged.
        mixer.ClearCaptured();
        mixer.SetCapture(true);
        runtime.RunFrames(frames);
        return mixer.Captured();
    }

    // The order of these members matters, as they are initialised from top to bottom: the scene
    // needs the runtime, and the source needs a scene to be created in.
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    AudioMixer& mixer = AudioMixer::Current();
    AudioSource& source = NewSource("Caveman");
};

TEST_F(AudioSourceTest, PlaySoundsTheClipOnceForItsLength) {
    source.Clip = Tone("tone", 0.25);  // 12000 samples: 15 frames
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(mixer.StartedCount("tone"), 1);
    EXPECT_EQ(mixer.PlayingVoiceCount(), 1);
    // 14 frames are 11200 of the clip's 12000 samples, so it must still be playing. The next two
    // frames take it over its end and leave 800 samples of silence.
    Samples heard = Run(14);
    EXPECT_TRUE(source.IsPlaying());
    const Samples last = Run(2);
    heard.insert(heard.end(), last.begin(), last.end());
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(mixer.PlayingVoiceCount(), 0);
    ASSERT_EQ(heard.size(), 16 * kFrame);
    EXPECT_EQ(CountAt(heard, 0.5f), 12000u);
    EXPECT_TRUE(Silent(Samples(heard.begin() + 12000, heard.end())));
    EXPECT_EQ(mixer.StartedCount("tone"), 1);
}

TEST_F(AudioSourceTest, PlayRestartsTheOwnClipWhileOneShotsOverlapUntilStop) {
    source.Clip = Tone("song", 2.0, 0.25f);
    source.Play();
    Run(5);
    source.Play();  // restarted, not doubled
    // A restart counts as another start but takes the place of the voice already playing. Two
    // voices together would be heard at 0.5 and not at 0.25.
    EXPECT_EQ(mixer.StartedCount("song"), 2);
    EXPECT_EQ(mixer.PlayingVoiceCount(), 1);
    EXPECT_EQ(CountAt(Run(1), 0.25f), kFrame);

    const auto shot = Tone("shot", 1.0, 0.2f);
    source.PlayOneShot(shot);
    source.PlayOneShot(shot);
    EXPECT_EQ(mixer.PlayingVoiceCount(), 3);
    // The song at 0.25 and two shots at 0.2 add up to 0.65. The levels are chosen to stay below
    // 0.75, above which the mix is no longer a plain sum.
    EXPECT_EQ(CountAt(Run(1), 0.65f), kFrame);
    source.Play();  // the one-shots go on
    EXPECT_EQ(mixer.PlayingVoiceCount(), 3);
    EXPECT_EQ(CountAt(Run(1), 0.65f), kFrame);
    EXPECT_EQ(mixer.StartedCount("shot"), 2);

    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    // Stop ends all three voices, the one-shots included, whereas Play above replaced only the
    // source's own one.
    EXPECT_EQ(mixer.PlayingVoiceCount(), 0);
    EXPECT_TRUE(Silent(Run(3)));
}

TEST_F(AudioSourceTest, PlayDelayedStartsAfterTheDelayInGameTime) {
    // The caveman's chop: the axe sound 0.5 s after the swing, a throw in between.
    source.SetClip(Tone("chop", 1.0));
    source.PlayDelayed(0.5f);
    source.PlayOneShot(Tone("throw", 0.1, 0.125f));
    EXPECT_TRUE(source.IsPlaying());  // waiting counts as playing
    // The delay of 0.5 s is 30 frames, so after 29 the chop is still one frame away.
    Samples heard = Run(29);
    EXPECT_EQ(mixer.StartedCount("chop"), 0);
    EXPECT_EQ(mixer.StartedCount("throw"), 1);
    Engine::Time::SetTimeScale(0);  // game time stands: the delay waits, sounds go on
    // These ten frames add nothing to the delay. If they did, the chop would start here and not in
    // the single frame run after the time scale is back at 1.
    const Samples paused = Run(10);
    EXPECT_EQ(mixer.StartedCount("chop"), 0);
    Engine::Time::SetTimeScale(1);
    const Samples due = Run(1);
    EXPECT_EQ(mixer.StartedCount("chop"), 1);
    EXPECT_TRUE(source.IsPlaying());

    EXPECT_EQ(CountAt(heard, 0.125f), 4800u);  // the throw's 0.1 s
    EXPECT_TRUE(Silent(Samples(heard.begin() + 4800, heard.end())));
    // Silent because the throw ended after its first 6 frames, not because a time scale of 0 stops
    // the mixer.
    EXPECT_TRUE(Silent(paused));
    // The chop fills the entire frame in which it falls due, from the first sample on.
    EXPECT_EQ(CountAt(due, 0.5f), kFrame);
}

TEST_F(AudioSourceTest, DelayedPlayIsCancelledOrReplaced) {
    struct Case {
        const char* name;
        std::function<void(AudioSource&)> after;
        // Each case has its own clip name, because the mixer adds up starts by name over its whole
        // life.
        int expectedStarts;  // of the delayed clip, once its delay has long passed
    };
    const Case cases[] = {
        {"Stop", [](AudioSource& s) { s.Stop(); }, 0},
        {"SetClip", [](AudioSource& s) { s.SetClip(Tone("other", 0.1)); }, 0},
        {"deactivated and back", [](AudioSource& s) {
             // Off and on again within one frame: the pending start has to be cancelled by the
             // switch itself, as no frame runs in between that could notice it.
             s.GetGameObject().SetActive(false);
             s.GetGameObject().SetActive(true);
         }, 0},
        {"disabled and back", [](AudioSource& s) {
             s.SetEnabled(false);
             s.SetEnabled(true);
         }, 0},
        {"Play now", [](AudioSource& s) { s.Play(); }, 1},
        {"delayed again", [](AudioSource& s) { s.PlayDelayed(0.2f); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = std::string("delayed ") + c.name;
        AudioSource& caveman = NewSource(c.name);
        caveman.Clip = Tone(clip, 0.05);
        caveman.PlayDelayed(0.1f);
        // Two of the delay's 6 frames pass before the change, so the start is still pending when
        // the case acts on it.
        Run(2);
        c.after(caveman);
        // Long enough for the slowest case: a new delay of 0.2 s is 12 frames and the clip another
        // 3. A start that was not replaced would show up as a count of 2.
        Run(30);
        EXPECT_EQ(mixer.StartedCount(clip), c.expectedStarts);
        EXPECT_FALSE(caveman.IsPlaying());
    }
}

TEST_F(AudioSourceTest, LoopRepeatsTheOwnClipUntilClearedThenEndsAtTheClipEnd) {
    source.Clip = Tone("loop", 0.075);  // 3600 samples
    source.Loop = true;
    source.Play();
    // 24000 samples over a clip of 3600. All of them being at 0.5 means that no wrap leaves even
    // one silent sample.
    EXPECT_EQ(CountAt(Run(30), 0.5f), 30 * kFrame);  // 6 2/3 rounds, no gap
    EXPECT_TRUE(source.IsPlaying());
    // Going round again is not a new start.
    EXPECT_EQ(mixer.StartedCount("loop"), 1);
    source.Loop = false;
    const Samples tail = Run(3);
    // Six rounds take 21600 of the 24000 samples, so the seventh is 2400 in and has 1200 left when
    // Loop is cleared.
    EXPECT_EQ(CountAt(tail, 0.5f), 1200u);  // the rest of the round under way
    EXPECT_TRUE(Silent(Samples(tail.begin() + 1200, tail.end())));
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, VolumeMuteAndScaleMultiplyWhatIsHeard) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float volume;
        bool mute;
        float oneShotScale;  // < 0: Play the own clip
        // Expected level of the tone, which is 0.5 by itself: volume 0.5 with scale 0.5 gives
        // 0.125. A volume of 2 counts as 1; negative and NaN values count as 0.
        float level;
    };
    const Case cases[] = {
        {1, false, -1, 0.5f},   {0.5f, false, -1, 0.25f}, {0, false, -1, 0},       {2, false, -1, 0.5f},
        {-1, false, -1, 0},     {nan, false, -1, 0},      {1, true, -1, 0},        {0.5f, false, 0.5f, 0.125f},
        {0.5f, true, 1, 0},     {1, false, 0, 0},         {1, false, nan, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        AudioSource& caveman = NewSource("Caveman " + std::to_string(index++));
        caveman.Volume = c.volume;
        caveman.Mute = c.mute;
        caveman.Clip = Tone("tone", 0.5);
        // A NaN scale is not below zero, so that case goes to PlayOneShot as intended.
        if (c.oneShotScale < 0)
            caveman.Play();
        else
            caveman.PlayOneShot(caveman.Clip, c.oneShotScale);
        EXPECT_EQ(CountAt(Run(1), c.level), kFrame);
        // Without this the tone, which lasts 30 frames, would be added to the level of the next
        // case.
        caveman.Stop();
    }

    // Changes while playing take effect from the next frame; a muted clip keeps its time.
    source.Clip = Tone("tone", 0.1);  // 6 frames
    // The runs below add up to 1 + 1 + 3 + 1 = 6 frames, exactly the clip's length. That it has
    // ended at the last check proves that the muted frames used up clip time as well.
    source.Play();
    EXPECT_EQ(CountAt(Run(1), 0.5f), kFrame);
    source.Volume = 0.5f;
    EXPECT_EQ(CountAt(Run(1), 0.25f), kFrame);
    source.Mute = true;
    EXPECT_TRUE(Silent(Run(3)));
    source.Mute = false;
    mixer.SetMasterVolume(0.5f);
    // Clip level, source volume and master volume are 0.5 each, and their product is 0.125.
    EXPECT_EQ(CountAt(Run(1), 0.125f), kFrame);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, EachBusHasItsOwnVolume) {
    // Effects at 0.5 and music at 0.25 in the same mix: each scales only its own voices.
    AudioSource& music = NewSource("Music");
    music.Bus = Engine::AudioBus::Music;
    music.Clip = Tone("loop", 1, 0.2f);
    music.Loop = true;
    source.Clip = Tone("chop", 1, 0.4f);
    struct Case {
        float effects, music, heard;
    };
    // With 0.5 and 0.25 the chop gives 0.2 and the loop 0.05, together 0.25. The last case lies
    // outside the range on both sides and is heard as 1 and 0.
    const Case cases[] = {{1, 1, 0.6f}, {0, 1, 0.2f}, {1, 0, 0.4f}, {0.5f, 0.25f, 0.25f}, {0, 0, 0}, {2, -1, 0.4f}};
    music.Play();
    source.Play();
    // Both voices were started once, before the loop, so every case changes the volume of sounds
    // already playing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        mixer.SetBusVolume(Engine::AudioBus::Effects, c.effects);
        mixer.SetBusVolume(Engine::AudioBus::Music, c.music);
        EXPECT_EQ(CountAt(Run(1), c.heard), kFrame);
    }
    EXPECT_TRUE(music.IsPlaying()) << "a silent bus keeps its voices going";
    EXPECT_EQ(mixer.BusVolume(Engine::AudioBus::Effects), 1.0f) << "clamped";
    EXPECT_EQ(mixer.BusVolume(Engine::AudioBus::Music), 0.0f) << "clamped";
}

TEST_F(AudioSourceTest, LoudMixesAreHeldAtTheCeilingBelowFullScale) {
    // Steady voices of 0.45: one is exact, two reach the limiter's ceiling, more are
    // held there (never wrapped, never clipped flat at full scale).
    const auto voice = Tone("voice", 1.0, 0.45f);
    // Above 0.75 the mix is bent by a tanh curve that joins the straight part at the knee and
    // stays below 1. This is where a signal held at the ceiling comes out.
    const float atCeiling = 0.75f + 0.25f * std::tanh((Engine::kLimiterCeiling - 0.75f) / 0.25f);
    const float expected[] = {0.45f, atCeiling, atCeiling, atCeiling};
    // The counts go up on purpose. The limiter recovers gradually, so a single voice played after
    // a louder step could come out below its exact 0.45.
    for (int voices : {1, 2, 3, 4}) {
        SCOPED_TRACE(voices);
        for (int i = 0; i < voices; ++i) source.PlayOneShot(voice);
        const Samples heard = Run(1);
        // The whole frame is at the expected level, so the gain is already right at the first
        // sample and does not slide into place.
        EXPECT_EQ(CountAt(heard, expected[voices - 1]), kFrame);
        source.Stop();
    }
    // The sum would be 16 * 0.9 = 14.4, far above full scale.
    for (int i = 0; i < 16; ++i) source.PlayOneShot(Tone("loud", 1.0, 0.9f));
    for (float sample : Run(1)) ASSERT_LE(std::abs(sample), Engine::kLimiterCeiling);
    source.Stop();
    Run(60);  // the limiter lets go over its release
    // Below the knee at 0.75 the mix is exact.
    source.PlayOneShot(Tone("half", 1.0, 0.35f));
    source.PlayOneShot(Tone("half", 1.0, 0.35f));
    // Two voices of 0.35 make 0.7, just under the knee. The first sample is enough to show that no
    // gain reduction is left over from the loud burst.
    EXPECT_NEAR(Run(1).front(), 0.7f, 1e-6f);
}

TEST_F(AudioSourceTest, TheOwnClipFadesInWhenItStartsAndOnlyThen) {
    // A scene's music: 0.5 s (30 frames) from silence to its level, then steady; the
    // loop wrapping after 1 s does not fade again, a one-shot beside it never fades.
    source.Clip = Tone("music", 1.0, 0.5f);
    source.Loop = true;
    source.FadeInSeconds = 0.5f;
    source.Play();
    const Samples rising = Run(30);
    EXPECT_EQ(rising.front(), 0.0f);
    // Strictly rising from sample to sample, so the fade may not move in steps, such as one per
    // frame or per buffer.
    for (std::size_t i = 1; i < rising.size(); ++i) ASSERT_GT(rising[i], rising[i - 1]) << "at " << i;
    // Sample 12000 of 24000 is halfway through the fade, so half of the clip's level is heard.
    EXPECT_NEAR(rising[rising.size() / 2], 0.25f, 1e-3f);
    // These frames run from 0.5 s to 1.5 s and so cross the wrap at 1 s. A second fade there would
    // pull samples below 0.5.
    EXPECT_EQ(CountAt(Run(60), 0.5f), 60 * kFrame) << "steady through the wrap of the loop";
    source.PlayOneShot(Tone("shot", 1.0, 0.25f));
    // 0.5 and 0.25 over the whole frame: the one-shot is at full level from its first sample
    // although the source has a fade set.
    EXPECT_EQ(CountAt(Run(1), 0.75f), kFrame);
    source.Stop();

    // Playing again fades again; bad values mean no fade.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float fadeIn;
        bool fades;
    };
    for (const Case& c : {Case{0.5f, true}, Case{0, false}, Case{-1, false}, Case{nan, false}}) {
        SCOPED_TRACE(c.fadeIn);
        source.FadeInSeconds = c.fadeIn;
        source.Play();
        const Samples first = Run(1);
        // Both sides are true or false: without a fade the first frame is entirely at 0.5, with
        // one it is not.
        EXPECT_EQ(CountAt(first, 0.5f) == kFrame, !c.fades);
        source.Stop();
    }
}

TEST_F(AudioSourceTest, GoneOrDisabledSourceStopsEverythingItPlays) {
    struct Case {
        const char* name;
        std::function<void(AudioSource&)> action;
    };
    const Case cases[] = {
        {"object destroyed", [](AudioSource& s) { Engine::Destroy(s.GetGameObject()); }},
        {"source destroyed", [](AudioSource& s) { Engine::Destroy(s); }},
        {"parent deactivated", [](AudioSource& s) { s.GetTransform().Parent()->GetGameObject().SetActive(false); }},
        {"source disabled", [](AudioSource& s) { s.SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& parent = GameObject::Create("Tribe");
        AudioSource& caveman = NewSource(c.name);
        // The "parent deactivated" case reaches this object through Parent(), so the link has to
        // be made before any action runs.
        caveman.GetTransform().SetParent(&parent.GetTransform());
        caveman.Clip = Tone("long", 5.0);
        caveman.Play();
        // One voice of each kind, both lasting 5 s, so neither can end by itself during the few
        // frames of a case.
        caveman.PlayOneShot(Tone("shout", 5.0, 0.1f));
        Run(1);
        ASSERT_EQ(mixer.PlayingVoiceCount(), 2);
        c.action(caveman);
        Run(1);  // destruction happens at the end of this frame
        EXPECT_EQ(mixer.PlayingVoiceCount(), 0);
        EXPECT_TRUE(Silent(Run(2)));
        Engine::Destroy(parent);
        // Lets the destruction of the parent take effect before the next case begins.
        Run(1);
    }
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeTheSourceIsEnabled) {
    // The scene data names its component type as text, so the type has to be registered before
    // anything is built.
    Engine::RegisterAudioTypes(Engine::TypeRegistry::Instance());
    const auto description = Engine::Json::parse(R"([
        { "name": "Fire", "components": [ { "type": "AudioSource", "Clip": "synth:click", "PlayOnAwake": true } ] },
        { "name": "Drum", "components": [ { "type": "AudioSource", "Clip": "synth:chop" } ] }
    ])");
    Engine::LoadContext context("scenes/Camp.json");
    Engine::Detail::RuntimeHooks::BeginBatch(runtime);
    std::vector<GameObject*> roots;
    for (const auto& object : description) roots.push_back(Engine::BuildObject(object, scene, nullptr, context));
    Engine::Detail::RuntimeHooks::EndBatch(runtime, roots);
    ASSERT_EQ(context.ErrorCount(), 0);
    // Already started by the end of the batch, before any frame has run.
    EXPECT_EQ(mixer.StartedCount("click"), 1);
    EXPECT_EQ(mixer.StartedCount("chop"), 0);
    roots[0]->SetActive(false);
    roots[0]->SetActive(true);
    // Switching the object off and on counts as being enabled again, so the clip starts a second
    // time.
    EXPECT_EQ(mixer.StartedCount("click"), 2);
}

TEST_F(AudioSourceTest, PlayingWhatCannotPlayWarnsAndPlaysNothing) {
    Engine::LogCapture capture;
    source.Play();  // no clip: nothing, quietly
    EXPECT_FALSE(source.IsPlaying());
    // Play without a clip is a normal state for a source and logs nothing, unlike PlayOneShot with
    // a null clip below.
    EXPECT_TRUE(capture.Entries().empty());

    source.PlayOneShot(nullptr);
    EXPECT_EQ(capture.Count("AudioSource.PlayOneShot on 'Caveman' was given no clip"), 1);
    source.Clip = Tone("tone", 1.0);
    source.GetGameObject().SetActive(false);
    source.Play();
    source.PlayDelayed(0.1f);
    source.PlayOneShot(source.Clip);
    // One warning for each of the three calls; a repeat is not suppressed.
    EXPECT_EQ(capture.Count("on 'Caveman': the source is disabled or its object inactive"), 3);
    // Longer than the refused delay of 0.1 s, which is 6 frames, so a start that was only waiting
    // would have happened by now.
    Run(10);
    EXPECT_EQ(mixer.StartedCount(), 0);
}

TEST(AudioMixer, ResamplingKeepsEachClipsDurationAtAnyMixRate) {
    struct Case {
        int clipRate, mixRate;
        float pitch;
        std::size_t clipFrames;
    };
    const Case cases[] = {
        {22050, 44100, 1, 2205}, {22050, 48000, 1, 2205}, {44100, 48000, 1, 4410}, {48000, 44100, 1, 4800},
        {8000, 48000, 1, 800},   {192000, 8000, 1, 19200}, {48000, 48000, 2, 4800}, {22050, 44100, 0.5f, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clipRate) + " -> " + std::to_string(c.mixRate) + " at pitch " +
                     std::to_string(c.pitch));
        Engine::Runtime runtime;
        runtime.CreateScene("Test");
        // Has to come before anything plays or asks for the current mixer, as a Runtime keeps the
        // first mixer it gets.
        AudioMixer& mixer = AudioMixer::Create({.SampleRate = c.mixRate});
        ASSERT_EQ(mixer.SampleRate(), c.mixRate);
        AudioSource& source = GameObject::Create("Caveman").AddComponent<AudioSource>();
        source.Pitch = c.pitch;
        // All samples are equal, so interpolating between them changes nothing and counting
        // samples at 0.5 measures the duration alone.
        source.Clip = AudioClip::FromSamples("tone", Samples(c.clipFrames, 0.5f), c.clipRate);
        source.Play();
        // For example 2205 frames from 22050 to 48000 Hz give 4800 samples, and 1000 frames from
        // 22050 to 44100 Hz at half pitch give 4000.
        const double expected = static_cast<double>(c.clipFrames) * c.mixRate / c.clipRate / c.pitch;
        // The spare 100 samples leave room to see the sound end and silence follow.
        Samples out(static_cast<std::size_t>(expected) + 100);
        ASSERT_TRUE(mixer.RenderTo(out));
        const std::size_t heard = CountAt(out, 0.5f);
        EXPECT_NEAR(static_cast<double>(heard), expected, 1.0);
        EXPECT_TRUE(Silent(Samples(out.begin() + static_cast<std::ptrdiff_t>(heard), out.end())));
        EXPECT_FALSE(source.IsPlaying());
    }
}

TEST(AudioMixer, ResamplingInterpolatesBetweenSamples) {
    Engine::Runtime runtime;
    runtime.CreateScene("Test");
    AudioMixer& mixer = AudioMixer::Current();
    AudioSource& source = GameObject::Create("Caveman").AddComponent<AudioSource>();
    // At half the default mix rate each output sample moves on by half a clip sample. The odd ones
    // therefore fall between two values, and the last value is held once more because nothing
    // follows it.
    source.Clip = AudioClip::FromSamples("ramp", {0.0f, 0.2f, 0.4f}, 24000);
    source.Play();
    Samples out(8);
    mixer.RenderTo(out);
    const Samples expected{0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.4f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
}

TEST(AudioMixer, VoicesBeyondTheLimitReplaceTheOldestOneShotOrAreDropped) {
    Engine::Runtime runtime;
    runtime.CreateScene("Test");
    AudioMixer& mixer = AudioMixer::Create({.MaxVoices = 2});
    AudioSource& source = GameObject::Create("Caveman").AddComponent<AudioSource>();
    source.PlayOneShot(Tone("a", 1.0, 0.1f));
    source.PlayOneShot(Tone("b", 1.0, 0.2f));
    source.PlayOneShot(Tone("c", 1.0, 0.3f));
    EXPECT_EQ(mixer.PlayingVoiceCount(), 2);
    // Counts every voice that was started, including the one replaced since.
    EXPECT_EQ(mixer.StartedCount(), 3);
    Samples out(10);
    mixer.RenderTo(out);
    // 0.2 + 0.3. Had b been replaced in place of a, this would be 0.4.
    EXPECT_NEAR(out[0], 0.5f, 1e-6f);  // b and c; a made room
    source.Stop();

    Engine::LogCapture capture;
    AudioSource& wind = GameObject::Create("Wind").AddComponent<AudioSource>();
    // Two looping voices fill both places. They are not given up for a one-shot, so d and e find
    // no room.
    for (AudioSource* looping : {&source, &wind}) {
        looping->Clip = Tone("wind", 1.0);
        looping->Loop = true;
        looping->Play();
    }
    source.PlayOneShot(Tone("d", 1.0));
    source.PlayOneShot(Tone("e", 1.0));
    EXPECT_EQ(mixer.DroppedCount(), 2);
    EXPECT_EQ(mixer.StartedCount("d"), 0);
    EXPECT_EQ(capture.Count("voices are looping; 'd' was not played"), 1);
    // Two sounds were dropped but only one warning was logged, so a crowded scene does not flood
    // the log.
    EXPECT_EQ(capture.Lines(Engine::LogLevel::Warning).size(), 1u);
}

TEST(AudioMixer, HeadlessRunsOpenNoDeviceAndSayNothing) {
    // Declared before the Runtime so that messages from its start are caught as well.
    Engine::LogCapture capture;
    Engine::Runtime runtime;
    runtime.CreateScene("Test");
    AudioMixer& mixer = AudioMixer::Current();
    AudioSource& source = GameObject::Create("Caveman").AddComponent<AudioSource>();
    source.Clip = Tone("tone", 0.1);
    source.Play();
    runtime.RunFrames(10);
    EXPECT_FALSE(mixer.HasDevice());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_FALSE(source.IsPlaying());  // it ended on time all the same
    EXPECT_TRUE(capture.Entries().empty());
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The last argument replaces a value that is already set. Only the pointer to the name is
    // kept, so the text must outlive this object; the tests pass literals.
    ScopedEnv(const char* name, const char* value) : _name(name) { ::setenv(name, value, 1); }
    ~ScopedEnv() { ::unsetenv(_name); }
    // A copy would unset the variable when it goes, while the original is still in scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
};

TEST(AudioMixer, WindowedRunPlaysThroughTheDeviceAndClosesItAtQuit) {
    // Must be set before the Runtime is made, so that SDL finds the variable when audio is opened.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Engine::Runtime runtime(Engine::RuntimeSettings{.Headless = false});
    runtime.CreateScene("Test");
    AudioMixer& mixer = AudioMixer::Current();
    if (!mixer.HasDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    EXPECT_GE(mixer.SampleRate(), AudioClip::kMinSampleRate);
    EXPECT_LE(mixer.SampleRate(), AudioClip::kMaxSampleRate);
    AudioSource& source = GameObject::Create("Caveman").AddComponent<AudioSource>();
    source.Clip = Tone("tone", 30.0);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // Filled with ones, so the silence found below shows that a refused RenderTo still clears the
    // buffer.
    Samples out(16, 1.0f);
    EXPECT_FALSE(mixer.RenderTo(out));  // the device owns the voices
    EXPECT_TRUE(Silent(out));
    runtime.RunFrames(3);
    EXPECT_EQ(mixer.StartedCount("tone"), 1);
    runtime.Quit();
    // The mixer goes at Quit, not when the Runtime object ends, so the reference above must not be
    // used from here on.
    EXPECT_EQ(AudioMixer::CurrentOrNull(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(AudioMixer, WindowedRunWithoutADeviceSaysSoOnceAndPlaysSilently) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Engine::LogCapture capture;
    Engine::Runtime runtime(Engine::RuntimeSettings{.Headless = false});
    runtime.CreateScene("Test");
    AudioMixer& mixer = AudioMixer::Current();
    EXPECT_FALSE(mixer.HasDevice());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    AudioSource& source = GameObject::Create("Caveman").AddComponent<AudioSource>();
    source.Clip = Tone("tone", 0.1);
    source.Play();
    runtime.RunFrames(6);
    // The clip still ends without a device, because the frames move the voices on. Game code
    // waiting on IsPlaying does not hang.
    EXPECT_FALSE(source.IsPlaying());
    // Together with the next check: the message about the missing output is the only one, even
    // though a sound was played.
    EXPECT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Count("audio: no sound output"), 1);
}

TEST(AudioMixer, EachRuntimeStartsAFreshMixer) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Engine::Runtime runtime;
        runtime.CreateScene("Test");
        // No mixer exists until something needs one. In the second round this also shows that the
        // first one went away with its Runtime.
        EXPECT_EQ(AudioMixer::CurrentOrNull(), nullptr);
        AudioSource& source = GameObject::Create("Caveman").AddComponent<AudioSource>();
        source.Clip = Tone("tone", 0.1);
        source.Play();
        AudioMixer& mixer = AudioMixer::Current();
        // A mixer carried over from the first round would count 2 here.
        EXPECT_EQ(mixer.StartedCount(), 1);
        runtime.RunFrames(6);  // this Runtime's frames drive the mixer
        EXPECT_FALSE(source.IsPlaying());
    }
}

TEST(AudioMixer, CreateChecksItsSettingsAndIsRefusedOnceMade) {
    Engine::LogCapture capture;
    Engine::Runtime runtime;
    runtime.CreateScene("Test");
    // Three settings out of range: each one is replaced by its default and brings its own warning,
    // so the mixer is usable all the same.
    AudioMixer& mixer = AudioMixer::Create({.SampleRate = 100, .BufferFrames = 1, .MaxVoices = 0});
    EXPECT_EQ(mixer.SampleRate(), 48000);
    EXPECT_EQ(mixer.MaxVoices(), 32);
    EXPECT_EQ(capture.Lines(Engine::LogLevel::Warning).size(), 3u);
    // Compares addresses: a second Create returns the mixer already made and leaves its settings
    // alone.
    EXPECT_EQ(&AudioMixer::Create({}), &mixer);
    EXPECT_EQ(capture.Count("this Runtime already has a mixer"), 1);
}

}  // namespace
