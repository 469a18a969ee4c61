// A resource-goal mission on a small world built in code: the goal counted from
// the stock at the mission's start, winning once, the revive mark for heavy losses,
// the stick letting go, the dialog a second later, and the scene content it needs.
#include <gtest/gtest.h>

#include <limits>

#include "camp/MissionCompleteDialog.h"
#include "camp/ProgressBarController.h"
#include "engine/ui/Text.h"
#include "state/LevelChooser.h"
#include "engine/data/SceneFiles.h"
#include "tests/world/WorldFixture.h"
#include "world/HuntingController.h"

namespace OmbraskTests {
namespace {

using _0_Project::Scripts::Controllers::HuntingController;
using _0_Project::Scripts::Controllers::LevelChooser;
using _0_Project::Scripts::Controllers::UI::MissionCompleteDialog;
using _0_Project::Scripts::Controllers::UI::ProgressBarController;

class HuntingControllerTest : public WorldFixture {
protected:
    // Cuts the campaign to a single mission before a test begins. Its goal is 10 food, and its
    // scene index 1 picks the middle one of the three level variants, so keeping the first or the
    // last would show up as an error.
    HuntingControllerTest() {
        config->MissionsList.resize(1);
        auto& mission = config->MissionsList[0];
        mission.MissionName = "Hunt";
        mission.MissionTask.Type = Template::Configs::ResType::Food;
        mission.MissionTask.Value = 10;
        mission.IndexOnScene = 1;
    }

    /// The mission's parts in scene order: the controller, then the level variants.
    HuntingController& AddMission(bool withDialog = true) {
        bar = Place("ui/ProgressBar.json", {0, 0, 0}).GetComponent<ProgressBarController>();
        GameObject& complete = Place("ui/MissionComplete.json", {0, 0, 0});
        HuntingController& mission = Child("Mission").AddComponent<HuntingController>();
        // Without the dialog only the controller's field stays empty. The dialog object is placed
        // all the same, and the fixture's own pointer to it is filled in below.
        if (withDialog) mission.MissionCompleteDialog = complete.GetTransform().Find("MissionComplete")->GetGameObject().GetComponent<MissionCompleteDialog>();
        GameObject& levels = Child("Levels");
        levels.AddComponent<LevelChooser>();
        for (int i = 0; i < 3; ++i) Child("Level (" + std::to_string(i) + ")", &levels);
        dialog = complete.GetTransform().Find("MissionComplete")->GetGameObject().GetComponent<MissionCompleteDialog>();
        return mission;
    }
    // Valid only after AddMission, which finds the bar.
    std::string BarText() const { return bar->Text->Value; }

    /// Kills a member the way an animal's spears do.
    void Kill(int index) {
        GameObject& spear = FlyingSpear("BulletEnemy");
        // The limit of 20 hits keeps a member that will not die from hanging the test; the caller
        // has to check that the death happened. The tag is set again before each hit so that each
        // one comes from an enemy spear, whatever the last did to it.
        for (int hit = 0; hit < 20 && !Member(index).IsDead(); ++hit) {
            spear.SetTag("BulletEnemy");
            Member(index).Hit(ColliderOf(spear));
        }
    }

    ProgressBarController* bar = nullptr;
    MissionCompleteDialog* dialog = nullptr;
};

TEST_F(HuntingControllerTest, TheGoalCountsFromTheStockAtTheStartAndIsWonOnce) {
    // Set before Begin, because the stock at that moment is the zero of the count: the bar must
    // read 0/10, not 25/10.
    state->ResFood = 25;
    AddCrowd({0, 1}, {0, 0, 0});
    AddJoystick();
    HuntingController& mission = AddMission();
    Begin();
    EXPECT_EQ(BarText(), "0/10");
    EXPECT_TRUE(state->FirstRaidShown);
    EXPECT_EQ(state->LostUnits, 2) << "the crowd's size at the start";
    // Only the mission's level variant is left.
    Frames(1);
    GameObject& levels = root->GetTransform().Find("Levels")->GetGameObject();
    ASSERT_EQ(levels.GetTransform().ChildCount(), 1);
    EXPECT_EQ(levels.GetTransform().GetChild(0).GetGameObject().Name(), "Level (1)");

    state->FoodTransaction(4);
    Frames(1);
    EXPECT_EQ(BarText(), "4/10");
    EXPECT_FALSE(mission.Finished());
    // Shows that the stick was still attached short of the goal, so its release further down comes
    // from the win.
    ASSERT_TRUE(TheCrowd().Joystick);

    // 4 and 6 make exactly 10, so reaching the goal is enough and passing it is not needed.
    state->FoodTransaction(6);
    Frames(1);
    EXPECT_TRUE(mission.Finished());
    EXPECT_EQ(log.Count("mission complete"), 1);
    EXPECT_EQ(state->CurrentMission, 1);
    EXPECT_FALSE(TheCrowd().Joystick) << "the stick lets go of the crowd";
    EXPECT_FALSE(state->NeedToShowRevive);
    EXPECT_FALSE(dialog->GetGameObject().ActiveSelf()) << "the dialog waits a second";
    // A little over the second, so that frame steps cannot leave the dialog just short of its
    // time.
    Seconds(1.1f);
    EXPECT_TRUE(dialog->GetGameObject().ActiveSelf());
    EXPECT_EQ(dialog->ShownMission().MissionName, "Hunt");

    // The stock goes from 35 to 15, below where the mission started, then to 55, past the goal
    // again. Neither move may count as another win.
    state->FoodTransaction(-20);
    state->FoodTransaction(40);
    Frames(2);
    EXPECT_EQ(log.Count("mission complete"), 1) << "won once, whatever the stock does afterwards";
    EXPECT_EQ(state->CurrentMission, 1);
}

TEST_F(HuntingControllerTest, AWinAtTheLargestMissionCounterKeepsItInsteadOfWrappingRound) {
    // One more than this does not fit in an int, and signed overflow is undefined in C++, so the
    // win has to leave the counter as it is.
    state->CurrentMission = std::numeric_limits<int>::max();
    AddCrowd({0, 1}, {0, 0, 0});
    AddJoystick();
    HuntingController& mission = AddMission();
    Begin();
    state->FoodTransaction(10);
    Frames(1);
    ASSERT_TRUE(mission.Finished());
    EXPECT_EQ(state->CurrentMission, std::numeric_limits<int>::max());
}

struct LossCase {
    const char* Name;
    int Start, Dead;
    bool Revive;
};

// Takes the parameter interface alone, since the fixture already brings the test base class and
// TestWithParam would add a second one.
class HuntingLossTest : public HuntingControllerTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(HuntingLossTest, HeavyLossesMarkTheReviveOffer) {
    const LossCase& row = GetParam();
    // The first member gets template 0 and the rest template 1, so Start must be at least 1.
    std::vector<int> crowd(static_cast<std::size_t>(row.Start), 1);
    crowd[0] = 0;
    AddCrowd(crowd, {0, 0, 0});
    AddMission();
    Begin();
    // Kills from the end of the list, for example 9, 8 and 7 of ten, so the indexes still to come
    // stay valid as members leave and the first member lives.
    for (int i = 0; i < row.Dead; ++i) Kill(row.Start - 1 - i);
    Frames(1);
    // The dead must be out of the crowd before the goal is met, because the losses are judged at
    // the win.
    ASSERT_EQ(TheCrowd().Members.size(), static_cast<std::size_t>(row.Start - row.Dead));
    state->FoodTransaction(10);
    Frames(1);
    EXPECT_EQ(state->NeedToShowRevive, row.Revive);
    // LostUnits begins as the crowd's size and becomes the number of dead only when the revive is
    // offered: 3 for seven of ten alive, but still 10 for eight of ten.
    EXPECT_EQ(state->LostUnits, row.Revive ? row.Dead : row.Start);
}

// RevivePercentage is 0.8: seven of ten alive is below it, eight is not.
INSTANTIATE_TEST_SUITE_P(Missions, HuntingLossTest,
                         ::testing::Values(LossCase{"SevenOfTen", 10, 3, true}, LossCase{"EightOfTen", 10, 2, false},
                                           LossCase{"NoLoss", 4, 0, false}),
                         [](const ::testing::TestParamInfo<LossCase>& row) { return std::string(row.param.Name); });

TEST_F(HuntingControllerTest, AMissingDialogIsReportedWhenTheSceneLoadsAndAWinStillGoesBackToCamp) {
    AddCrowd({0}, {0, 0, 0});
    AddMission(false);
    Engine::SceneFiles scenes;
    // The win has to load another scene by name here, so the runtime needs a source to find it in.
    runtime.SetSceneSource(&scenes);
    Begin();
    // One matching line among the errors is enough; others beside it do not fail the test.
    bool reported = false;
    for (const std::string& line : log.Lines(Engine::LogLevel::Error))
        reported |= line.find("World: HuntingController on 'Mission': field 'MissionCompleteDialog' is not set") !=
                    std::string::npos;
    EXPECT_TRUE(reported);
    state->FoodTransaction(10);
    // Long enough for the one-second wait after a win and for the change of scene that follows.
    Seconds(1.2f);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), "CampScene");
}

}  // namespace
}  // namespace OmbraskTests
