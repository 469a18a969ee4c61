// The mission-complete dialog of the shipped template in a mission scene: what it
// shows for a goal, which buttons appear and when, and every way back to the camp,
// with and without the video bonus, which must reach the camp through the save.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "camp/MissionCompleteDialog.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "state/Signals.h"
#include "tests/flow/FlowFixture.h"
#include "tests/world/TribeFixture.h"  // SignalCounter

namespace {

using _0_Project::Scripts::Controllers::UI::MissionCompleteDialog;
using Template::Configs::Mission;
using Template::Configs::ResType;

// The name is the same for each goal because no test in this file looks at it; type, value and the
// video offer are what the cases vary.
Mission Goal(ResType type, int value, bool showRewarded) {
    Mission mission;
    mission.MissionName = "Test raid";
    mission.MissionTask.Type = type;
    mission.MissionTask.Value = value;
    mission.ShowRewarded = showRewarded;
    return mission;
}

// Starts each test from one save and one timer setting, and gives it short ways to read the
// dialog. Paths passed to the helpers are relative to the dialog's "Panel" child.
class MissionCompleteDialogTest : public FlowTests::FlowFixture {
protected:
    MissionCompleteDialogTest() {
        config->LoseCollectTimerS = 2;
        // Three different stocks make a bonus paid to the wrong resource visible: 40 wood at 1.5
        // must turn 7 into 67 while food stays 5 and skins stay 3.
        SaveState([](DataGameState& state) {
            state.ResWood = 7;
            state.ResFood = 5;
            state.ResSkins = 3;
        });
    }

    /// The mission scene, with the ads ready when `waitForAds` is set.
    MissionCompleteDialog& StartMission(bool waitForAds = true) {
        Load("HuntingScene");
        Frames(1);
        // Without an ads adaptor there is nothing to wait for, so WithAds is asked first. The
        // dialog returned below is still hidden; a test has to call Show itself.
        if (WithAds && waitForAds) WaitForAds();
        return Find<MissionCompleteDialog>();
    }
    static const GameObject& Panel(const MissionCompleteDialog& dialog) { return At(dialog.GetGameObject(), "Panel"); }
    static bool Shown(const MissionCompleteDialog& dialog, const std::string& button) {
        return At(Panel(dialog), button).ActiveInHierarchy();
    }
    static std::string TextOf(const MissionCompleteDialog& dialog, const std::string& path) {
        return At(Panel(dialog), path).GetComponent<Engine::Text>()->Value;
    }
    static std::string IconOf(const MissionCompleteDialog& dialog, const std::string& path) {
        const auto* image = At(Panel(dialog), path).GetComponent<Engine::Image>();
        // An image without a sprite gives an empty name, so the comparison fails with a readable
        // message instead of dereferencing null.
        return image->Sprite ? image->Sprite->Name() : "";
    }
    // Looks at the latest load. The empty check comes first because back() on an empty vector is
    // undefined, and one test clears the list.
    bool CampLoaded() const { return !scenes.Loaded.empty() && scenes.Loaded.back() == "CampScene"; }
};

TEST_F(MissionCompleteDialogTest, ShowsTheGoalAndTheTruncatedBonusWithTheGoalsIcon) {
    struct Case {
        ResType type;
        int goal;
        float multiplier;
        const char* earned;
        const char* reward;
        const char* icon;
    };
    // The reward is goal times multiplier with the fraction dropped. 1.5 and 0.25 are exact in
    // binary, so 3 x 1.5 is exactly 4.5 and 9 x 0.25 exactly 2.25, and the cases test truncation
    // rather than float rounding.
    const std::vector<Case> cases{
        {ResType::Wood, 40, 1.5f, "40", "+60", "sprite:wood"},
        {ResType::Food, 3, 1.5f, "3", "+4", "sprite:meat"},  // 4.5 truncated
        {ResType::Skins, 7, 1.0f, "7", "+7", "sprite:skin"},
        {ResType::Wood, 9, 0.25f, "9", "+2", "sprite:wood"},  // 2.25
    };
    // One dialog serves all the cases, so each Show must replace the texts and icons left by the
    // one before.
    MissionCompleteDialog& dialog = StartMission(false);
    EXPECT_FALSE(dialog.GetGameObject().ActiveSelf()) << "hidden until shown";
    for (const Case& c : cases) {
        // Must be set before Show: the reward text is read straight after it, with no frame in
        // between.
        Velkor::Common::ToolBox::Get<Template::Configs::ConfigMain>()->Multiplier = c.multiplier;
        dialog.Show(Goal(c.type, c.goal, true));
        EXPECT_TRUE(dialog.GetGameObject().ActiveInHierarchy());
        EXPECT_EQ(TextOf(dialog, "Earned/Amount"), c.earned);
        EXPECT_EQ(TextOf(dialog, "RV/Reward"), c.reward) << c.goal << " x " << c.multiplier;
        EXPECT_EQ(IconOf(dialog, "Earned/Icon"), c.icon);
        EXPECT_EQ(IconOf(dialog, "RV/Icon"), c.icon);
    }
}

// Calls the static Bonus directly, so it needs no scene, save or fixture.
TEST(MissionCompleteBonus, IsTheProductTruncatedTowardsZeroAndStaysAnInt) {
    struct Case {
        float multiplier;
        int goal;
        int bonus;
    };
    // -1.5 x 3 is -4.5 and gives -4, where rounding down would give -5. 2.0 x 2,000,000,000 is
    // 4,000,000,000, beyond an int, and stops at 2,147,483,647. NaN gives 0. A plain cast of the
    // last two would be undefined in C++.
    const std::vector<Case> cases{
        {1.5f, 40, 60}, {1.5f, 3, 4}, {1.0f, 0, 0}, {-1.5f, 3, -4},
        {2.0f, 2'000'000'000, 2'147'483'647}, {std::numeric_limits<float>::quiet_NaN(), 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissionCompleteDialog::Bonus(c.multiplier, c.goal), c.bonus) << c.goal << " x " << c.multiplier;
}

TEST_F(MissionCompleteDialogTest, TheVideoOfferDecidesTheButtonsAndTheDeclineWaitsForTheTimer) {
    struct Case {
        bool showRewarded;
        bool rv;
        bool claim;
        bool collectAtOnce;
        bool collectLater;
        const char* leaveBy;  // the button that goes home
    };
    // Without the offer Claim is there at once and Collect stays away even after the timer. With
    // it, RV stands alone until the timer lets Collect in beside it.
    const std::vector<Case> cases{
        {false, false, true, false, false, "Claim"},
        {true, true, false, false, true, "Collect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showRewarded ? "a mission with the video offer" : "a mission without it");
        scenes.Loaded.clear();
        MissionCompleteDialog& dialog = StartMission(false);
        dialog.Show(Goal(ResType::Wood, 40, c.showRewarded));
        EXPECT_EQ(Shown(dialog, "RV"), c.rv);
        EXPECT_EQ(Shown(dialog, "Claim"), c.claim);
        EXPECT_EQ(Shown(dialog, "Collect"), c.collectAtOnce);

        // Stops two frames short of the 2 s timer. The three frames run after the check end one
        // frame past it, so the pair pins the moment Collect appears to a few frames.
        Frames(VendorTests::FramesIn(2) - 2);  // the timer is 2 s
        EXPECT_FALSE(Shown(dialog, "Collect")) << "not before LoseCollectTimerS";
        Frames(3);
        EXPECT_EQ(Shown(dialog, "Collect"), c.collectLater);
        EXPECT_EQ(Shown(dialog, "RV"), c.rv);
        EXPECT_EQ(Shown(dialog, "Claim"), c.claim);

        EXPECT_TRUE(ButtonAt(Panel(dialog), c.leaveBy).Press());
        EXPECT_FALSE(CampLoaded()) << "the camp loads at the end of the frame";
        Frames(1);
        EXPECT_TRUE(CampLoaded());
        // The goal of 40 is not added by Claim or Collect: the save still holds the 7 it began
        // with.
        EXPECT_EQ(ReadSave()->ResWood, 7) << "going back pays nothing more";
    }
}

TEST_F(MissionCompleteDialogTest, AWatchedVideoPaysTheBonusWithoutASignalAndTheCampReadsItFromTheSave) {
    // The player closes the video a moment after it paid, as on a phone.
    Ads.HeadlessCloseAfterSeconds = 1.5f;
    NewRun();
    config->Multiplier = 1.5f;
    MissionCompleteDialog& dialog = StartMission();
    // Holds on to the mission scene's state. After the camp loads, SceneState() gives the camp's,
    // and the test compares both with the save.
    const auto state = SceneState();
    // Starts counting after the scene is up, so signals from its start-up don't disturb the check
    // for an empty list.
    OmbraskTests::SignalCounter<Template::SignalUIOnGameStateChanged> changes;
    dialog.Show(Goal(ResType::Wood, 40, true));

    ASSERT_TRUE(ButtonAt(Panel(dialog), "RV").Press());
    EXPECT_TRUE(AdNetwork::Screen().Showing);
    EXPECT_TRUE(Reported("mission_complete_dialog"));
    // Falls between the pay-out, about one second in, and the close at 1.5 s, so the bonus can be
    // seen on the stock while the video is still up.
    Seconds(1.2);
    EXPECT_EQ(state->ResWood, 67) << "7 in stock and 1.5 x 40";
    EXPECT_TRUE(changes.Heard.empty()) << "the bonus goes straight onto the stock";
    EXPECT_FALSE(CampLoaded()) << "still watching";

    WhileAdShows();
    // Closing the video requests the camp; the load itself happens at the end of a frame.
    Frames(1);
    ASSERT_TRUE(CampLoaded());
    EXPECT_EQ(ReadSave()->ResWood, 67);
    EXPECT_EQ(SceneState()->ResWood, 67) << "the camp started from the save";
    EXPECT_EQ(SceneState()->ResFood, 5);
    EXPECT_EQ(SceneState()->ResSkins, 3);
}

TEST_F(MissionCompleteDialogTest, ABonusOntoAFullStockStopsAtTheLargestInt) {
    Ads.HeadlessCloseAfterSeconds = 1.5f;
    NewRun();
    MissionCompleteDialog& dialog = StartMission();
    const auto state = SceneState();
    // Leaves room for 10 more, so a larger bonus passes the limit. Signed overflow is undefined in
    // C++, so the sum has to be capped before it is stored.
    state->ResFood = std::numeric_limits<int>::max() - 10;
    dialog.Show(Goal(ResType::Food, 40, true));
    ASSERT_TRUE(ButtonAt(Panel(dialog), "RV").Press());
    Seconds(1.2);
    EXPECT_EQ(state->ResFood, std::numeric_limits<int>::max()) << "not wrapped round to a debt";
}

TEST_F(MissionCompleteDialogTest, WithoutAWatchedVideoTheCampLoadsWithoutTheBonus) {
    struct Case {
        const char* name;
        bool withAds;
        bool waitForAds;
        bool closeEarly;
    };
    // The first two cases have no video to show, and the press itself must lead to the camp. In
    // the third a video starts but is closed before it pays.
    const std::vector<Case> cases{
        {"no ads adaptor in the game", false, false, false},
        {"no video loaded yet", true, false, false},
        {"the video closed before its end", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WithAds = c.withAds;
        NewRun();
        MissionCompleteDialog& dialog = StartMission(c.waitForAds);
        dialog.Show(Goal(ResType::Skins, 10, true));
        // The press is accepted even when no video can play; the button stays a working way home.
        ASSERT_TRUE(ButtonAt(Panel(dialog), "RV").Press());
        if (c.closeEarly) {
            // Half a second is well before the pay-out at about one second, so this close must not
            // earn the bonus.
            Seconds(0.5);
            ASSERT_TRUE(AdNetwork::Close());
            WhileAdShows();
        }
        Frames(1);
        EXPECT_TRUE(CampLoaded());
        // A paid bonus would show here as more than the 3 skins saved at the start, in the file or
        // in the camp's state.
        EXPECT_EQ(ReadSave()->ResSkins, 3);
        EXPECT_EQ(SceneState()->ResSkins, 3);
    }
}

}  // namespace
