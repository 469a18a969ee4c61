// The running game with a data directory that cannot be written (a read-only file
// system over it): a mission won goes back to the camp with its stock, its members
// and the next mission, scene after scene; the player is told once, on a notice a
// tap closes, and play goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/MissionCompleteDialog.h"
#include "engine/ui/Interface.h"
#include "tests/flow/FlowFixture.h"
#include "tests/support/FailingDisk.h"

namespace {

using _0_Project::Scripts::Controllers::UI::MissionCompleteDialog;
using Template::Configs::Mission;
using Template::Configs::ResType;

class SaveFailureFlowTest : public FlowTests::FlowFixture {
protected:
    static bool NoticeShown() {
        Engine::Button* close = Engine::Interface::FindButton("SaveNoticePanel/Close");
        return close && close->IsShown();
    }
};

TEST_F(SaveFailureFlowTest, AMissionWonWithoutSavingReachesTheCampAndIsToldOnce) {
    OmbraskTests::FailingDisk disk(dir.Root, 256 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    SaveState([](DataGameState& state) {
        state.ResWood = 7;
        state.CurrentMission = 0;
    });
    ASSERT_TRUE(disk.SetReadOnly(true));

    Load("HuntingScene");
    Frames(1);
    const auto hunt = SceneState();
    ASSERT_EQ(hunt->ResWood, 7);
    hunt->WoodTransaction(40);
    hunt->AddMember(2, true);
    hunt->CurrentMission = 1;
    const std::vector<int> crowd = hunt->Crowd;
    Mission goal;
    goal.MissionTask.Type = ResType::Wood;
    goal.MissionTask.Value = 40;
    auto& dialog = Find<MissionCompleteDialog>();
    dialog.Show(goal);  // no video offered: Claim goes home
    ASSERT_TRUE(ButtonAt(At(dialog.GetGameObject(), "Panel"), "Claim").Press());
    Frames(2);
    ASSERT_EQ(scenes.Loaded.back(), "CampScene");

    for (const char* scene : {"CampScene", "HuntingScene", "CampScene"}) {
        SCOPED_TRACE(scene);
        if (scenes.Loaded.back() != scene) Load(scene);
        Frames(2);
        const auto state = SceneState();
        EXPECT_EQ(state->ResWood, 47);
        EXPECT_EQ(state->Crowd, crowd);
        EXPECT_EQ(state->CurrentMission, 1);
        if (scene == std::string("CampScene") && scenes.Loaded.size() == 2) {
            ASSERT_TRUE(NoticeShown()) << "told in the first scene after the failed save";
            ASSERT_TRUE(Engine::Interface::PressButton("SaveNoticePanel/Close"));
        }
        EXPECT_FALSE(NoticeShown());
    }
    EXPECT_EQ(log.Count("Progress can't be saved"), 1);
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty());
    EXPECT_EQ(ReadSave()->ResWood, 7) << "the file is as it was";

    ASSERT_TRUE(disk.SetReadOnly(false));
    Load("HuntingScene");
    EXPECT_EQ(ReadSave()->ResWood, 47) << "saved at the first save point that can";
}

}  // namespace
