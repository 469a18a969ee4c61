// Clips: the named generators give audible, bounded, repeatable sounds close to the
// shipped files; clips made in code are checked; references load once, from the
// asset root, and clip fields in scene data load or report what is wrong.
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/SynthSounds.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/detail/RuntimeHooks.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/LoadContext.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/TypeRegistry.h"

namespace {

using Engine::AudioClip;

// Squares are summed in double, since a float total over thousands of small terms would lose
// precision. The span must not be empty: 0 divided by 0 gives NaN, which fails the greater-than
// checks below.
double Rms(std::span<const float> samples) {
    double sum = 0;
    for (float sample : samples) sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(SynthSounds, EveryGeneratorIsAudibleBoundedShortAndRepeatable) {
    // The exact count makes a newly added generator fail here until this test is brought up to
    // date. The same thirteen names are spelled out in the 'synth:roar' message further down.
    ASSERT_EQ(Engine::SynthSoundNames().size(), 13u);
    for (std::string_view name : Engine::SynthSoundNames()) {
        SCOPED_TRACE(std::string(name));
        const auto clip = Engine::SynthesizeSound(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Name(), name);
        EXPECT_EQ(clip->SampleRate(), Engine::kSynthSampleRate);
        EXPECT_GT(clip->Length(), 0.01);
        EXPECT_LT(clip->Length(), 1.5);  // the mission fanfare is the longest
        EXPECT_NEAR(clip->Peak(), 0.8f, 1e-4f);  // every effect at one loudness, with headroom
        // Peak alone would not tell these apart: one sample of 0.8 among 1000 silent ones also
        // peaks at 0.8, but its RMS is only about 0.025.
        EXPECT_GT(Rms(clip->Samples()), 0.05);   // a sound, not a lone click
        for (float sample : clip->Samples()) ASSERT_TRUE(std::isfinite(sample));
        const auto again = Engine::SynthesizeSound(name);
        // Bit-for-bit equality, so a generator may not draw on anything that changes between two
        // calls. Passing both end iterators makes a difference in length count as a mismatch too.
        EXPECT_TRUE(std::equal(clip->Samples().begin(), clip->Samples().end(), again->Samples().begin(),
                               again->Samples().end()));
    }
    // An unknown name gives a null clip and no exception, so callers have to check the result.
    EXPECT_EQ(Engine::SynthesizeSound("roar"), nullptr);
}

TEST(SynthSounds, GeneratorsMatchTheShippedFiles) {
    // The files are written by assets/audio/make_sounds.py from the same recipes.
    for (const char* name :
         {"chop", "throw", "grunt", "death", "cry", "howl", "pickup", "tap", "dialog", "levelup", "win", "buy"}) {
        SCOPED_TRACE(name);
        std::string error;
        const auto file = AudioClip::Load(std::string("audio/") + name + ".wav", error);
        ASSERT_TRUE(file) << error;
        const auto made = Engine::SynthesizeSound(name);
        // Has to be an assertion that stops the test: the loop below indexes both clips with one
        // counter that runs to the generated clip's length.
        ASSERT_EQ(file->FrameCount(), made->FrameCount());
        // Only the largest difference is kept, so a mismatch is reported as one number and not
        // once per sample.
        float worst = 0;
        for (std::size_t i = 0; i < made->FrameCount(); ++i)
            worst = std::max(worst, std::abs(file->Samples()[i] - made->Samples()[i]));
        EXPECT_LT(worst, 0.01f);
    }
}

TEST(SynthSounds, MusicLoopsAreShortSmallAndAudible) {
    // Written by assets/audio/make_sounds.py only; a scene loops them on the music bus.
    for (const char* name : {"music_camp", "music_mission"}) {
        SCOPED_TRACE(name);
        std::string error;
        const auto loop = AudioClip::Load(std::string("audio/") + name + ".wav", error);
        ASSERT_TRUE(loop) << error;
        EXPECT_EQ(loop->SampleRate(), Engine::kSynthSampleRate);
        EXPECT_GT(loop->Length(), 5.0);
        EXPECT_LT(loop->Length(), 15.0);
        // Size is counted as two bytes per frame, so the limit of 1048576 bytes allows just under
        // 524288 frames.
        EXPECT_LT(loop->FrameCount() * sizeof(std::int16_t), std::size_t{1} << 20) << "kept under a megabyte";
        EXPECT_NEAR(loop->Peak(), 0.8f, 1e-3f);
        EXPECT_GT(Rms(loop->Samples()), 0.05);
        // No stretch of silence: every second of the loop has something playing.
        const auto second = static_cast<std::size_t>(loop->SampleRate());
        // Walks whole seconds only. The condition leaves out a shorter tail, so a loop of 5.5 s is
        // checked in five windows, and at / second gives the window's start in seconds.
        for (std::size_t at = 0; at + second <= loop->FrameCount(); at += second)
            EXPECT_GT(Rms(loop->Samples().subspan(at, second)), 0.02) << "at " << at / second << " s";
    }
}

TEST(AudioClip, MadeInCodeWithCheckedRateLengthAndValues) {
    // The generator is given the time in seconds, not an index. 0.01 s at 8000 Hz makes 80
    // samples; number 10 is 10 / 8000 * 300 = 0.375, and number 79 would be 2.9625 before
    // clamping.
    const auto wave = AudioClip::Synthesize("ramp", 0.01, 8000, [](double t) { return static_cast<float>(t * 300); });
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->FrameCount(), 80u);
    EXPECT_EQ(wave->Samples()[10], static_cast<float>(10.0 / 8000 * 300));
    EXPECT_EQ(wave->Samples()[79], 1.0f);  // clamped
    // A clip made in code has no reference. Loaded clips carry the path or synth name they came
    // from, which is what scene data is written back with.
    EXPECT_TRUE(wave->Reference().empty());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN becomes 0 in its own place, so the samples around it keep their positions and the clip
    // its length.
    const auto cleaned = AudioClip::FromSamples("bad", {0.25f, nan, -0.5f}, 44100);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(std::vector<float>(cleaned->Samples().begin(), cleaned->Samples().end()),
              (std::vector<float>{0.25f, 0.0f, -0.5f}));

    const auto one = [](double) { return 1.0f; };
    // The two rates lie one step outside the accepted range of 8000 to 192000 Hz. The sample
    // itself is valid, so the rate is the only reason to refuse.
    EXPECT_EQ(AudioClip::FromSamples("x", {0.1f}, 7999), nullptr);
    EXPECT_EQ(AudioClip::FromSamples("x", {0.1f}, 192001), nullptr);
    EXPECT_EQ(AudioClip::Synthesize("x", 0, 22050, one), nullptr);
    // NaN needs its own case beside zero, because every ordered comparison with NaN is false and a
    // plain "too short" or "too long" test would let it through.
    EXPECT_EQ(AudioClip::Synthesize("x", std::nan(""), 22050, one), nullptr);
    EXPECT_EQ(AudioClip::Synthesize("x", 1e9, 22050, one), nullptr);  // would not fit kMaxFrames
}

// A temporary asset root holding one good and one bad sound.
class ClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the path, so differently named tests of this fixture
        // can run in separate processes without touching each other's files.
        root = std::filesystem::temp_directory_path() /
               ("ombrask-clips-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(root / "audio");
        // Stored under another name so that a clip called "knock" proves the name comes from the
        // path. Overwriting lets the test start even if an interrupted run left its directory
        // behind; copy_file would otherwise throw.
        std::filesystem::copy_file(std::filesystem::path(OMBRASK_DEFAULT_ASSETS_DIR) / "audio" / "chop.wav",
                                   root / "audio" / "knock.wav", std::filesystem::copy_options::overwrite_existing);
        // The RIFF and WAVE tags are in place but no fmt chunk follows, so loading gets past the
        // header and fails on the chunk. The temporary stream closes at the end of the statement,
        // so the bytes are written before any test reads them.
        std::ofstream(root / "audio" / "broken.wav") << "RIFF....WAVEjunk";
        Engine::AssetDatabase::Instance().SetRoot(root);
        AudioClip::ClearLoaded();
        Engine::RegisterAudioTypes(Engine::TypeRegistry::Instance());
    }
    void TearDown() override {
        // The asset database is shared by the whole process, so the default root must be back
        // before another test loads a shipped file by its relative path.
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        AudioClip::ClearLoaded();
        std::filesystem::remove_all(root);
    }

    // Set in SetUp and deleted with everything in it by TearDown, so nothing else may be kept
    // there.
    std::filesystem::path root;
};

TEST_F(ClipFiles, ReferencesLoadOnceFromTheAssetRoot) {
    std::string error;
    const auto first = AudioClip::Load("audio/knock.wav", error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->Name(), "knock");
    EXPECT_EQ(first->Reference(), "audio/knock.wav");
    // Compares pointers: the second load has to return the very same clip, not an equal copy.
    EXPECT_EQ(AudioClip::Load("audio/knock.wav", error), first);
    const auto made = AudioClip::Load("synth:pickup", error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(made->Reference(), "synth:pickup");
    EXPECT_EQ(AudioClip::Load("synth:pickup", error), made);

    // Another root is another set of files, even under the same path.
    Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
    // The clip loaded under the old root is still held by first, so a null result here shows that
    // the path alone is not enough to get it back.
    EXPECT_EQ(AudioClip::Load("audio/knock.wav", error), nullptr);
    EXPECT_NE(error.find("audio/knock.wav: cannot open"), std::string::npos) << error;
}

TEST_F(ClipFiles, BadReferencesSayWhatIsWrong) {
    struct Case {
        const char* reference;
        // Only a part of the message, looked up with find, so a case can leave out wording it does
        // not care about.
        const char* reason;
    };
    const Case cases[] = {
        {"audio/absent.wav", "audio/absent.wav: cannot open"},
        {"audio/broken.wav", "audio/broken.wav: no fmt chunk"},
        {"../outside.wav", "'../outside.wav' is not a path inside assets/"},
        {"/etc/passwd.wav", "is not a path inside assets/"},
        {"audio/knock.mp3", "is not a .wav file"},
        {"", "an empty sound path"},
        {"synth:roar", "no sound generator called 'roar'; known are: chop throw grunt death cry howl pickup click tap dialog levelup win buy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        // A fresh string for each case, so text left by an earlier failure cannot satisfy a later
        // one.
        std::string error;
        EXPECT_EQ(AudioClip::Load(c.reference, error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(ClipFiles, SourcesInSceneDataTakeTheirClipsByReference) {
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    const auto description = Engine::Json::parse(R"([
        { "name": "Caveman", "components": [ { "type": "AudioSource", "Clip": "audio/knock.wav", "Volume": 0.5,
                                              "Pitch": 1.5, "Loop": true, "Mute": true } ] },
        { "name": "Bird", "components": [ { "type": "AudioSource", "Clip": "synth:click" } ] },
        { "name": "Quiet", "components": [ { "type": "AudioSource", "Clip": null } ] },
        { "name": "Lost", "components": [ { "type": "AudioSource", "Clip": "audio/absent.wav" } ] },
        { "name": "Odd", "components": [ { "type": "AudioSource", "Clip": 3 } ] }
    ])");
    // Must exist before the objects are built, because the errors checked below are logged while
    // the scene data is loading.
    Engine::LogCapture capture;
    Engine::LoadContext context("scenes/Sounds.json");
    Engine::Detail::RuntimeHooks::BeginBatch(runtime);
    // Filled in the order of the description, and the checks below rely on it: 0 is Caveman, 1
    // Bird, 2 Quiet, 3 Lost and 4 Odd.
    std::vector<Engine::GameObject*> roots;
    for (const auto& object : description) roots.push_back(Engine::BuildObject(object, scene, nullptr, context));
    Engine::Detail::RuntimeHooks::EndBatch(runtime, roots);

    const auto& caveman = *roots[0]->GetComponent<Engine::AudioSource>();
    ASSERT_TRUE(caveman.Clip);
    EXPECT_EQ(caveman.Clip->Name(), "knock");
    EXPECT_EQ(caveman.Volume, 0.5f);
    EXPECT_EQ(caveman.Pitch, 1.5f);
    EXPECT_TRUE(caveman.Loop);
    EXPECT_TRUE(caveman.Mute);
    ASSERT_TRUE(roots[1]->GetComponent<Engine::AudioSource>()->Clip);
    EXPECT_EQ(roots[1]->GetComponent<Engine::AudioSource>()->Clip->Name(), "click");
    EXPECT_FALSE(roots[2]->GetComponent<Engine::AudioSource>()->Clip);
    // A clip that fails to load costs only that field: the component is still there, with an empty
    // Clip.
    EXPECT_FALSE(roots[3]->GetComponent<Engine::AudioSource>()->Clip);

    const std::vector<std::string> expected = {
        "assets/scenes/Sounds.json: object 'Lost', field 'AudioSource.Clip': cannot load sound: audio/absent.wav: "
        "cannot open (No such file or directory)",
        "assets/scenes/Sounds.json: object 'Odd', field 'AudioSource.Clip': expected a sound (\"audio/<file>.wav\" "
        "or \"synth:<name>\"), found a whole number",
    };
    // The whole list is compared, so this also shows that the null clip of 'Quiet' is no error and
    // that problems are reported in the order of the objects.
    EXPECT_EQ(capture.Lines(Engine::LogLevel::Error), expected);

    // Written back as the references they were loaded by.
    const Engine::TypeInfo& type = Engine::Reflect<Engine::AudioSource>();
    // Quiet's empty clip is expected back as a JSON null, the same value it was loaded from.
    for (const auto& [index, written] : {std::pair{0, Engine::Json("audio/knock.wav")},
                                         std::pair{1, Engine::Json("synth:click")}, std::pair{2, Engine::Json()}}) {
        Engine::Json out = Engine::Json::object();
        Engine::WriteFields(type, roots[static_cast<std::size_t>(index)]->GetComponent<Engine::AudioSource>(), out);
        EXPECT_EQ(out["Clip"], written);
    }
}

}  // namespace
