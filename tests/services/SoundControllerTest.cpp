// The sound and haptics controller: the vibration, sound and music switches in the
// preferences across scenes and restarts (the latter two on the mixer's buses), the play operations rumbling the kinds ConfigTaptic names
// only while vibration is on, its registry entry, and the device haptics doing
// nothing headless or without a rumble-capable controller; the scene-wide effects
// playing through the controller's own source.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthSounds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/ToolBox.h"
#include "services/SoundController.h"
#include "state/ConfigSounds.h"
#include "state/ConfigTaptic.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::HapticKind;
using Engine::Haptics;
using Engine::PlayerPrefs;
using Engine::RumblePattern;
using Template::Configs::ConfigTaptic;
using Template::Configs::TapticTypes;
using Template::Controllers::SoundController;
using Velkor::Common::ToolBox;

// A recording haptic device takes the place of the system's, so a play operation can be judged by
// the patterns that reach it; the switches are judged by the controller's fields, the stored
// preferences and the mixer's bus volumes. SoundController reads its switches when it is created,
// so the tests change or reload the preferences, move to another scene and create a new
// controller. The registry, the haptic device and the mixer belong to the process and outlast a
// controller. The fixture therefore clears the registry between scenes and detaches its device at
// the end, and tests that use the mixer set or measure its state themselves.
class FakeHapticDevice final : public Engine::IHapticDevice {
public:
    bool Connected = true;
    std::vector<RumblePattern> Rumbles;
    bool CanRumble() override { return Connected; }
    bool Rumble(const RumblePattern& pattern) override {
        Rumbles.push_back(pattern);
        return true;
    }
};

class SoundControllerTest : public ::testing::Test {
protected:
    SoundControllerTest() {
        PlayerPrefs::Reload();
        runtime.CreateScene("CampScene");
        ToolBox::Clear();
        Haptics::SetDevice(&device);
        // Three different kinds, so an operation that reads another one's setting rumbles a
        // pattern the tests can tell apart.
        taptic = std::make_shared<ConfigTaptic>();
        taptic->Collision = TapticTypes::Hard;
        taptic->CollectMoney = TapticTypes::Success;
        taptic->Ui = TapticTypes::Light;
    }
    ~SoundControllerTest() override {
        // Haptics was given the address of a member, so it has to let go before that member is
        // destroyed.
        Haptics::SetDevice(nullptr);
        ToolBox::Clear();
        PlayerPrefs::Reload();
    }
    // Passing false leaves ConfigTaptic unset, for the test of a controller without its
    // configuration.
    SoundController& Create(bool withConfig = true) {
        Engine::GameObject& object = Engine::GameObject::Create("SoundController");
        // The object stays inactive while the component is added, so the config is in place before
        // activation starts the controller.
        object.SetActive(false);
        SoundController& controller = object.AddComponent<SoundController>();
        if (withConfig) controller.ConfigTaptic = taptic;
        object.SetActive(true);
        return controller;
    }
    /// Ends the scene (the bootstrap would empty the registry) and starts the next.
    void NextScene(const std::string& name) {
        // The scene goes first, so that the old controller leaves while the registry still has its
        // entry; the clearing then removes what else was registered.
        runtime.CreateScene(name);
        ToolBox::Clear();
    }

    OmbraskTests::TempDataDir dir;
    Engine::Runtime runtime;
    FakeHapticDevice device;
    std::shared_ptr<ConfigTaptic> taptic;
};

TEST_F(SoundControllerTest, VibrationIsOnExactlyWhenThePreferenceIsOneOrAbsent) {
    struct Case {
        const char* name;
        int stored;  // -1: nothing stored
        bool vibro;
    };
    // Exactly 1 means on, so 2 counts as off. An absent key also means on, which is why the first
    // row stores nothing instead of a 0.
    const std::vector<Case> cases{{"first run", -1, true}, {"on", 1, true}, {"off", 0, false}, {"another number", 2, false}};
    for (const Case& c : cases) {
        // Without this the value of the previous row would remain, and a row that stores nothing
        // would not test the absent key.
        PlayerPrefs::DeleteAll();
        if (c.stored >= 0) PlayerPrefs::SetInt(SoundController::vibroPref, c.stored);
        NextScene(c.name);
        EXPECT_EQ(Create().Vibro, c.vibro) << c.name;
    }
}

TEST_F(SoundControllerTest, TheSwitchSurvivesANewSceneAndARestartOfTheApp) {
    Create().SetVibro(false);
    NextScene("HuntingScene");
    EXPECT_FALSE(Create().Vibro) << "a new scene";
    // Reloading discards what was not yet written, so the switch survives here because SetVibro
    // saves it itself.
    PlayerPrefs::Reload();  // the app closed without anyone saving the store
    NextScene("CampScene");
    SoundController& controller = Create();
    EXPECT_FALSE(controller.Vibro) << "a new run";
    controller.SetVibro(true);
    PlayerPrefs::Reload();
    NextScene("CampScene");
    EXPECT_TRUE(Create().Vibro);
}

TEST_F(SoundControllerTest, SoundAndMusicSwitchesSetTheirBusAndSurviveARestart) {
    struct Case {
        const char* name;
        void (SoundController::*set)(bool);
        bool SoundController::*field;
        const std::string& key;
        Engine::AudioBus bus, other;
    };
    // Member pointers let both switches share one body. Each row also names the opposite bus, to
    // catch a setter that changes the wrong one.
    const std::vector<Case> cases{
        {"sound", &SoundController::SetSound, &SoundController::Sound, SoundController::soundPref,
         Engine::AudioBus::Effects, Engine::AudioBus::Music},
        {"music", &SoundController::SetMusic, &SoundController::Music, SoundController::musicPref,
         Engine::AudioBus::Music, Engine::AudioBus::Effects},
    };
    auto& mixer = Engine::AudioMixer::Current();
    for (const Case& c : cases) {
        PlayerPrefs::DeleteAll();
        NextScene(c.name);
        SoundController& first = Create();
        EXPECT_TRUE(first.*c.field) << c.name << ": on at the first run";
        EXPECT_EQ(mixer.BusVolume(c.bus), 1.0f) << c.name;
        (first.*c.set)(false);
        EXPECT_FALSE(first.*c.field) << c.name;
        EXPECT_EQ(mixer.BusVolume(c.bus), 0.0f) << c.name;
        EXPECT_EQ(mixer.BusVolume(c.other), 1.0f) << c.name << ": the other bus is untouched";
        // The fallback of 7 is neither on nor off, so a key that was never written fails the
        // check.
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, 7), 0) << c.name;

        // The mixer lives on within the test process. Left at 0 by the first controller, the bus
        // would pass the check after the restart even if creation applied nothing.
        mixer.SetBusVolume(c.bus, 1);  // as a fresh process's mixer would start
        PlayerPrefs::Reload();         // the app closed without anyone saving the store
        NextScene("CampScene");
        SoundController& again = Create();
        EXPECT_FALSE(again.*c.field) << c.name << ": kept across a restart";
        EXPECT_EQ(mixer.BusVolume(c.bus), 0.0f) << c.name << ": and applied at creation";
        (again.*c.set)(true);
        // Switching on again also leaves this bus at full volume before the next row uses it as
        // the other bus.
        EXPECT_EQ(mixer.BusVolume(c.bus), 1.0f) << c.name;
    }
}

TEST_F(SoundControllerTest, ThePlayOperationsRumbleTheirConfiguredKindOnlyWhileVibrationIsOn) {
    struct Case {
        const char* name;
        void (SoundController::*play)();
        HapticKind kind;
    };
    // The expected kinds are those the fixture put into ConfigTaptic for Collision, CollectMoney
    // and Ui.
    const std::vector<Case> cases{
        {"collision", &SoundController::PlayCollision, HapticKind::Hard},
        {"money", &SoundController::PlayAddMoney, HapticKind::Success},
        {"interface", &SoundController::PlayUi, HapticKind::Light},
    };
    SoundController& controller = Create();
    for (const Case& c : cases) {
        device.Rumbles.clear();
        // Needed on each pass, because the previous row ends with vibration off.
        controller.SetVibro(true);
        (controller.*c.play)();
        ASSERT_EQ(device.Rumbles.size(), 1u) << c.name;
        EXPECT_EQ(device.Rumbles[0], Haptics::PatternFor(c.kind)) << c.name;
        controller.SetVibro(false);
        (controller.*c.play)();
        // The list was not cleared since the first play, so a size still at 1 means the second
        // play added nothing.
        EXPECT_EQ(device.Rumbles.size(), 1u) << "vibration off: " << c.name;
    }
    controller.SetVibro(true);
    device.Rumbles.clear();
    // PlayTaptic takes its kind from the caller; Warning is assigned to none of the three
    // operations, so it cannot have come from the config.
    controller.PlayTaptic(TapticTypes::Warning);
    ASSERT_EQ(device.Rumbles.size(), 1u);
    EXPECT_EQ(device.Rumbles[0], Haptics::PatternFor(HapticKind::Warning));
}

TEST_F(SoundControllerTest, EveryKindHasARumbleOfItsOwn) {
    const std::vector<HapticKind> kinds{HapticKind::Light,   HapticKind::Medium,  HapticKind::Hard,
                                        HapticKind::Success, HapticKind::Warning, HapticKind::Error};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_GT(Haptics::PatternFor(kinds[i]).Milliseconds, 0u);
        // Comparing with the earlier kinds covers each pair once, 15 pairs for six kinds. If two
        // patterns were equal, the play tests could not tell their kinds apart.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(Haptics::PatternFor(kinds[i]), Haptics::PatternFor(kinds[j]));
    }
}

TEST_F(SoundControllerTest, WithoutItsConfigTapticAPlayOperationIsAnErrorAndPlaysNothing) {
    SoundController& controller = Create(false);
    // Opened after the creation, so the count covers the two play calls alone. Each call reports
    // its own error.
    Engine::LogCapture log;
    controller.PlayCollision();
    controller.PlayUi();
    EXPECT_EQ(log.Lines(Engine::LogLevel::Error).size(), 2u);
    // No preference is stored, so vibration is on, and the missing config is what keeps the device
    // still.
    EXPECT_TRUE(device.Rumbles.empty());
}

TEST_F(SoundControllerTest, TheControllerIsInTheRegistryWhileItLives) {
    SoundController& controller = Create();
    // The same address: the registry hands out this very component.
    EXPECT_EQ(ToolBox::Get<SoundController>(), &controller);
    Engine::Destroy(controller.GetGameObject());
    // The destruction takes effect during a frame, and the controller's registry entry goes with
    // it.
    runtime.Frame();
    EXPECT_FALSE(ToolBox::Has<SoundController>());
}

TEST_F(SoundControllerTest, WithoutARumbleCapableDeviceNothingPlays) {
    // Vibration is on and the config is present, so the device's refusal is the one thing that
    // stops the rumble.
    device.Connected = false;
    SoundController& controller = Create();
    controller.PlayCollision();
    EXPECT_TRUE(device.Rumbles.empty());

    Haptics::SetDevice(nullptr);  // the system's: headless, so no game controller is even looked for
    EXPECT_FALSE(Haptics::IsAvailable());
    EXPECT_FALSE(Haptics::Play(HapticKind::Hard));
    controller.PlayAddMoney();
    // SDL_WasInit returns the requested subsystems that are running, so 0 shows that neither the
    // query nor the plays started the game controller part.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

TEST_F(SoundControllerTest, AnEffectPlaysThroughTheControllersSourceOnlyWhenEverythingIsThere) {
    using Template::Configs::ConfigSounds;
    auto sounds = std::make_shared<ConfigSounds>();
    // The clip's name is also the key under which the mixer counts started sounds below.
    sounds->Win = Engine::SynthesizeSound("win");
    struct Case {
        const char* name;
        bool controller, source, config, clip;
        int started, warnings;
    };
    // A row takes away one part at a time. A missing controller, config or clip is passed over
    // silently; a controller without an AudioSource gives a warning. None of them is an error.
    const Case cases[] = {
        {"all there", true, true, true, true, 1, 0},
        {"no controller in the scene", false, true, true, true, 0, 0},
        {"no ConfigSounds registered", true, true, false, true, 0, 0},
        {"the clip is not set", true, true, true, false, 0, 0},
        {"the controller's object has no AudioSource", true, false, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the controller and the ConfigSounds of the row before, which would otherwise
        // fill in for the part missing here.
        NextScene(c.name);
        if (c.controller) {
            SoundController& controller = Create();
            // Added after the controller is already active, so PlayEffect has to work with a
            // source that did not exist when the controller started.
            if (c.source) controller.GetGameObject().AddComponent<Engine::AudioSource>();
        }
        // A copy for each row, so clearing Win does not take the clip away from the rows that
        // follow.
        auto config = std::make_shared<ConfigSounds>(*sounds);
        if (!c.clip) config->Win = nullptr;
        // Registered through the base type, yet the first row expects PlayEffect to find it as a
        // ConfigSounds.
        if (c.config) ToolBox::Add<Engine::ScriptableObject>(config);
        // The mixer's count keeps growing over the rows, so the difference is what is checked.
        const int before = Engine::AudioMixer::Current().StartedCount("win");
        Engine::LogCapture log;
        // A static call: the member pointer picks the clip out of whichever ConfigSounds is
        // registered.
        SoundController::PlayEffect(&ConfigSounds::Win);
        EXPECT_EQ(Engine::AudioMixer::Current().StartedCount("win") - before, c.started);
        EXPECT_EQ(log.Lines(Engine::LogLevel::Warning).size(), static_cast<std::size_t>(c.warnings));
        EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty());
    }
}

}  // namespace
