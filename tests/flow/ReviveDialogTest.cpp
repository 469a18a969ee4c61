// The camp's start after a raid (the shipped revive template with its ad starter):
// a pending revive opens the dialog once, otherwise the after-raid interstitial is
// tried; a watched video brings back one more member than were lost and reloads the
// camp; every way of declining keeps the losses but never leaves the tribe without
// its chief.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/ADStarter.h"
#include "camp/ReviveDialog.h"
#include "engine/ui/Text.h"
#include "tests/flow/FlowFixture.h"

namespace {

using _0_Project::Scripts::Controllers::ADStarter;
using _0_Project::Scripts::Controllers::UI::ReviveDialog;

// Brings a tribe home to the camp with losses pending and reads back what the dialog and the scene
// loads did. The short timer keeps the wait for the decline button at two seconds.
class ReviveDialogTest : public FlowTests::FlowFixture {
protected:
    ReviveDialogTest() { config->LoseCollectTimerS = 2; }

    /// A raid scene first (the ads adaptor is made there and its ads load), then the
    /// camp, started from a save with `crowd` and `lost` units waiting to be revived.
    void ReturnToCamp(std::vector<int> crowd, int lost, bool waitForAds = true) {
        // Written before a scene loads, because the scenes take their state from the save. The
        // flag follows the count: `lost` of 0 means that no revive is pending.
        SaveState([&](DataGameState& state) {
            state.Crowd = crowd;
            state.NeedToShowRevive = lost > 0;
            state.LostUnits = lost;
        });
        if (waitForAds) {
            Load("HuntingScene");
            Frames(1);
            WaitForAds();
            // Comes between the raid and the camp, so the reports checked later belong to the
            // camp's start and not to the loading of the ads.
            NewAdReports();
        }
        Load("CampScene");
        Frames(1);
    }
    static ReviveDialog& Dialog() { return Find<ReviveDialog>(); }
    static const GameObject& Panel() { return At(Dialog().GetGameObject(), "Panel"); }
    static bool DialogShown() { return Dialog().GetGameObject().ActiveInHierarchy(); }
    int CampLoads() const {
        int loads = 0;
        // The comparison adds 1 or 0. The raid scene loaded first is not counted, so a camp that
        // was not reloaded gives 1.
        for (const std::string& name : scenes.Loaded) loads += name == "CampScene";
        return loads;
    }
};

TEST_F(ReviveDialogTest, TheCampOffersAPendingReviveOnceOrTriesTheAfterRaidInterstitial) {
    struct Case {
        const char* name;
        int lost;
        float interCooldown;
        bool dialog;
        bool interstitialAsked;  // "raid_finish" reported
    };
    // The first case has no cool-down and still asks for no interstitial: a pending revive takes
    // its place. The last two differ in the cool-down alone, which decides whether "raid_finish"
    // is reported.
    const std::vector<Case> cases{
        {"4 units lost", 4, 0, true, false},
        {"no revive pending", 0, 0, false, true},
        {"no revive pending, within the cool-down", 0, 30, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRun();
        config->InterCooldownS = c.interCooldown;
        ReturnToCamp({0, 1}, c.lost);
        EXPECT_EQ(DialogShown(), c.dialog);
        EXPECT_EQ(Reported("raid_finish"), c.interstitialAsked);
        if (c.dialog) {
            EXPECT_EQ(At(Panel(), "Message").GetComponent<Engine::Text>()->Value, "You Lost 4 Units");
            EXPECT_EQ(Dialog().LostUnitsShown(), 4);
        }
        // Both values are cleared as the dialog opens, before the player has chosen, so a later
        // camp start finds nothing to offer.
        EXPECT_FALSE(SceneState()->NeedToShowRevive) << "the offer is made once";
        EXPECT_EQ(SceneState()->LostUnits, 0);
    }
}

TEST_F(ReviveDialogTest, AStarterWithoutItsDialogKeepsTheReviveForALaterCamp) {
    SaveState([](DataGameState& state) {
        state.NeedToShowRevive = true;
        state.LostUnits = 2;
    });
    CampHasRevive = false;
    // Replaces the usual camp with a bare one: the game and a starter whose dialog was not
    // assigned.
    scenes.Builders["CampScene"] = [this](Engine::Scene& scene) {
        AddGame(scene);
        GameObject::Create("Starter", &scene).AddComponent<ADStarter>();
    };
    Load("CampScene");
    Frames(1);
    EXPECT_TRUE(log.Contains("ReviveDialog is not set"));
    // The offer may be cleared only once it has been shown. Clearing it here would lose the two
    // units without the player being asked.
    EXPECT_TRUE(SceneState()->NeedToShowRevive);
    EXPECT_EQ(SceneState()->LostUnits, 2);
}

TEST_F(ReviveDialogTest, AWatchedVideoBringsBackOneMoreThanWereLostAndReloadsTheCamp) {
    struct Case {
        const char* name;
        float closeAfter;  // headless: when the video closes
    };
    const std::vector<Case> cases{
        {"the video closes at its end", -1},
        {"the player closes it half a second after it paid", 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ads.HeadlessCloseAfterSeconds = c.closeAfter;
        NewRun();
        ReturnToCamp({0, 2}, 4);
        // Keeps the first camp's state for the comparison at the end; after the reload
        // SceneState() gives the new camp's.
        const auto state = SceneState();
        ASSERT_TRUE(DialogShown());
        ASSERT_TRUE(ButtonAt(Panel(), "RVBtn").Press());
        EXPECT_TRUE(Reported("revive_dialog"));
        WhileAdShows();
        Frames(2);

        // One load from ReturnToCamp and one from the pay-out. The same 2 is expected in both
        // cases, so the count relies on NewRun starting the list of loads afresh.
        ASSERT_EQ(CampLoads(), 2) << "the camp reloads after the pay-out";
        const std::vector<int> crowd = ReadSave()->Crowd;
        ASSERT_EQ(crowd.size(), 7u) << "2 members and 4 + 1 revived";
        EXPECT_EQ(crowd[0], 0);
        EXPECT_EQ(crowd[1], 2);
        const int templates = static_cast<int>(config->CharacterPrefabs.size());
        // Starts behind the two old members, whose order must hold. Which templates the five new
        // ones get is left open; each must lie from 1 to the last index, as 0 is the chief's.
        for (std::size_t i = 2; i < crowd.size(); ++i) {
            EXPECT_GE(crowd[i], 1) << "never the chief's template";
            EXPECT_LT(crowd[i], templates);
        }
        EXPECT_EQ(state->Crowd, crowd) << "the paying scene's state is what was saved";
        EXPECT_EQ(SceneState()->Crowd, crowd) << "the reloaded camp starts from it";
        EXPECT_FALSE(DialogShown()) << "the reloaded camp offers no second revive";
    }
}

TEST_F(ReviveDialogTest, DecliningKeepsTheLossesButNeverTheChief) {
    struct Case {
        const char* name;
        std::vector<int> crowd;
        float interCooldown;
        bool adsReady;
        enum { NoThanks, Video, VideoClosedEarly } how;
        std::vector<int> after;
        bool interstitialAsked;  // "on_revive_lose_btn" reported
    };
    // An empty tribe comes out as {0}, the chief alone, and {0, 3} stays as it is; the 3 lost
    // units don't return in either case. Pressing the video button without a paid video counts as
    // declining, so it too asks for the interstitial unless the cool-down holds it back.
    const std::vector<Case> cases{
        {"'No, thanks' with every member dead", {}, 0, true, Case::NoThanks, {0}, true},
        {"'No, thanks' within the cool-down", {0, 3}, 30, true, Case::NoThanks, {0, 3}, false},
        {"no video loaded", {}, 0, false, Case::Video, {0}, true},
        {"the video closed before its end", {0, 3}, 0, true, Case::VideoClosedEarly, {0, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRun();
        config->InterCooldownS = c.interCooldown;
        ReturnToCamp(c.crowd, 3, c.adsReady);
        ASSERT_TRUE(DialogShown());
        if (c.how == Case::NoThanks) {
            Engine::Button& lose = ButtonAt(Panel(), "LoseBtn");
            // ReturnToCamp has already run one frame with the dialog open, so this stops two
            // frames short of the timer. The three frames after the refused press end one frame
            // past it.
            Frames(VendorTests::FramesIn(2) - 3);
            EXPECT_FALSE(lose.Press()) << "hidden until LoseCollectTimerS";
            Frames(3);
            ASSERT_TRUE(lose.Press());
        } else {
            ASSERT_TRUE(ButtonAt(Panel(), "RVBtn").Press());
            if (c.how == Case::VideoClosedEarly) {
                // Closes the video before it has paid, so the dialog must treat it as a refusal.
                Seconds(0.3);
                ASSERT_TRUE(AdNetwork::Close());
                WhileAdShows();
            }
        }
        Frames(1);
        EXPECT_FALSE(DialogShown());
        EXPECT_EQ(SceneState()->Crowd, c.after);
        EXPECT_EQ(Reported("on_revive_lose_btn"), c.interstitialAsked);
        EXPECT_EQ(CampLoads(), 1) << "the camp goes on without a reload";
    }
}

TEST_F(ReviveDialogTest, WithoutTemplatesBesidesTheChiefsAPaidReviveAddsNoBrokenMembers) {
    // Leaves the chief's template alone in the list, so the range for revived members, 1 to the
    // last index, is empty. Set before the camp loads.
    config->CharacterPrefabs.resize(1);
    ReturnToCamp({0}, 2);
    ASSERT_TRUE(ButtonAt(Panel(), "RVBtn").Press());
    WhileAdShows();
    Frames(1);
    // The video was paid for 2 + 1 members, yet none can be made. The tribe must stay {0} rather
    // than gain a second chief or an index outside the list, and the log names the reason.
    EXPECT_EQ(ReadSave()->Crowd, std::vector<int>{0});
    EXPECT_TRUE(log.Contains("CharacterPrefabs has 1 template(s)"));
}

}  // namespace
