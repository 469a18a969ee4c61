// A camp building: the loading order and pace, rising, the chief-only zone, the
// neutral cavemen that must join first, dependencies and the locked state, the
// warehouse's rule, the interstitial after the first raid, and the saved tally.
#include <gtest/gtest.h>

#include "engine/standins/AdNetwork.h"
#include "services/Analytics.h"
#include "tests/camp/CampFixture.h"
#include "tests/support/TempDataDir.h"

namespace OmbraskTests {
namespace {

// Drives building controllers frame by frame and compares the controller's level and tally with
// the stock and saved entry in the game state, and with the dialogs and signals that result. Tests
// put stock, buildings and crowd in place before Begin, and move the chief afterwards. Enter and
// Leave call the zone's trigger handlers directly, so loading starts at a known frame. Steps(1)
// runs 12 frames, one loading interval, while FramesUntil runs until a level changes or its frame
// limit is reached.
class BuildingTest : public CampFixture {};

struct LoadingCase {
    const char* Name;
    int Wood, Food, Skins;           // the stock
    Ombrask::Controllers::BuildingRequirements Need;
    // When the final step meets the requirement, its entry here documents the row but is not
    // compared, because the loop ends on the level change.
    std::vector<std::string> Steps;  // what each step loads ("" for nothing)
};

// The base fixture is already a gtest Test, so only WithParamInterface is added; TestWithParam
// would bring in a second Test base.
class BuildingLoadingTest : public BuildingTest, public ::testing::WithParamInterface<LoadingCase> {};

TEST_P(BuildingLoadingTest, EachStepLoadsOneUnitOfTheFirstShortResourceInStock) {
    const LoadingCase& row = GetParam();
    state->ResWood = row.Wood;
    state->ResFood = row.Food;
    state->ResSkins = row.Skins;
    // A second level keeps the building from finishing unseen when the first is met.
    Building& building = AddBuilding("Hut", {row.Need, Needs(99)});
    AddChief();
    Begin();
    Enter(building);
    for (std::size_t step = 0; step < row.Steps.size(); ++step) {
        // Taken as a copy, not a reference, so that the loading done by the next step cannot
        // change it.
        const Requirements before = building.LoadedResources();
        const int level = building.CurrentLevel();
        Steps(1);
        // A rise empties the tally, so comparing it with the earlier copy would no longer show
        // what was loaded. In WoodThenFoodThenSkins the third step ends the loop here.
        if (building.CurrentLevel() != level) break;  // the last step met the level
        const Requirements& after = building.LoadedResources();
        // The names are joined, so a step that loaded two resources would give "woodfood" and
        // fail. A jump of two units in one resource matches no line and leaves the string empty.
        std::string loaded;
        if (after.ResWood == before.ResWood + 1) loaded += "wood";
        if (after.ResFood == before.ResFood + 1) loaded += "food";
        if (after.ResSkins == before.ResSkins + 1) loaded += "skins";
        EXPECT_EQ(loaded, row.Steps[step]) << "step " << step;
    }
    const Requirements& loaded = building.LoadedResources();
    // What left the stock equals the tally only until the first rise clears it. WoodButNoFood
    // stays at level 0 with 3 wood loaded, so 10 - 3 = 7 must remain.
    if (building.CurrentLevel() == 0) {
        EXPECT_EQ(state->ResWood, row.Wood - loaded.ResWood);
        EXPECT_EQ(state->ResFood, row.Food - loaded.ResFood);
        EXPECT_EQ(state->ResSkins, row.Skins - loaded.ResSkins);
    }
}

// The rows cover order (wood, food, skins), skipping a resource that is short but out of stock,
// and people, who hold the level back without being loaded. Row names become test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Camp, BuildingLoadingTest,
    ::testing::Values(
        LoadingCase{"WoodButNoFood", 10, 0, 0, Needs(3, 2), {"wood", "wood", "wood", "", "", ""}},
        LoadingCase{"WoodBeforeSkins", 5, 0, 5, Needs(2, 0, 2), {"wood", "wood", "skins", "skins"}},
        LoadingCase{"WoodThenFoodThenSkins", 5, 5, 5, Needs(1, 1, 1), {"wood", "food", "skins"}},
        LoadingCase{"WhatIsShortAndInStock", 0, 0, 3, Needs(2, 2, 1), {"skins", "", ""}},
        LoadingCase{"PeopleAreNeverLoaded", 9, 9, 9, Needs(0, 0, 0, 2), {"", "", ""}}),
    [](const ::testing::TestParamInfo<LoadingCase>& row) { return std::string(row.param.Name); });

// With 15 frames between steps, units arrive at about frames 1, 16 and 31. The checks fall at
// frames 1, 11, 20 and 40, well away from those moments, so a frame of rounding does not matter.
TEST_F(BuildingTest, StepsComeOneIntervalApartAndStopWhenTheChiefLeaves) {
    state->ResWood = 20;
    Building& building = AddBuilding("Hut", {Needs(10)});
    building.ResGatherInterval = 0.25f;  // 15 frames
    AddChief();
    Begin();
    Enter(building);
    Frames(1);
    EXPECT_EQ(building.LoadedResources().ResWood, 1) << "the first step comes at once";
    Frames(10);
    EXPECT_EQ(building.LoadedResources().ResWood, 1);
    Frames(9);
    EXPECT_EQ(building.LoadedResources().ResWood, 2);
    Frames(20);
    EXPECT_EQ(building.LoadedResources().ResWood, 3);

    Leave(building);
    // Two seconds would hold about eight more steps if loading went on, and the 17 wood left in
    // stock could pay for them.
    Seconds(2);
    EXPECT_EQ(building.LoadedResources().ResWood, 3) << "loading stops at once";
    EXPECT_EQ(state->ResWood, 17);
    EXPECT_EQ(state->GetBuildingState("Hut")->LoadedResources->ResWood, 3) << "the tally is the saved record";
}

TEST_F(BuildingTest, AMetRequirementRaisesTheLevelEmptiesTheTallyAndTellsEveryone) {
    state->ResWood = 10;
    Building& building = AddBuilding("Hut", {Needs(2), Needs(5)});
    AddChief();
    // Both counters exist before Begin, so they are there for the signals of the first load.
    SignalCounter<Template::SignalBuildingUpgrade> upgrades;
    SignalCounter<Template::SignalUIOnGameStateChanged> changes;
    Begin();
    Enter(building);
    FramesUntil([&] { return building.CurrentLevel() == 1; }, 60);
    ASSERT_EQ(building.CurrentLevel(), 1);
    EXPECT_EQ(state->GetBuildingLevel("Hut"), 1);
    EXPECT_EQ(upgrades.Heard.size(), 1u);
    EXPECT_EQ(building.LoadedResources().ResWood, 0);
    EXPECT_EQ(state->ResWood, 8);
    // The raised entry shares the building's tally, so later loading is still saved.
    Steps(1);
    // One interval after the rise gives exactly one unit towards the second level's 5.
    EXPECT_EQ(building.LoadedResources().ResWood, 1);
    EXPECT_EQ(state->GetBuildingState("Hut")->LoadedResources->ResWood, 1);
    EXPECT_GE(changes.Heard.size(), 4u) << "three transactions and the rise";
}

TEST_F(BuildingTest, OnlyTheChiefIsNoticedByTheZone) {
    state->ResWood = 10;
    Building& building = AddBuilding("Hut", {Needs(5)});
    AddCrowd({0, 1, 2}, {20, 0, 20});
    Begin();
    // Member 1 is an ordinary caveman; handing his collider straight to the handler tests the
    // zone's own filter, apart from the physics.
    ZoneOf(building).OnTriggerEnter(*Member(1).GetGameObject().GetComponent<Engine::Collider>());
    Seconds(1);
    EXPECT_FALSE(ZoneOf(building).InZone);
    EXPECT_EQ(building.LoadedResources().ResWood, 0);

    // Walking in for real: the physics reports the chief's capsule in the trigger.
    Put(Member(0), building.GetTransform().Position() + Vector3(1, 0, 0));
    // The chief now stands 1 m from the centre of a zone that reaches 2 m each way, and gets a few
    // frames for the trigger to be reported.
    Frames(3);
    EXPECT_TRUE(ZoneOf(building).InZone);
    Put(Member(0), {20, 0, 20});
    Frames(3);
    EXPECT_FALSE(ZoneOf(building).InZone);
}

TEST_F(BuildingTest, NothingLoadsOrRisesBeforeEveryNeutralCavemanHasJoined) {
    state->NeutralUnitsState.assign(3, true);
    state->NeutralUnitsState[1] = false;
    state->ResWood = 10;
    Building& campfire = AddBuilding("Campfire", {Needs(2)});
    Building& free = AddBuilding("Shrine", {Needs(0)}, {10, 0, 0});  // needs nothing at all
    GameObject& sign = Child("Campfire Sign");
    campfire.TutorSign = sign;
    AddChief();
    Dialogs& dialogs = AddDialogs();
    Begin();
    Enter(campfire);
    Seconds(1);
    EXPECT_EQ(campfire.LoadedResources().ResWood, 0);
    EXPECT_EQ(free.CurrentLevel(), 0);
    EXPECT_EQ(Shown(dialogs), nullptr) << "entering opened no dialog";
    EXPECT_FALSE(sign.ActiveSelf());

    // The flag is written directly with no signal raised, so the buildings have to notice it in
    // their next frame.
    state->NeutralUnitsState[1] = true;
    Frames(1);
    EXPECT_EQ(free.CurrentLevel(), 1) << "a level that needs nothing rises in the first frame";
    EXPECT_TRUE(sign.ActiveSelf()) << "the sign points at the unlit campfire";
    // The chief never left the zone, so loading begins without a new Enter. Two wood need only
    // about 13 of these 60 frames.
    Seconds(1);
    EXPECT_EQ(campfire.CurrentLevel(), 1);
    EXPECT_FALSE(sign.ActiveSelf());
}

TEST_F(BuildingTest, ZeroRequirementsRiseOneLevelPerFrameWithoutTheChief) {
    Building& building = AddBuilding("Totem", {Needs(0), Needs(0), Needs(0), Needs(4)});
    AddChief();
    Begin();  // the first frame
    EXPECT_EQ(building.CurrentLevel(), 1);
    Frames(1);
    EXPECT_EQ(building.CurrentLevel(), 2);
    // The first of these frames gives level 3; the other four show that the rise stops at the
    // level that needs 4 wood, since the chief is far away.
    Frames(5);
    EXPECT_EQ(building.CurrentLevel(), 3);
    EXPECT_EQ(state->GetBuildingLevel("Totem"), 3);
}

TEST_F(BuildingTest, AnUnmetDependencyShowsTheConditionDialogAndLoadsNothing) {
    state->ResWood = 10;
    Building& hut = AddBuilding("Hut", {Needs(1), After(Needs(3), "Campfire", 2)});
    AddBuilding("Campfire", {Needs(50), Needs(50)}, {12, 0, 0});
    // This follows AddBuilding, which makes sure the state has an entry for the campfire to raise.
    state->UpgradeBuildingLevel("Campfire");  // level 1 of the 2 the hut's second level wants
    AddChief();
    Dialogs& dialogs = AddDialogs();
    Begin();
    Enter(hut);
    FramesUntil([&] { return hut.CurrentLevel() == 1; }, 60);
    ASSERT_EQ(hut.CurrentLevel(), 1);
    Seconds(1);
    EXPECT_EQ(hut.LoadedResources().ResWood, 0);
    // Only the first level's single wood was spent, although the chief stood in the zone for
    // another second with 9 in stock.
    EXPECT_EQ(state->ResWood, 9);
    ASSERT_NE(Shown(dialogs), nullptr);
    EXPECT_EQ(Shown(dialogs), &dialogs.BuildingConditionDialog->GetGameObject());
}

TEST_F(BuildingTest, ALockedBuildingIsHiddenAndUnlocksInTheFrameItsDependencyStands) {
    state->ResWood = 10;
    Building& campfire = AddBuilding("Campfire", {Needs(2), Needs(20)});
    Building& hut = AddBuilding("Hut", {After(Needs(4), "Campfire", 1)}, {12, 0, 0});
    AddChief();
    Begin();
    GameObject& hutZone = ZoneOf(hut).GetGameObject();
    EXPECT_FALSE(hutZone.ActiveSelf());
    // The children include the levels, the zone and the dialog point, so a locked building shows
    // nothing and cannot be entered.
    for (int i = 0; i < hut.GetTransform().ChildCount(); ++i)
        EXPECT_FALSE(hut.GetTransform().GetChild(i).GetGameObject().ActiveSelf()) << i;

    Enter(campfire);
    // No frame is run between the campfire's rise and the checks below, so an unlock that came a
    // frame late would fail.
    const int frames = FramesUntil([&] { return campfire.CurrentLevel() == 1; }, 120);
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(hutZone.ActiveSelf()) << "unlocked by the upgrade's signal, in the same frame";
    EXPECT_FALSE(hut.GetTransform().Find("Level0")->GetGameObject().ActiveSelf())
        << "its levels are left to the animation states";
}

TEST_F(BuildingTest, TheWarehouseSendsTheChiefAwayAfterEachRise) {
    state->ResWood = 10;
    Building& warehouse = AddBuilding("Warehouse", {Needs(1), Needs(1), Needs(5)});
    AddChief();
    Dialogs& dialogs = AddDialogs();
    Begin();
    Enter(warehouse);
    FramesUntil([&] { return warehouse.CurrentLevel() == 1; }, 60);
    ASSERT_EQ(warehouse.CurrentLevel(), 1);
    // The rise itself clears InZone; no exit has been reported at this point.
    EXPECT_FALSE(ZoneOf(warehouse).InZone);
    EXPECT_EQ(Shown(dialogs), nullptr);
    // The second level costs one wood and 9 are in stock, so only the cleared zone flag can hold
    // it back here.
    Seconds(1);
    EXPECT_EQ(warehouse.CurrentLevel(), 1) << "nothing loads until the chief comes back";

    Leave(warehouse);
    Enter(warehouse);
    FramesUntil([&] { return warehouse.CurrentLevel() == 2; }, 60);
    EXPECT_EQ(warehouse.CurrentLevel(), 2);
    EXPECT_FALSE(ZoneOf(warehouse).InZone);
}

TEST_F(BuildingTest, TheTopLevelKeepsItsLookAndOpensNoDialog) {
    state->ResWood = 10;
    Building& hut = AddBuilding("Hut", {Needs(1)});
    AddChief();
    Dialogs& dialogs = AddDialogs();
    Begin();
    Enter(hut);
    FramesUntil([&] { return hut.CurrentLevel() == 1; }, 60);
    Leave(hut);
    Enter(hut);
    Seconds(1);
    EXPECT_EQ(Shown(dialogs), nullptr);
    EXPECT_EQ(state->ResWood, 9);
    EXPECT_FALSE(hut.NextLevelAvailable());
    // Calling the upgrade directly past the top must log an error and leave the level as it was.
    hut.BuildingUpgrade();
    EXPECT_TRUE(Logged(Engine::LogLevel::Error, "next level not available for Hut"));
    EXPECT_EQ(hut.CurrentLevel(), 1);
}

TEST_F(BuildingTest, ABuildingTheSaveDoesNotKnowGetsAnEntrySoItsProgressIsSaved) {
    state->ResWood = 10;
    Building& building = AddBuilding("Hut", {Needs(3), Needs(3)});
    // AddBuilding has just made this entry, so it is removed again before Begin to imitate a save
    // without the building.
    std::erase_if(state->BuildingStates, [](const auto& entry) { return entry->BuildingId == "Hut"; });
    AddChief();
    Begin();
    EXPECT_TRUE(Logged(Engine::LogLevel::Warning, "building 'Hut' has no entry in the game state"));
    Enter(building);
    FramesUntil([&] { return building.CurrentLevel() == 1; }, 120);
    EXPECT_EQ(state->GetBuildingLevel("Hut"), 1);
    // The entry added at the start must share the building's tally, even after a rise, or this
    // unit would be missing from the state.
    Steps(1);
    EXPECT_EQ(state->GetBuildingState("Hut")->LoadedResources->ResWood, 1);
}

// After the first raid, every rise asks for an interstitial (the ads adaptor's
// cool-down may hold it back; here it is off).
class BuildingInterstitialTest : public BuildingTest, public ::testing::WithParamInterface<bool> {
protected:
    // The network settings are shared by the whole process. No start-up delay and a 0.1 s load let
    // the test's one-second wait suffice.
    BuildingInterstitialTest() {
        Engine::Vendor::AdNetworkSettings quick;
        quick.InitSeconds = 0;
        quick.LoadLatencySeconds = 0.1f;
        Engine::Vendor::AdNetwork::SetSettings(quick);
        Template::Controllers::Analytics::LogEvents = false;
    }
    ~BuildingInterstitialTest() override {
        Engine::Vendor::AdNetwork::SetSettings(saved);
        Template::Controllers::Analytics::LogEvents = true;
    }
    // Member initialisers run before the constructor's body, so this holds the settings from
    // before the quick ones are set, and the destructor can put them back.
    Engine::Vendor::AdNetworkSettings saved = Engine::Vendor::AdNetwork::Settings();
    TempDataDir data;
};

TEST_P(BuildingInterstitialTest, ARiseShowsAnInterstitialOnlyAfterTheFirstRaid) {
    const bool raided = GetParam();
    config->InterCooldownS = 0;
    state->FirstRaidShown = raided;
    state->ResWood = 5;
    Building& hut = AddBuilding("Hut", {Needs(1), Needs(9)});
    AddChief();
    Begin();
    Engine::Instantiate(Template("vendor/AdsAdaptor.json"));  // a root of its own: it outlives scenes
    Seconds(1);  // the adaptor has an interstitial ready
    // Nothing may be showing yet, or an interstitial seen after the rise would prove nothing.
    ASSERT_FALSE(Engine::Vendor::AdNetwork::Screen().Showing);
    Enter(hut);
    ASSERT_GT(FramesUntil([&] { return hut.CurrentLevel() == 1; }, 60), 0);
    // The same single rise is made in both runs, so the raid flag alone decides whether the screen
    // shows.
    EXPECT_EQ(Engine::Vendor::AdNetwork::Screen().Showing, raided);
}

INSTANTIATE_TEST_SUITE_P(Camp, BuildingInterstitialTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "AfterTheFirstRaid" : "BeforeIt");
                         });

}  // namespace
}  // namespace OmbraskTests
