// The game screen's counters and the mission-failed dialog, on a copy of ui/Hud.json:
// the counters show the loaded state from the first update, the people counter reads
// members against the tribe's capacity, only counters whose text changes pop (and a
// change during a pop restarts it), and game over opens the dialog whose button
// takes the player back to the camp.
#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "camp/UIController.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Interface.h"
#include "state/Signals.h"
#include "tests/camp/HudFixture.h"

namespace OmbraskTests {
namespace {

using Ombrask::UI::UIController;

constexpr const char* kCounters[] = {"Wood", "Food", "Skins", "People"};

class UIControllerTest : public HudFixture {
protected:
    /// Places the HUD and runs its first frame, and the frames its first pops take.
    void Begin() {
        hud = &Place("ui/Hud.json");
        controller = hud->GetComponent<UIController>();
        if (!controller) throw std::runtime_error("the HUD has no UIController");
        runtime.RunFrames(20);
    }
    std::string Shown(const std::string& counter) { return TextAt(*hud, "Counters/" + counter + "/Value").Value; }
    float ScaleOf(const std::string& counter) {
        return Child(*hud, "Counters/" + counter + "/Value").GetTransform().LocalScale().x;
    }
    static void Changed() { ToolBox::Signals().Send(Template::SignalUIOnGameStateChanged{}); }
    /// The uniform scale of the wood counter after each of `frames` frames.
    std::vector<float> WoodScales(int frames) {
        std::vector<float> scales;
        for (int i = 0; i < frames; ++i) {
            runtime.Frame();
            const Engine::Vector3 scale = Child(*hud, "Counters/Wood/Value").GetTransform().LocalScale();
            EXPECT_FLOAT_EQ(scale.x, scale.y);
            EXPECT_FLOAT_EQ(scale.x, scale.z);
            scales.push_back(scale.x);
        }
        return scales;
    }

    GameObject* hud = nullptr;
    UIController* controller = nullptr;
};

TEST_F(UIControllerTest, TheFirstUpdateShowsTheLoadedStockAndTribe) {
    state->ResWood = 120;
    state->ResFood = 7;
    state->ResSkins = 0;
    state->Crowd = {0, 1, 2, 3};
    Begin();
    EXPECT_EQ(Shown("Wood"), "120");
    EXPECT_EQ(Shown("Food"), "7");
    EXPECT_EQ(Shown("Skins"), "0");
    EXPECT_EQ(Shown("People"), "4/" + std::to_string(config->PeopleStartMaxCount));
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << testing::PrintToString(log.Lines());
}

// The people counter: members against the start limit plus a house's worth per built house.
struct PeopleCase {
    const char* Name;
    int Members;
    int StartLimit;
    int PerHouse;
    int HouseLevel;  // of House1; House2 stays unbuilt
    const char* Shown;
};
void PrintTo(const PeopleCase& row, std::ostream* out) { *out << row.Name; }

class PeopleCounterTest : public UIControllerTest, public ::testing::WithParamInterface<PeopleCase> {};

TEST_P(PeopleCounterTest, ThePeopleCounterReadsMembersOverCapacity) {
    const PeopleCase& row = GetParam();
    state->Crowd.assign(static_cast<std::size_t>(row.Members), 0);
    config->PeopleStartMaxCount = row.StartLimit;
    config->PeopleInOneHouse = row.PerHouse;
    state->GetBuildingState("House1")->BuildingLevel = row.HouseLevel;
    Begin();
    EXPECT_EQ(Shown("People"), row.Shown);
}

INSTANTIATE_TEST_SUITE_P(Hud, PeopleCounterTest,
                         ::testing::Values(PeopleCase{"FullTribe", 3, 3, 5, 0, "3/3"},
                                           PeopleCase{"RoomLeft", 1, 3, 5, 0, "1/3"},
                                           PeopleCase{"BuiltHouseAddsRoom", 3, 3, 5, 1, "3/8"}),
                         [](const ::testing::TestParamInfo<PeopleCase>& row) { return std::string(row.param.Name); });

// A state change between two announcements, and the counters that must pop for it.
struct PopCase {
    const char* Name;
    void (*Change)(Template::Data::DataGameState&);
    std::vector<std::string> Popped;
};
void PrintTo(const PopCase& row, std::ostream* out) { *out << row.Name; }

class CounterPopTest : public UIControllerTest, public ::testing::WithParamInterface<PopCase> {};

TEST_P(CounterPopTest, OnlyCountersWhoseTextChangedPop) {
    state->ResWood = 10;
    state->ResFood = 20;
    state->ResSkins = 30;
    state->Crowd = {0, 1};
    Begin();
    for (const char* counter : kCounters) ASSERT_FLOAT_EQ(ScaleOf(counter), 1.0f) << counter;

    GetParam().Change(*state);
    Changed();
    runtime.RunFrames(3);  // halfway up
    for (const char* counter : kCounters) {
        const bool popped = std::find(GetParam().Popped.begin(), GetParam().Popped.end(), counter) != GetParam().Popped.end();
        if (popped)
            EXPECT_GT(ScaleOf(counter), 1.05f) << counter;
        else
            EXPECT_FLOAT_EQ(ScaleOf(counter), 1.0f) << counter;
    }
    runtime.RunFrames(15);
    for (const char* counter : kCounters) EXPECT_FLOAT_EQ(ScaleOf(counter), 1.0f) << counter << " settles back";
}

INSTANTIATE_TEST_SUITE_P(
    Hud, CounterPopTest,
    ::testing::Values(PopCase{"NothingChanged", [](Template::Data::DataGameState&) {}, {}},
                      PopCase{"SameValueWrittenAgain", [](Template::Data::DataGameState& s) { s.ResFood = 20; }, {}},
                      PopCase{"OneChange", [](Template::Data::DataGameState& s) { s.ResWood = 11; }, {"Wood"}},
                      PopCase{"TwoChanges",
                              [](Template::Data::DataGameState& s) {
                                  s.ResFood = 19;
                                  s.ResSkins = 31;
                              },
                              {"Food", "Skins"}},
                      PopCase{"NewMember", [](Template::Data::DataGameState& s) { s.Crowd.push_back(3); }, {"People"}}),
    [](const ::testing::TestParamInfo<PopCase>& row) { return std::string(row.param.Name); });

TEST_F(UIControllerTest, APopGrowsToOnePointTwoAndBackInTwoTenthsAndAChangeDuringItRestartsIt) {
    Begin();
    state->ResWood = 5;
    Changed();
    const std::vector<float> fresh = WoodScales(18);
    // 0.1 s up to 1.2, 0.1 s back: the peak is at the sixth frame, the end at the twelfth.
    EXPECT_NEAR(fresh[5], UIController::kPopScale, 1e-3f);
    EXPECT_NEAR(*std::max_element(fresh.begin(), fresh.end()), UIController::kPopScale, 1e-3f);
    EXPECT_LT(fresh[2], fresh[5]);
    EXPECT_GT(fresh[8], 1.0f);
    EXPECT_FLOAT_EQ(fresh.back(), 1.0f);
    EXPECT_EQ(Engine::Tween::RunningCount(), 0);

    // A second change while the counter is on its way down starts over from scale 1,
    // and the interrupted pop leaves nothing behind that shrinks it early.
    state->ResWood = 6;
    Changed();
    WoodScales(8);
    ASSERT_GT(ScaleOf("Wood"), 1.05f);
    state->ResWood = 7;
    Changed();
    EXPECT_FLOAT_EQ(ScaleOf("Wood"), 1.0f) << "restarted from 1 at once";
    const std::vector<float> restarted = WoodScales(18);
    ASSERT_EQ(restarted.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_NEAR(restarted[i], fresh[i], 1e-4f) << "frame " << i + 1;
    EXPECT_EQ(Shown("Wood"), "7");
}

TEST_F(UIControllerTest, GameOverShowsTheFailDialogWhoseButtonLoadsTheCamp) {
    // Stands in for the game's scene list: records what is asked and loads an empty scene.
    struct SceneRequests : Engine::SceneSource {
        mutable std::vector<std::string> Asked;
        bool Resolve(std::string_view nameOrPath, Entry& entry) const override {
            Asked.emplace_back(nameOrPath);
            entry = {"CampScene", std::string(nameOrPath)};
            return true;
        }
        bool Populate(Engine::Scene&) override { return true; }
    } scenes;
    runtime.SetSceneSource(&scenes);
    Begin();
    GameObject& dialog = Child(*hud, "MissionFailed");
    EXPECT_FALSE(dialog.ActiveSelf());
    EXPECT_FALSE(Engine::Interface::PressButton("MissionFailed/Panel/BackToCamp")) << "hidden until the game is over";

    ToolBox::Signals().Send(Template::SignalGameOver{3, {}});
    EXPECT_TRUE(dialog.ActiveInHierarchy());
    ASSERT_TRUE(Engine::Interface::PressButton("Hud(Clone)/MissionFailed/Panel/BackToCamp"));
    EXPECT_EQ(runtime.ActiveScene(), &scene) << "the camp loads at the end of the frame";
    runtime.Frame();
    EXPECT_EQ(scenes.Asked, (std::vector<std::string>{"0_Project/Scenes/CampScene"}));
    ASSERT_TRUE(runtime.ActiveScene());
    EXPECT_EQ(runtime.ActiveScene()->Path(), "0_Project/Scenes/CampScene");
}

}  // namespace
}  // namespace OmbraskTests
