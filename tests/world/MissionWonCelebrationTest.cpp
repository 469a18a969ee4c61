// A won mission is celebrated once: a burst where the chief stands when the goal is
// met, and the complete dialog's panel popping in when it shows a second later.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "camp/Celebration.h"
#include "camp/MissionCompleteDialog.h"
#include "crowd/HurtDisplay.h"
#include "engine/render/ParticleBurst.h"
#include "state/LevelChooser.h"
#include "tests/world/WorldFixture.h"
#include "world/HuntingController.h"

namespace OmbraskTests {
namespace {

using _0_Project::Scripts::Controllers::HuntingController;
using _0_Project::Scripts::Controllers::LevelChooser;
using _0_Project::Scripts::Controllers::UI::MissionCompleteDialog;
using Ombrask::Controllers::Celebration;
using Moment = Ombrask::Controllers::Celebration::Moment;

// A second copy of the template in a scene would bring a second set of effects, so the test
// demands exactly one mention of it per scene.
TEST(MissionWonCelebration, TheShippedScenesEachHaveOneCelebrationAndOneHurtDisplay) {
    // Read as text: the scenes name the shared effects template once each.
    for (const char* scene : {"CampScene", "GatheringScene", "HuntingScene", "WarScene"}) {
        // The same checks run for four scenes, so the trace names the one that failed. A failed
        // ASSERT ends the whole test, leaving later scenes unread.
        SCOPED_TRACE(scene);
        std::ifstream file(std::string(OMBRASK_DEFAULT_ASSETS_DIR) + "/0_Project/Scenes/" + scene + ".json");
        ASSERT_TRUE(file) << "no scene file";
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // The quotes are part of the searched text, so a longer path that merely contains this one
        // does not match.
        const std::string effects = "\"templates/scene/Effects.json\"";
        const auto first = text.find(effects);
        ASSERT_NE(first, std::string::npos);
        // The search resumes one character past the first hit. It relies on the assert above: for
        // a scene without the template, npos + 1 wraps to 0, the text is searched again in vain,
        // and this check would pass.
        EXPECT_EQ(text.find(effects, first + 1), std::string::npos);
    }
}

class MissionWonCelebrationTest : public WorldFixture {
protected:
    MissionWonCelebrationTest() {
        config->MissionsList.resize(1);
        auto& mission = config->MissionsList[0];
        mission.MissionName = "Hunt";
        mission.MissionTask.Type = Template::Configs::ResType::Food;
        // Equal to the food the test adds in one transaction from a stock of 0, so the goal is met
        // exactly and in a single step.
        mission.MissionTask.Value = 10;
        mission.IndexOnScene = 0;
    }
};

TEST_F(MissionWonCelebrationTest, TheWinThrowsOneBurstAtTheChiefAndPopsTheDialogsPanel) {
    state->ResFood = 0;
    // The chief stands five units from the origin, where the effects are placed, so a burst that
    // stayed at the origin would fail the distance check.
    AddCrowd({0, 1}, {4, 0, -3});
    AddJoystick();
    GameObject& complete = Place("ui/MissionComplete.json", {0, 0, 0});
    auto* dialog = complete.GetTransform().Find("MissionComplete")->GetGameObject().GetComponent<MissionCompleteDialog>();
    HuntingController& mission = Child("Mission").AddComponent<HuntingController>();
    mission.MissionCompleteDialog = dialog;
    GameObject& levels = Child("Levels");
    levels.AddComponent<LevelChooser>();
    Child("Level (0)", &levels);
    GameObject& effects = Place("templates/scene/Effects.json", {0, 0, 0});
    Celebration* found = effects.GetComponentInChildren<Celebration>(true);
    ASSERT_NE(found, nullptr) << "the effects template holds the celebration";
    Celebration& celebration = *found;
    Begin();

    state->FoodTransaction(10);
    Frames(1);
    ASSERT_TRUE(mission.Finished());
    EXPECT_EQ(celebration.Plays(Moment::MissionWon), 1);
    const auto& burst = *celebration.GetGameObject().GetComponent<Engine::ParticleBurst>();
    EXPECT_TRUE(burst.IsPlaying());
    EXPECT_LT(Engine::Math::Distance(burst.GetTransform().Position(), Member(0).GetTransform().Position()), 1.0f);

    Engine::Transform& panel = *dialog->GetTransform().Find("Panel");
    // The panel's scale is read before the dialog shows, because the pop changes it and both later
    // checks compare with the resting size.
    const Vector3 own = panel.LocalScale();
    FramesUntil([&] { return dialog->GetGameObject().ActiveSelf(); }, 120);
    // A few frames in, the pop has overshot: the panel must be over 5% wider than at rest, not
    // merely growing towards its full size.
    Frames(4);
    EXPECT_GT(panel.LocalScale().x, own.x * 1.05f) << "the panel pops in";
    // By now the pop must be over and the panel back at its own scale, with nothing left of the
    // overshoot.
    Seconds(1);
    EXPECT_LT(Engine::Math::Distance(panel.LocalScale(), own), 1e-4f);
    // More food after the goal was met must not count as another win.
    state->FoodTransaction(5);
    Frames(3);
    EXPECT_EQ(celebration.Plays(Moment::MissionWon), 1) << "won once, celebrated once";
}

}  // namespace
}  // namespace OmbraskTests
