// The mission progress bar, on a copy of ui/ProgressBar.json: loading a mission's goal
// empties the bar, shows the goal's resource icon and a zero count; progress fills
// the bar by n / max and never shows more than the goal.
#include <ostream>
#include <stdexcept>
#include <string>

#include "camp/ProgressBarController.h"
#include "engine/ui/Image.h"
#include "tests/camp/HudFixture.h"

namespace OmbraskTests {
namespace {

using _0_Project::Scripts::Controllers::UI::ProgressBarController;
using Template::Configs::Mission;
using Template::Configs::ResType;

// Each test gets its own bar, placed by the constructor, and drives it through the controller
// alone. The helpers then read the fill, icon and label back from the bar's child objects, so the
// checks cover what the player would see and not the controller's own state.
class ProgressBarTest : public HudFixture {
protected:
    ProgressBarTest() : bar(Place("ui/ProgressBar.json")), controller(ControllerOf(bar)) {}

    // Static because the constructor's initializer list calls it before the fixture is complete.
    // It throws on a missing component since a reference member has to be bound to a real object;
    // the test then fails with this message.
    static ProgressBarController& ControllerOf(GameObject& object) {
        auto* found = object.GetComponent<ProgressBarController>();
        if (!found) throw std::runtime_error("the bar has no ProgressBarController");
        return *found;
    }

    Engine::Image& Fill() { return *Child(bar, "Bar/Fill").GetComponent<Engine::Image>(); }
    // A missing image or sprite gives "(none)", so a comparison fails with a readable name instead
    // of dereferencing null.
    std::string IconName() {
        const auto* icon = Child(bar, "Bar/Icon").GetComponent<Engine::Image>();
        return icon && icon->Sprite ? icon->Sprite->Name() : std::string("(none)");
    }
    std::string Label() { return TextAt(bar, "Bar/Label").Value; }
    // Sets just the resource type and the amount; the mission's other fields keep their defaults.
    static Mission Goal(ResType type, int value) {
        Mission mission;
        mission.MissionTask.Type = type;
        mission.MissionTask.Value = value;
        return mission;
    }

    // Must stay declared before controller: members are initialized in declaration order, and
    // controller is looked up on bar.
    GameObject& bar;
    ProgressBarController& controller;
};

TEST_F(ProgressBarTest, AGoalOfTwentyFiveWoodStartsEmptyAndTenFillsFourTenths) {
    Fill().SetFillAmount(0.7f);  // left over from earlier progress
    // A food goal goes first so that the wood icon checked below has to replace another one.
    controller.LoadMissionTask(Goal(ResType::Food, 12));
    ASSERT_EQ(IconName(), "sprite:meat");

    controller.LoadMissionTask(Goal(ResType::Wood, 25));
    EXPECT_FLOAT_EQ(Fill().FillAmount(), 0.0f);
    EXPECT_EQ(Fill().FillMethod, Engine::FillMethod::Horizontal);
    EXPECT_EQ(IconName(), "sprite:wood");
    EXPECT_EQ(Label(), "0/25");

    controller.SetProgress(10, 25);
    // 10 / 25 = 0.4.
    EXPECT_FLOAT_EQ(Fill().FillAmount(), 0.4f);
    EXPECT_EQ(Label(), "10/25");
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << testing::PrintToString(log.Lines());
}

// Each goal resource shows the settings' icon for it; a value outside the enumeration keeps the last one.
struct IconCase {
    const char* Name;
    ResType Type;
    const char* Icon;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IconCase. Failures then print the case's name instead of its raw bytes.
void PrintTo(const IconCase& row, std::ostream* out) { *out << row.Name; }

class ProgressBarIconTest : public ProgressBarTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(ProgressBarIconTest, TheIconShowsTheGoalsResource) {
    controller.LoadMissionTask(Goal(ResType::Skins, 3));  // a known icon to start from
    ASSERT_EQ(IconName(), "sprite:skin");
    controller.LoadMissionTask(Goal(GetParam().Type, 40));
    EXPECT_EQ(IconName(), GetParam().Icon);
    EXPECT_EQ(Label(), "0/40");
}

// The lambda's result becomes the end of the test's name, so each Name must be unique and hold
// only letters, digits or underscores. "Unknown" expects the skin icon because the test loads a
// skins goal just before it.
INSTANTIATE_TEST_SUITE_P(Hud, ProgressBarIconTest,
                         ::testing::Values(IconCase{"Wood", ResType::Wood, "sprite:wood"},
                                           IconCase{"Food", ResType::Food, "sprite:meat"},
                                           IconCase{"Skins", ResType::Skins, "sprite:skin"},
                                           IconCase{"Unknown", static_cast<ResType>(7), "sprite:skin"}),
                         [](const ::testing::TestParamInfo<IconCase>& row) { return std::string(row.param.Name); });

struct ProgressCase {
    const char* Name;
    int N;
    int Max;
    float Fill;
    const char* Label;
};
void PrintTo(const ProgressCase& row, std::ostream* out) { *out << row.Name; }

class ProgressBarFillTest : public ProgressBarTest, public ::testing::WithParamInterface<ProgressCase> {};

// The goal is loaded first, as in play, and the same maximum is then passed again with the
// progress.
TEST_P(ProgressBarFillTest, ProgressFillsByTheShareOfTheGoalAndStopsAtIt) {
    const ProgressCase& row = GetParam();
    controller.LoadMissionTask(Goal(ResType::Wood, row.Max));
    controller.SetProgress(row.N, row.Max);
    EXPECT_FLOAT_EQ(Fill().FillAmount(), row.Fill);
    EXPECT_EQ(Label(), row.Label);
}

INSTANTIATE_TEST_SUITE_P(Hud, ProgressBarFillTest,
                         ::testing::Values(ProgressCase{"Nothing", 0, 25, 0.0f, "0/25"},
                                           ProgressCase{"Part", 10, 25, 0.4f, "10/25"},
                                           ProgressCase{"Reached", 25, 25, 1.0f, "25/25"},
                                           ProgressCase{"BeyondTheGoal", 31, 25, 1.0f, "25/25"},
                                           ProgressCase{"BelowZeroIsNotRaised", -3, 25, 0.0f, "-3/25"},
                                           // A goal of nothing is met at once: a full bar, not an empty one.
                                           ProgressCase{"GoalOfZero", 4, 0, 1.0f, "0/0"}),
                         [](const ::testing::TestParamInfo<ProgressCase>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace OmbraskTests
