// The whole loop across scenes, headless, with the game's own scenes and save file:
// camp → mission → won → reward → camp, the revive offer after heavy losses, a
// mission lost by the last death, the bonus of a watched video, a gathering mission
// ended from its control, and the campaign starting over after its last mission.
#include <algorithm>
#include <functional>

#include "camp/BaseBuildingController.h"
#include "camp/BuildingInteractionZoneController.h"
#include "camp/ContextDialogsController.h"
#include "camp/MissionCompleteDialog.h"
#include "camp/MissionDialogController.h"
#include "camp/ReviveDialog.h"
#include "camp/UIController.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/standins/AdNetwork.h"
#include "services/Analytics.h"
#include "tests/world/TribeFixture.h"
#include "world/AnimalController.h"
#include "world/GatheringController.h"
#include "world/HuntingController.h"
#include "world/WheatController.h"

namespace OmbraskTests {
namespace {

using Engine::Vector3;
using _0_Project::Scripts::Controllers::HuntingController;
using _0_Project::Scripts::Controllers::UI::MissionCompleteDialog;
using _0_Project::Scripts::Controllers::UI::ReviveDialog;

// Plays the game frame by frame and judges it by the active scene's name, the live State() and the
// save read back from disk by Saved(). Apart from the first, the tests write a starting save with
// Save(), load a scene and then move the chief, hit members or pay resources straight into the
// state to bring on the event under test. Scene changes take effect as frames run, so each button
// press or mission end is followed by frames before the new scene is checked. The ad network
// settings and the analytics switch are static, so the fixture changes them for each test and puts
// them back.
class CampaignTest : public TribeFixture {
protected:
    CampaignTest() {
        Engine::Vendor::AdNetworkSettings quick;
        quick.InitSeconds = 0;
        quick.LoadLatencySeconds = 0.1f;
        quick.RewardedSeconds = 2;
        quick.InterstitialSeconds = 1;
        quick.SkipDelaySeconds = 0.5f;
        Engine::Vendor::AdNetwork::SetSettings(quick);
        Template::Controllers::Analytics::LogEvents = false;
    }
    // Both values are static and outlive the fixture. Without this, tests that run later in the
    // same process would get the short ad times and silent analytics.
    ~CampaignTest() override {
        Engine::Vendor::AdNetwork::SetSettings(_previousAds);
        Template::Controllers::Analytics::LogEvents = true;
    }

    /// A gathered tribe with the campfire lit, then `change`, written as the game's save.
    std::shared_ptr<DataGameState> Save(const std::function<void(DataGameState&)>& change) {
        // The campfire level is set before `change` runs, so a test can still override it. The
        // returned pointer may be ignored, since the scenes load the written file.
        return SaveGathered([&](DataGameState& state) {
            SetLevel(state, "Campfire", 1);
            change(state);
        });
    }
    static std::shared_ptr<DataGameState> Saved() {
        auto saved = Velkor::Common::ToolSaver::Instance().Load<DataGameState>("/saves");
        // Throwing ends the test with a clear message, so callers can use the pointer without a
        // null check.
        if (!saved) throw std::runtime_error("no save");
        return saved;
    }
    static std::string SceneName() { return Engine::SceneManager::GetActiveScene()->Name(); }
    static const Template::Configs::ConfigMain& Config() {
        return *Velkor::Common::ToolBox::Get<Template::Configs::ConfigMain>();
    }

    /// Runs frames until `done` or `seconds` of game time; true when done.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        // Sixty frames count as one second, and the fraction is cut off: 0.5 gives 30 frames. The
        // condition is tested after each frame, so one frame runs even if it already held.
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            runtime.Frame();
            if (done()) return true;
        }
        return false;
    }
    /// Presses the button on `object`, as a finger would.
    static bool Press(Engine::GameObject* object) {
        // A null object or one without a button gives false, as does a button that refuses the
        // press, so callers need a single assertion for all three.
        auto* button = object ? object->GetComponent<Engine::Button>() : nullptr;
        return button && button->Press();
    }

    static Ombrask::Controllers::BaseBuildingController& Campfire() {
        for (auto* building : Engine::FindObjectsOfType<Ombrask::Controllers::BaseBuildingController>(true))
            if (building->BuildingId == "Campfire") return *building;
        throw std::runtime_error("no campfire");
    }
    /// The chief walks to the campfire, whose dialog starts the current mission.
    void StartMissionAtTheCampfire() {
        PutChief(Campfire().GetTransform().Position() + Vector3(0, 0, -3.2f));
        // The dialog opens in reaction to the chief's new position, which takes some frames to be
        // noticed.
        Seconds(0.5f);
        auto* dialogs = Velkor::Common::ToolBox::Get<Ombrask::UI::ContextDialogsController>();
        // A failed ASSERT leaves only this helper, not the calling test. That is why callers check
        // the scene name right after it.
        ASSERT_TRUE(dialogs);
        auto& missions = *dialogs->MissionDialog;
        ASSERT_TRUE(missions.GetGameObject().ActiveInHierarchy()) << "the mission dialog is up";
        ASSERT_TRUE(Press(&missions.ButtonBackground->GetGameObject())) << "the start button works";
        runtime.Frame();  // the mission's scene loads at the end of the frame
        runtime.Frame();  // and starts in the next
    }
    /// Hunts: the chief walks to the nearest living animal again and again.
    bool HuntUntilWon(float seconds) {
        auto* mission = Engine::FindObjectOfType<HuntingController>();
        if (!mission) return false;
        // Each step ends with one second of game time, so `seconds` is also the number of steps.
        for (int step = 0; step < static_cast<int>(seconds); ++step) {
            if (mission->Finished()) return true;
            Vector3 target{0};
            float best = 1e9f;
            const Vector3 chief = Member(0).GetTransform().Position();
            for (auto* animal : Engine::FindObjectsOfType<Ombrask::Controllers::AnimalController>()) {
                const float d = Engine::Math::Distance(animal->GetTransform().Position(), chief);
                // Distance and target change together, and dead animals are passed over. If none
                // is alive, `best` stays at 1e9 and the chief waits where he is.
                if (!animal->Dead() && d < best) best = d, target = animal->GetTransform().Position();
            }
            // The chief stops five units short of the animal and moves at most four units a step.
            // From 20 away he goes to 16; from 7 away he moves 2; at 6 or nearer he stays.
            if (best < 1e9f && best > 6) PutChief(chief + glm::normalize(target - chief) * std::min(best - 5, 4.0f));
            Seconds(1);
        }
        return mission->Finished();
    }
    static MissionCompleteDialog& CompleteDialog() {
        // The search passes true because tests poll this dialog while it is still hidden, waiting
        // for it to become active.
        auto* dialog = Engine::FindObjectOfType<MissionCompleteDialog>(true);
        if (!dialog) throw std::runtime_error("no mission-complete dialog");
        return *dialog;
    }
    /// Members fall to enemy spears.
    static void Kill(int count) {
        Engine::GameObject& spear = Engine::GameObject::Create("Enemy spear");
        spear.AddComponent<Engine::SphereCollider>().Radius = 0.1f;
        for (int i = 0; i < count; ++i) {
            // Victims are taken from the end of the list, so the chief at index 0 falls last. With
            // ten members, Kill(3) hits indices 9, 8 and 7. This counts on the list keeping its
            // length until frames run again, so don't advance frames inside the loop.
            auto& victim = Member(static_cast<int>(Crowd().Members.size()) - 1 - i);
            // The limit of 50 hits keeps the loop from running forever if a member cannot die.
            for (int hit = 0; hit < 50 && !victim.IsDead(); ++hit) {
                // The tag is set again before every hit, so each one counts as an enemy's whatever
                // the hit before did to the spear.
                spear.SetTag("BulletEnemy");
                victim.Hit(*spear.GetComponent<Engine::Collider>());
            }
        }
    }

    // Member initializers run before the constructor's body, so this holds the settings from
    // before the quick ones are set.
    Engine::Vendor::AdNetworkSettings _previousAds = Engine::Vendor::AdNetwork::Settings();
};

TEST_F(CampaignTest, AFreshTribeHuntsItsFirstMissionAndComesBackToCamp) {
    Load("CampScene");
    // The tutorial: the neutral cavemen join, the campfire is lit with the first wood.
    for (int i = 0; i < static_cast<int>(State().NeutralUnitsState.size()); ++i) {
        // The neutrals are found by their index in the scene, and the chief is put beside each in
        // turn so that it joins him.
        PutChief(Find("Neutrals/Neutral (" + std::to_string(i) + ")").GetTransform().Position() + Vector3(1.5f, 0, 0));
        Seconds(0.5f);
    }
    ASSERT_TRUE(State().AllNeutralUnitsCollected());
    State().WoodTransaction(5);  // what the groves give
    PutChief(Campfire().GetTransform().Position() + Vector3(0, 0, -3.2f));
    ASSERT_TRUE(RunUntil([] { return Campfire().CurrentLevel() == 1; }, 5));
    StartMissionAtTheCampfire();
    ASSERT_EQ(SceneName(), "HuntingScene");
    {
        auto saved = Saved();  // written when the camp ended
        EXPECT_EQ(saved->GetBuildingLevel("Campfire"), 1);
        EXPECT_EQ(saved->Crowd.size(), 5u);
        EXPECT_EQ(saved->CurrentMission, 0);
    }
    // Read after the hunting scene has loaded and before any animal falls, so the later comparison
    // counts only what this mission brought.
    const int foodBefore = State().ResFood;
    ASSERT_TRUE(HuntUntilWon(180)) << "the first hunt is won within three minutes";
    EXPECT_EQ(State().CurrentMission, 1);
    EXPECT_TRUE(State().FirstRaidShown);
    ASSERT_TRUE(RunUntil([] { return CompleteDialog().GetGameObject().ActiveInHierarchy(); }, 2));
    MissionCompleteDialog& dialog = CompleteDialog();
    EXPECT_TRUE(dialog.RVBtn->ActiveInHierarchy()) << "the first hunt offers the video";
    EXPECT_FALSE(dialog.CollectBtn->ActiveInHierarchy());
    // The collect button is held back for LoseCollectTimerS seconds while the video is offered.
    // The extra half second leaves room for the frames around that limit.
    ASSERT_TRUE(RunUntil([&] { return dialog.CollectBtn->ActiveInHierarchy(); }, Config().LoseCollectTimerS + 0.5f));
    ASSERT_TRUE(Press(dialog.CollectBtn.Get()));
    runtime.Frame();
    ASSERT_EQ(SceneName(), "CampScene");

    auto saved = Saved();
    EXPECT_EQ(saved->CurrentMission, 1);
    // A lower bound, because the hunt may bring in more food than the mission asks for.
    EXPECT_GE(saved->ResFood, foodBefore + 6);
    EXPECT_FALSE(saved->NeedToShowRevive);
    // Gives the revive dialog time to appear, so the next check would catch one that opens late.
    Seconds(0.5f);
    EXPECT_FALSE(Engine::FindObjectOfType<ReviveDialog>(true)->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(Crowd().Members.size(), 5u);
}

TEST_F(CampaignTest, HeavyLossesInAWonMissionAreOfferedBackAtTheCamp) {
    // Ten members start, so three deaths leave the seven that the last line expects.
    Save([](DataGameState& state) { state.Crowd = {0, 1, 2, 3, 4, 1, 2, 3, 4, 1}; });
    Load("HuntingScene");
    Kill(3);
    Seconds(0.2f);
    // The mission's whole goal is paid straight into the state, which wins it without a hunt and
    // leaves the three deaths as the only losses.
    State().FoodTransaction(Config().GetMission(0).MissionTask.Value);
    ASSERT_TRUE(RunUntil([] { return CompleteDialog().GetGameObject().ActiveInHierarchy(); }, 3));
    EXPECT_TRUE(State().NeedToShowRevive);
    EXPECT_EQ(State().LostUnits, 3);
    MissionCompleteDialog& dialog = CompleteDialog();
    ASSERT_TRUE(RunUntil([&] { return dialog.CollectBtn->ActiveInHierarchy(); }, Config().LoseCollectTimerS + 0.5f));
    ASSERT_TRUE(Press(dialog.CollectBtn.Get()));
    runtime.Frame();
    ASSERT_EQ(SceneName(), "CampScene");
    Seconds(0.2f);
    auto* revive = Engine::FindObjectOfType<ReviveDialog>(true);
    ASSERT_TRUE(revive->GetGameObject().ActiveInHierarchy());
    // The text is checked after the camp has loaded, so the count must have travelled from the
    // mission through the save.
    EXPECT_EQ(revive->YouLostNUnitsText->Value, "You Lost 3 Units");
    EXPECT_FALSE(State().NeedToShowRevive) << "offered once";
    EXPECT_EQ(State().LostUnits, 0);
    EXPECT_EQ(Crowd().Members.size(), 7u);
}

TEST_F(CampaignTest, AMissionLostByTheLastDeathShowsTheFailedDialogWhoseButtonGoesBackToCampWithTheOffer) {
    // Two members, so Kill(2) takes the chief as well and nobody is left to go on.
    Save([](DataGameState& state) { state.Crowd = {0, 3}; });
    Load("HuntingScene");
    auto* hud = Engine::FindObjectOfType<Ombrask::UI::UIController>();
    ASSERT_TRUE(hud);
    Kill(2);
    Seconds(0.2f);
    ASSERT_TRUE(hud->MissionFailDialog->ActiveInHierarchy());
    EXPECT_TRUE(State().NeedToShowRevive);
    Engine::Button* back = nullptr;
    std::vector<Engine::Button*> buttons;
    hud->MissionFailDialog->GetComponentsInChildren(buttons);
    if (!buttons.empty()) back = buttons.front();
    ASSERT_TRUE(back && back->Press());
    runtime.Frame();
    ASSERT_EQ(SceneName(), "CampScene");
    // The frame before loads the camp; this one starts its components, which fill the crowd.
    runtime.Frame();
    EXPECT_EQ(Crowd().Members.size(), 1u) << "the chief comes back alone";
    Seconds(0.2f);
    auto* revive = Engine::FindObjectOfType<ReviveDialog>(true);
    ASSERT_TRUE(revive->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(revive->LostUnitsShown(), 1) << "two started; the chief came back";
}

TEST_F(CampaignTest, AWatchedVideoInTheMissionCompleteDialogPaysTheBonusIntoTheSave) {
    Save([](DataGameState& state) { state.ResFood = 3; });
    Load("HuntingScene");
    Seconds(3);  // the ads adaptor has a video ready (the shipped network settings)
    const auto mission = Config().GetMission(0);
    // The video must be on offer for this mission, or the button pressed below would have no part
    // in it.
    ASSERT_TRUE(mission.ShowRewarded);
    State().FoodTransaction(mission.MissionTask.Value);
    ASSERT_TRUE(RunUntil([] { return CompleteDialog().GetGameObject().ActiveInHierarchy(); }, 3));
    ASSERT_TRUE(Press(CompleteDialog().RVBtn.Get()));
    // The video plays to its end (headless, it then closes by itself): the reward,
    // then back to the camp.
    ASSERT_TRUE(Engine::Vendor::AdNetwork::Screen().Showing);
    // Thirty seconds is only an upper limit; the rewarded video lasts two with the fixture's
    // settings.
    ASSERT_TRUE(RunUntil([] { return SceneName() == "CampScene"; }, 30));
    // The bonus is cut to a whole number, not rounded. With a multiplier of 1.5 and a goal of 5,
    // for example, it is 7, and the total 3 + 5 + 7 = 15.
    const int bonus = static_cast<int>(Config().Multiplier * static_cast<float>(mission.MissionTask.Value));
    EXPECT_EQ(Saved()->ResFood, 3 + mission.MissionTask.Value + bonus);
    EXPECT_EQ(State().ResFood, 3 + mission.MissionTask.Value + bonus);
}

TEST_F(CampaignTest, AGatheringMissionEndsFromItsControlWithOneSkin) {
    Save([](DataGameState& state) { state.CurrentMission = 1; });  // "Wheat fields"
    Load("CampScene");
    StartMissionAtTheCampfire();
    ASSERT_EQ(SceneName(), "GatheringScene");
    auto* mission = Engine::FindObjectOfType<_0_Project::Scripts::Controllers::GatheringController>();
    ASSERT_TRUE(mission);
    // Walk through the field: every ripe patch gives one food.
    const int food = State().ResFood;
    int patches = 0;
    // Four patches are enough; each stop lasts 0.3 seconds so that the patch can be gathered
    // before the chief moves on.
    for (auto* wheat : Engine::FindObjectsOfType<Ombrask::Controllers::WheatController>()) {
        PutChief(wheat->GetTransform().Position());
        Seconds(0.3f);
        ++patches;
        if (patches == 4) break;
    }
    // At least one food for each of the four patches; walking between them may gather others.
    EXPECT_GE(State().ResFood, food + 4);
    mission->EndMission();
    runtime.Frame();
    ASSERT_EQ(SceneName(), "CampScene");
    auto saved = Saved();
    EXPECT_EQ(saved->CurrentMission, 2);
    EXPECT_EQ(saved->ResSkins, 1);
}

TEST_F(CampaignTest, AfterTheLastMissionTheCampaignStartsOver) {
    Save([](DataGameState& state) {
        // The list is indexed from 0 to 8, so 9 is the first index past its end.
        state.CurrentMission = 9;  // every mission of the list played once
    });
    Load("CampScene");
    // Guards the 9 written above: with a longer list that index would name a real mission, and the
    // test would no longer reach the wrap.
    ASSERT_EQ(static_cast<int>(Config().MissionsList.size()), 9);
    StartMissionAtTheCampfire();
    ASSERT_EQ(SceneName(), "HuntingScene");
    auto* mission = Engine::FindObjectOfType<HuntingController>();
    ASSERT_TRUE(mission);
    // Index 9 must lead back to the first entry, not stop the campaign or read past the list.
    EXPECT_EQ(mission->CurrentMission().MissionName, Config().MissionsList.front().MissionName);
    EXPECT_NE(Find("Levels/Level (0)").GetTransform().Parent(), nullptr);
}

}  // namespace
}  // namespace OmbraskTests
