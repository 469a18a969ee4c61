// A gathering mission on a small world built in code: its bar follows the harvest,
// and ending it raises the campaign, pays one skin and goes back to camp, once.
#include <gtest/gtest.h>

#include <limits>

#include "camp/ProgressBarController.h"
#include "engine/data/SceneFiles.h"
#include "engine/ui/Text.h"
#include "state/LevelChooser.h"
#include "tests/world/WorldFixture.h"
#include "world/GatheringController.h"

namespace OmbraskTests {
namespace {

using _0_Project::Scripts::Controllers::GatheringController;
using _0_Project::Scripts::Controllers::UI::ProgressBarController;

// Puts a progress bar, a mission and a one-level chooser into a small world and drives them
// through the shared state and config. The constructor makes entry 1 of two missions a food goal
// of 8; AddMission runs before Begin, and so does any change to the opening stock or mission
// number. After Begin a test adds food or ends the mission, then reads the bar, the state or the
// active scene.
class GatheringControllerTest : public WorldFixture {
protected:
    GatheringControllerTest() {
        config->MissionsList.resize(2);
        auto& mission = config->MissionsList[1];
        mission.MissionTask.Type = Template::Configs::ResType::Food;
        mission.MissionTask.Value = 8;
        mission.MissionType = Template::Configs::MissionType::GATHERING;
        state->CurrentMission = 1;
        // Ending a mission loads CampScene, so the runtime needs a source of scenes before that.
        runtime.SetSceneSource(&scenes);
    }
    GatheringController& AddMission() {
        bar = Place("ui/ProgressBar.json", {0, 0, 0}).GetComponent<ProgressBarController>();
        GatheringController& mission = Child("Mission").AddComponent<GatheringController>();
        Child("Levels").AddComponent<_0_Project::Scripts::Controllers::LevelChooser>();
        Child("Level (0)", &root->GetTransform().Find("Levels")->GetGameObject());
        return mission;
    }
    Engine::SceneFiles scenes;
    ProgressBarController* bar = nullptr;
};

TEST_F(GatheringControllerTest, TheBarFollowsTheHarvestFromTheStockAtTheStart) {
    // The bar counts only what comes after the start: 3 more makes 23 - 20 = 3, and another 9
    // makes 12, shown as 8.
    state->ResFood = 20;
    AddMission();
    Begin();
    EXPECT_EQ(bar->Text->Value, "0/8");
    state->FoodTransaction(3);
    Frames(1);
    EXPECT_EQ(bar->Text->Value, "3/8");
    state->FoodTransaction(9);
    Frames(1);
    EXPECT_EQ(bar->Text->Value, "8/8") << "never past the goal; the mission goes on until it is ended";
}

TEST_F(GatheringControllerTest, EndingTheMissionCountsItOnceEvenWhenPressedTwice) {
    GatheringController& mission = AddMission();
    Begin();
    mission.EndMission();
    mission.EndMission();  // a second tap before the camp has loaded
    EXPECT_EQ(state->CurrentMission, 2);
    EXPECT_EQ(state->ResSkins, 1);
    // The camp becomes the active scene only once a frame has run, so both calls above act on the
    // same mission.
    Frames(1);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), "CampScene");
}

TEST_F(GatheringControllerTest, TheMissionCounterStopsAtTheLargestIntInsteadOfWrappingRound) {
    state->CurrentMission = std::numeric_limits<int>::max();  // the campaign's mission 1 of 2
    GatheringController& mission = AddMission();
    Begin();
    // 2147483647 is odd, so modulo 2 missions it picks entry 1, whose goal is 8.
    EXPECT_EQ(mission.CurrentMission().MissionTask.Value, 8);
    mission.EndMission();
    EXPECT_EQ(state->CurrentMission, std::numeric_limits<int>::max());
    EXPECT_EQ(state->ResSkins, 1);
}

}  // namespace
}  // namespace OmbraskTests
