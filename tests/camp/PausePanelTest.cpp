// The pause panel on the game's own scenes, headless: it is in every scene above the
// dialogs; the corner button, Escape and a lost focus open it, Escape and Resume close
// it; while it shows game time stands still and neither the stick, the keys nor a
// finger on the world reach the game; its switches and quality are kept and come
// back after a restart (a new Runtime); a lost focus saves the state of that moment; and the time
// scale an ad or a scene change expects is given back.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "camp/PausePanel.h"
#include "crowd/Joystick.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/RenderQuality.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/SoundController.h"
#include "engine/data/SceneFiles.h"
#include "tests/camp/HudFixture.h"
#include "tests/support/TempDataDir.h"
#include "tests/world/TribeFixture.h"

namespace OmbraskTests {
namespace {

using Engine::Input;
using Engine::Key;
using Engine::Time;
using Ombrask::UI::PausePanel;
using Template::Controllers::SoundController;

PausePanel& Panel() {
    auto* panel = Engine::FindObjectOfType<PausePanel>(true);
    if (!panel) throw std::runtime_error("no pause panel in the scene");
    return *panel;
}
Engine::GameObject& PanelChild(const std::string& path) {
    Engine::Transform* found = Panel().GetTransform().Find(path);
    if (!found) throw std::runtime_error("no " + path + " under the pause panel");
    return found->GetGameObject();
}
Engine::Button& ButtonAt(const std::string& path) {
    auto* button = PanelChild(path).GetComponent<Engine::Button>();
    if (!button) throw std::runtime_error("no button at " + path);
    return *button;
}
std::string SwitchState(const std::string& path) {
    return PanelChild(path + "/State").GetComponent<Engine::Text>()->Value;
}
bool Shown() { return Panel().Panel && Panel().Panel->ActiveInHierarchy(); }
Joystick& Stick() {
    auto* stick = Engine::FindObjectOfType<Joystick>(true);
    if (!stick) throw std::runtime_error("no joystick");
    return *stick;
}

class PausePanelTest : public TribeFixture {
protected:
    PausePanelTest() {
        Engine::PlayerPrefs::Reload();  // the preferences of this test's data directory
        Input::Reset();
        Input::SetScreenSize({1080, 1920});
    }
    ~PausePanelTest() override {
        Time::SetTimeScale(1);
        Input::Reset();
        Input::SetScreenSize(screen);
        Engine::PlayerPrefs::Reload();
    }

    void LoadCamp() {
        SaveGathered([](DataGameState&) {});
        Load("CampScene");
    }

public:
    /// Escape pressed and let go before the next frame, which runs.
    void TapEscape() {
        Input::SetKey(Key::Escape, true);
        Input::SetKey(Key::Escape, false);
        runtime.Frame();
    }

protected:
    Engine::Vector2 screen = Input::ScreenSize();
};

// Every game scene has the panel, closed, with its button shown; it draws and takes
// pointers above every canvas of the game, the loading cover and the notice of a
// failed save included (a pause while the scene settles would else hold the cover up
// with the panel hidden under it), and below a playing ad only (the ad network's);
// Escape opens and closes it.
TEST_F(PausePanelTest, EveryGameSceneHasThePanelAboveItsDialogsAndEscapeWorksThere) {
    SaveGathered([](DataGameState&) {});
    for (const char* scene : {"CampScene", "HuntingScene", "GatheringScene", "WarScene"}) {
        SCOPED_TRACE(scene);
        Load(scene);
        ASSERT_EQ(Engine::FindObjectsOfType<PausePanel>(true).size(), 1u);
        EXPECT_FALSE(Shown());
        EXPECT_TRUE(PanelChild("PauseButton").ActiveInHierarchy());
        const int order = Panel().GetGameObject().GetComponent<Engine::Canvas>()->SortOrder;
        for (Engine::Canvas* canvas : Engine::FindObjectsOfType<Engine::Canvas>(true)) {
            Engine::GameObject& owner = canvas->GetGameObject();
            if (&owner == &Panel().GetGameObject() || owner.Name() == "AdCanvas") continue;
            EXPECT_LT(canvas->SortOrder, order) << owner.Name() << " would draw over the pause panel";
        }

        TapEscape();
        EXPECT_TRUE(Shown());
        EXPECT_EQ(Time::TimeScale(), 0.0f);
        TapEscape();
        EXPECT_FALSE(Shown());
        EXPECT_EQ(Time::TimeScale(), 1.0f);
    }
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << log.Lines(Engine::LogLevel::Error).front();
}

// Each way in with each way out: while the panel shows game time stands still, the
// stick reads nothing though W is held, and a finger on the world is the panel's;
// once closed, the game and the stick go on.
TEST_F(PausePanelTest, WhileShownTheGameIsHeldAndNoInputReachesTheWorld) {
    struct Way {
        const char* Name;
        void (*Open)(PausePanelTest&);
        void (*Close)(PausePanelTest&);
    };
    auto escape = [](PausePanelTest& test) { test.TapEscape(); };
    auto button = [](PausePanelTest&) { ButtonAt("PauseButton").Press(); };
    auto focus = [](PausePanelTest&) { Input::SetFocus(false); };
    auto resume = [](PausePanelTest&) { ButtonAt("Panel/Window/Resume").Press(); };
    const Way ways[] = {
        {"Escape, then Escape", escape, escape},
        {"the corner button, then Resume", button, resume},
        {"the focus lost, then Resume", focus, resume},
        {"the corner button, then Escape", button, escape},
    };
    LoadCamp();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        Input::SetFocus(true);
        way.Open(*this);
        ASSERT_TRUE(Shown());
        EXPECT_FALSE(PanelChild("PauseButton").ActiveInHierarchy());

        const float held = Time::GameTime();
        const Engine::Vector3 chief = Member(0).GetTransform().Position();
        Input::SetKey(Key::W, true);
        Input::PointerDown(0, {540, 1500});  // where the stick would start
        Seconds(0.5f);
        EXPECT_EQ(Time::GameTime(), held);
        EXPECT_EQ(Stick().Direction(), Engine::Vector2(0)) << "the stick reads the held W";
        EXPECT_FALSE(Stick().IsHeld()) << "the finger reached the stick";
        ASSERT_NE(Input::FindPointer(0), nullptr);
        EXPECT_TRUE(Input::FindPointer(0)->OverUI) << "the finger is free to drag the camera";
        EXPECT_EQ(Member(0).GetTransform().Position(), chief);
        Input::PointerUp(0, {540, 1500});
        Input::SetKey(Key::W, false);
        runtime.Frame();

        way.Close(*this);
        EXPECT_FALSE(Shown());
        EXPECT_TRUE(PanelChild("PauseButton").ActiveInHierarchy());
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        Input::SetKey(Key::W, true);
        Seconds(0.3f);
        EXPECT_GT(Time::GameTime(), held);
        EXPECT_GT(glm::length(Stick().Direction()), 0.5f) << "the stick stayed off after the pause";
        Input::SetKey(Key::W, false);
        runtime.Frame();
    }
}

// The game closed and started again on one data directory: each start is a new
// Runtime (fresh components, a fresh mixer) on the camp, with the preference store
// read again from its file.
class PauseRestartTest : public ::testing::Test {
protected:
    PauseRestartTest() {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        Velkor::Common::ToolSaver::Instance().IsUseCash = false;
        Input::SetScreenSize({1080, 1920});
        Restart();
    }
    ~PauseRestartTest() override {
        _runtime.reset();
        Velkor::Common::ToolBox::Clear();
        Engine::PlayerPrefs::Reload();
        Input::SetScreenSize(screen);
        Engine::Debug::SetEchoToStderr(true);
    }
    void Restart() {
        _runtime.reset();
        Velkor::Common::ToolBox::Clear();
        Engine::PlayerPrefs::Reload();
        _runtime = std::make_unique<Engine::Runtime>();
        _runtime->SetSceneSource(&scenes);
        if (!_runtime->LoadScene("CampScene")) throw std::runtime_error("the camp did not load");
        _runtime->Frame();
    }

    Engine::Vector2 screen = Input::ScreenSize();
    TempDataDir data;
    Engine::LogCapture log;
    Engine::SceneFiles scenes;
    std::unique_ptr<Engine::Runtime> _runtime;
};

// A switch turned over shows its state, is kept in the preferences and applies at
// once (a bus silent or heard, vibration off or on); after a restart the panel shows
// it and the game applies it. A quality chosen is the one the next start draws with,
// and the panel shows it chosen.
TEST_F(PauseRestartTest, TheSwitchesAndTheQualityAreKeptAndComeBackAfterARestart) {
    struct Switch {
        const char* Path;
        const char* Pref;
        bool (*Applied)(const SoundController&);  // the switch is on in the game
    };
    const Switch switches[] = {
        {"Panel/Window/SoundRow/SoundSwitch", "isSoundOn",
         [](const SoundController&) { return Engine::AudioMixer::Current().BusVolume(Engine::AudioBus::Effects) > 0; }},
        {"Panel/Window/MusicRow/MusicSwitch", "isMusicOn",
         [](const SoundController&) { return Engine::AudioMixer::Current().BusVolume(Engine::AudioBus::Music) > 0; }},
        {"Panel/Window/VibrationRow/VibrationSwitch", "isVibroOn",
         [](const SoundController& sound) { return sound.Vibro; }},
    };
    auto sound = []() -> const SoundController& { return *Velkor::Common::ToolBox::Get<SoundController>(); };
    for (const bool on : {false, true}) {
        for (const Switch& row : switches) {
            SCOPED_TRACE(std::string(row.Path) + (on ? " on again" : " off"));
            Panel().Pause();
            EXPECT_EQ(SwitchState(row.Path), on ? "Off" : "On");
            ASSERT_TRUE(ButtonAt(row.Path).Press());
            EXPECT_EQ(SwitchState(row.Path), on ? "On" : "Off");
            EXPECT_EQ(row.Applied(sound()), on);
            EXPECT_EQ(Engine::PlayerPrefs::GetInt(row.Pref, -1), on ? 1 : 0);

            Restart();
            EXPECT_EQ(row.Applied(sound()), on) << "not applied after the restart";
            Panel().Pause();
            EXPECT_EQ(SwitchState(row.Path), on ? "On" : "Off") << "not shown after the restart";
            Panel().Resume();
        }
    }

    const struct {
        const char* Button;
        Engine::RenderQuality Quality;
    } levels[] = {{"QualityHigh", Engine::RenderQuality::High}, {"QualityLow", Engine::RenderQuality::Low},
                  {"QualityMedium", Engine::RenderQuality::Medium}};
    const auto tint = [](const char* name) {
        return PanelChild(std::string("Panel/Window/QualityRow/") + name).GetComponent<Engine::Image>()->Color;
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.Button);
        Panel().Pause();
        ASSERT_TRUE(ButtonAt(std::string("Panel/Window/QualityRow/") + level.Button).Press());
        Restart();
        EXPECT_EQ(Engine::StoredQuality(), level.Quality) << "the next start draws at another level";
        Panel().Pause();
        for (const char* other : {"QualityLow", "QualityMedium", "QualityHigh"}) {
            if (std::string(other) != level.Button) {
                EXPECT_NE(tint(other), tint(level.Button)) << other << " looks chosen too";
            }
        }
        EXPECT_EQ(PanelChild("Panel/Window/QualityNote").GetComponent<Engine::Text>()->Value, PausePanel::kQualityLater)
            << "without a window nothing draws until the next start";
        Panel().Resume();
    }
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << log.Lines(Engine::LogLevel::Error).front();
}

// Losing the focus opens the panel and writes the state of that moment to disk; the
// focus coming back leaves the game held until the player resumes.
TEST_F(PausePanelTest, LosingTheFocusPausesAndSavesTheStateOfThatMoment) {
    LoadCamp();
    Seconds(0.5f);
    State().ResWood = 37;
    State().ResSkins = 5;
    Input::SetFocus(false);
    EXPECT_TRUE(Shown());
    auto saved = Velkor::Common::ToolSaver::Instance().Load<DataGameState>("/saves");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ResWood, 37);
    EXPECT_EQ(saved->ResSkins, 5);

    const float held = Time::GameTime();
    Seconds(1);
    Input::SetFocus(true);
    Seconds(1);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Time::GameTime(), held);
    ButtonAt("Panel/Window/Resume").Press();
    Seconds(0.2f);
    EXPECT_GT(Time::GameTime(), held);
}

// The time scale in force when the panel opened comes back when it closes; an ad
// that ends under the panel and sets its own scale does not start the game, and its
// scale is the one Resume gives back.
TEST_F(PausePanelTest, TheTimeScaleOfAnAdOrAnotherSceneIsGivenBack) {
    struct Case {
        const char* Name;
        float Before;  // when the panel opens
        float During;  // set under the panel (as an ad's end does); negative: nothing
        float After;   // once Resume is pressed
    };
    const Case cases[] = {
        {"the game running", 1, -1, 1},
        {"an ad showing", 0, -1, 0},
        {"an ad ending under the panel", 0, 1, 1},
    };
    LoadCamp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Time::SetTimeScale(c.Before);
        Panel().Pause();
        if (c.During >= 0) Time::SetTimeScale(c.During);
        runtime.Frame();
        const float held = Time::GameTime();
        Seconds(0.5f);
        EXPECT_EQ(Time::GameTime(), held) << "the game ran under the panel";
        Panel().Resume();
        EXPECT_EQ(Time::TimeScale(), c.After);
    }

    // A scene left with the panel open (a load asked for before it opened) starts
    // with the game running and its stick on.
    Time::SetTimeScale(1);
    runtime.RequestLoadScene("HuntingScene");
    Panel().Pause();
    runtime.Frame();
    runtime.Frame();
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), "HuntingScene");
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(Stick().Enabled());
}

// The panel alone, in a scene without a SoundController: a switch says what is
// missing and where it comes from, changes nothing, and the panel still holds the
// game and lets it go.
class PausePanelAloneTest : public HudFixture {
protected:
    TempDataDir data;  // the preferences it must not write
};

TEST_F(PausePanelAloneTest, WithoutASoundControllerASwitchNamesWhatIsMissing) {
    Engine::PlayerPrefs::Reload();
    PausePanel& panel = *Place("ui/PausePanel.json").GetComponent<PausePanel>();
    runtime.Frame();
    panel.Pause();
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    log.Clear();
    for (const char* path :
         {"Panel/Window/SoundRow/SoundSwitch", "Panel/Window/MusicRow/MusicSwitch", "Panel/Window/VibrationRow/VibrationSwitch"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(ButtonAt(path).Press());
        const std::vector<std::string> errors = log.Lines(Engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors.front().find("templates/SoundController.json"), std::string::npos) << errors.front();
        log.Clear();
    }
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(SoundController::soundPref));
    panel.Resume();
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    Engine::PlayerPrefs::Reload();
}

}  // namespace
}  // namespace OmbraskTests
