// The goal pointer's rule, situation by situation: what a new player is pointed at in
// the camp (neutrals, the campfire's wood, room and people for the next mission) and
// in a mission (the nearest prey, trunk or ripe patch, nothing once the goal is met).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/GoalRule.h"

namespace {

using Ombrask::Controllers::ChooseGoal;
using Ombrask::Controllers::Goal;
using Ombrask::Controllers::GoalBuilding;
using Ombrask::Controllers::GoalKind;
using Ombrask::Controllers::GoalNeeds;
using Ombrask::Controllers::GoalScene;
using Ombrask::Controllers::GoalSnapshot;
using Role = GoalBuilding::Role;
using V = Engine::Vector3;

// The camp as the rule sees it: the campfire (index 0), two huts, the armory (3).
struct Camp {
    // The three numbers in Lacks start with wood and end with skins. A lit fire still lacks 20
    // wood for more, yet a row with no wood and people enough expects the mission to start here,
    // so these needs must not send the chief to chop.
    GoalBuilding Fire{.Is = Role::Campfire, .Position = {0, 0, 9}, .Level = 1, .Loadable = true, .Lacks = {20, 10, 0}};
    GoalBuilding Hut1{.Is = Role::Hut, .Position = {-10, 0, 6}, .Level = 0, .Loadable = true, .Lacks = {10, 0, 0}};
    // This hut lacks nothing but cannot be loaded. With no room and 3 wood the expected goal is a
    // trunk, so a rule that took empty needs for paid ones would fail by choosing index 2.
    GoalBuilding Hut2{.Is = Role::Hut, .Position = {-6, 0, 18}, .Level = 0, .Loadable = false, .Lacks = {}};
    GoalBuilding Armory{.Is = Role::Armory, .Position = {10, 0, 6}, .Level = 1, .Loadable = true, .Lacks = {30, 0, 10}};
};

// The defaults are a lit fire and five people where five are needed, so a row names only what
// differs. Designated initializers must follow the order of declaration, which a new field has to
// respect.
struct Case {
    std::string Name{};
    GoalScene Scene = GoalScene::Camp;
    std::vector<V> Neutrals{};
    bool FireUnlit = false;
    // Used only with FireUnlit. Against these 5 wood, a stock of 2 points at a trunk and a stock
    // of 5 at the fire itself.
    GoalNeeds FireLacks{5, 0, 0};
    bool ArmoryUnbuilt = false;
    int Wood = 0, Food = 0, Skins = 0;
    // Needed is compared with Tribe first, then with Room. Five of five start the mission; needing
    // six with room for five asks for a hut; needing six with room for seven asks for the armory,
    // where a person costs Price in food.
    int Tribe = 5, Room = 5, Needed = 5, Price = 10;
    std::vector<V> Prey{};
    std::vector<V> Wheat{};
    std::vector<V> Pickups{};
    bool WoodTask = false, GoalReached = false;
    bool NoTrees = false;
    // What the pointer must show.
    GoalKind Kind;
    V Target{0};
    // An index into the buildings list of the test body, or -1 when the goal is no building.
    int Building = -1;
};

class GoalRuleTest : public ::testing::TestWithParam<Case> {};

TEST_P(GoalRuleTest, PointsAtTheNextThingToDo) {
    const Case& c = GetParam();
    // Built anew for each row, so the changes below cannot leak into the next one.
    Camp camp;
    if (c.FireUnlit) {
        camp.Fire.Level = 0;
        camp.Fire.Lacks = c.FireLacks;
    }
    // Level 0 makes the armory something to build first. Its 5 skins against a default stock of
    // none are what turn the goal to prey or to a skin on the ground.
    if (c.ArmoryUnbuilt) {
        camp.Armory.Level = 0;
        camp.Armory.Lacks = {0, 0, 5};
    }
    // The order gives each building its index, and the rows expect 0 for the fire, 1 for the first
    // hut and 3 for the armory. Reordering this list breaks them.
    const std::vector<GoalBuilding> buildings{camp.Fire, camp.Hut1, camp.Hut2, camp.Armory};
    // A grove: the nearest trunk is the one the arrow must name, not the grove's middle.
    const std::vector<V> trees = c.NoTrees ? std::vector<V>{} : std::vector<V>{{20, 0, 0}, {6, 0, 1}, {22, 0, 3}};
    GoalSnapshot s;
    s.Scene = c.Scene;
    // With the chief at the origin, a point's distance is simply its length: the prey at {-12, 0,
    // -2} is about 12.2 away and wins over the one at 40.
    s.Chief = {0, 0, 0};
    s.Neutrals = c.Neutrals;
    s.Trees = trees;
    s.Prey = c.Prey;
    s.Wheat = c.Wheat;
    s.Pickups = c.Pickups;
    s.Buildings = buildings;
    s.Wood = c.Wood;
    s.Food = c.Food;
    s.Skins = c.Skins;
    s.Tribe = c.Tribe;
    s.Room = c.Room;
    s.PeopleNeeded = c.Needed;
    s.PeoplePrice = c.Price;
    s.WoodTask = c.WoodTask;
    s.GoalReached = c.GoalReached;

    const Goal goal = ChooseGoal(s);
    EXPECT_EQ(goal.Kind, c.Kind) << GoalKindName(goal.Kind);
    // A goal of None has no meaningful target, so a row expecting None leaves its own at the
    // default and the comparison is skipped. The building index is still checked, and must be -1.
    if (c.Kind != GoalKind::None) {
        EXPECT_FLOAT_EQ(goal.Target.x, c.Target.x);
        EXPECT_FLOAT_EQ(goal.Target.z, c.Target.z);
    }
    EXPECT_EQ(goal.Building, c.Building);
}

// The second of the three trunks, about 6.1 from the chief against 20 and 22.2. The middle of the
// grove would be near {16, 0, 1.3}, so an averaged target cannot pass.
const V kTrunk{6, 0, 1};
// This and the two positions below repeat those in Camp and must change with them.
const V kFire{0, 0, 9};
const V kHut1{-10, 0, 6};
const V kArmory{10, 0, 6};

// Several rows set a tempting wrong answer beside the right one. A skin 9 away beats prey at 4.2,
// while a skin at 40 loses to prey at 42.4, so nearness has a limit of its own and is no race
// between the two. Wheat at 0.7 or 0.3 counts as underfoot and is passed over. The wood hunt
// ignores prey 1.4 away. Names become test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Situations, GoalRuleTest,
    ::testing::Values(
        // The camp.
        Case{.Name = "NeutralsComeFirstTheNearestOfThem", .Neutrals = {{-4, 0, -24}, {3, 0, 2}}, .FireUnlit = true,
             .Wood = 50, .Tribe = 1, .Kind = GoalKind::Neutral, .Target = {3, 0, 2}},
        Case{.Name = "AnUnlitCampfireShortOfWoodSendsToTheNearestTrunk", .FireUnlit = true, .Wood = 2,
             .Kind = GoalKind::Tree, .Target = kTrunk},
        Case{.Name = "AnUnlitCampfireTheStockPaysForIsLoaded", .FireUnlit = true, .Wood = 5, .Kind = GoalKind::Building,
             .Target = kFire, .Building = 0},
        Case{.Name = "ALitCampfireWithPeopleEnoughStartsTheMission", .Wood = 0, .Tribe = 5, .Needed = 5,
             .Kind = GoalKind::Campfire, .Target = kFire, .Building = 0},
        Case{.Name = "NoRoomForTheNeededPeopleSendsToChopForAHut", .Wood = 3, .Tribe = 5, .Room = 5, .Needed = 6,
             .Kind = GoalKind::Tree, .Target = kTrunk},
        Case{.Name = "NoRoomAndTheWoodForTheHutInStockLoadsTheHut", .Wood = 10, .Tribe = 5, .Room = 5, .Needed = 6,
             .Kind = GoalKind::Building, .Target = kHut1, .Building = 1},
        Case{.Name = "AnUnbuiltArmoryShortOfSkinsSendsToThePrey", .ArmoryUnbuilt = true, .Tribe = 5, .Room = 7,
             .Needed = 6, .Prey = {{30, 0, 30}, {-5, 0, 5}}, .Kind = GoalKind::Prey, .Target = {-5, 0, 5}},
        Case{.Name = "ABuiltArmoryWithThePriceInFoodIsWhereToBuy", .Food = 10, .Tribe = 5, .Room = 7, .Needed = 6,
             .Price = 10, .Kind = GoalKind::Building, .Target = kArmory, .Building = 3},
        Case{.Name = "ThePriceShortWithTheGameGoneSendsToTheRipeWheatNotUnderfoot", .Food = 3, .Tribe = 5, .Room = 7,
             .Needed = 6, .Price = 10, .Wheat = {{0.5f, 0, 0.5f}, {8, 0, 0}}, .Kind = GoalKind::Wheat, .Target = {8, 0, 0}},
        Case{.Name = "WoodShortWithNoTreeLeftPointsNowhere", .FireUnlit = true, .Wood = 0, .NoTrees = true,
             .Kind = GoalKind::None},
        // The missions.
        Case{.Name = "AHuntPointsAtTheNearestPrey", .Scene = GoalScene::Hunt, .Prey = {{0, 0, 40}, {-12, 0, -2}},
             .Kind = GoalKind::Prey, .Target = {-12, 0, -2}},
        Case{.Name = "ASkinLyingNearComesBeforeThePrey", .Scene = GoalScene::Hunt, .Prey = {{3, 0, 3}},
             .Pickups = {{40, 0, 0}, {0, 0, -9}}, .Kind = GoalKind::Pickup, .Target = {0, 0, -9}},
        Case{.Name = "ASkinLyingFarWaitsWhilePreyLives", .Scene = GoalScene::Hunt, .Prey = {{30, 0, 30}},
             .Pickups = {{40, 0, 0}}, .Kind = GoalKind::Prey, .Target = {30, 0, 30}},
        Case{.Name = "WithThePreyAllDownAnySkinLeftIsPointedAt", .Scene = GoalScene::Hunt, .Pickups = {{40, 0, 0}},
             .Kind = GoalKind::Pickup, .Target = {40, 0, 0}},
        Case{.Name = "SkinsShortInTheCampAlsoPicksUpWhatLiesNear", .ArmoryUnbuilt = true, .Tribe = 5, .Room = 7,
             .Needed = 6, .Prey = {{-5, 0, 5}}, .Pickups = {{2, 0, 2}}, .Kind = GoalKind::Pickup, .Target = {2, 0, 2}},
        Case{.Name = "AHuntForWoodPointsAtTheNearestTrunk", .Scene = GoalScene::Hunt, .Prey = {{1, 0, 1}},
             .WoodTask = true, .Kind = GoalKind::Tree, .Target = kTrunk},
        Case{.Name = "AWonHuntPointsNowhere", .Scene = GoalScene::Hunt, .Prey = {{1, 0, 1}}, .GoalReached = true,
             .Kind = GoalKind::None},
        Case{.Name = "AHarvestLooksPastThePatchUnderfoot", .Scene = GoalScene::Harvest,
             .Wheat = {{0.3f, 0, 0}, {0, 0, 5}, {0, 0, 9}}, .Kind = GoalKind::Wheat, .Target = {0, 0, 5}},
        Case{.Name = "AHarvestAtItsGoalPointsNowhereTheEndControlIsHighlighted", .Scene = GoalScene::Harvest,
             .Wheat = {{0, 0, 5}}, .GoalReached = true, .Kind = GoalKind::None}),
    [](const ::testing::TestParamInfo<Case>& row) { return row.param.Name; });

}  // namespace
