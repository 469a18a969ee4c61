// The tribe's progress record and the balance records around it: each resource
// change is announced once, building lookups and upgrades, the member price and
// the tribe's limit, the mission list's wrap-around, a level's requirements and a
// weapon's availability.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "framework/IReceive.h"
#include "framework/ToolBox.h"
#include "state/BuildingRequirements.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/ItemWeapon.h"
#include "state/Signals.h"

namespace {

using Ombrask::Controllers::BuildingRequirements;
using Template::SignalUIOnGameStateChanged;
using Template::Configs::ConfigMain;
using Template::Configs::Mission;
using Template::Data::BuildingState;
using Template::Data::DataGameState;
using Velkor::Common::ToolBox;

// Progress and balance records are built by hand in memory, changed through their methods and
// compared field by field, without a scene or a running engine. The fixture empties the registry
// and the signal bus, then registers a default ConfigMain, which supplies the member price, and a
// counter that goes up with each announced change. That counter separates operations that
// announce, such as the stock transactions, from silent ones such as BuyBuilding. Building entries
// are held by shared pointer, so the tests can compare identity as well as content. The later
// tests check ConfigMain, BuildingRequirements and ItemWeapon without the fixture.
std::shared_ptr<BuildingState> Building(std::string id, int level) {
    auto building = std::make_shared<BuildingState>();
    building->BuildingId = std::move(id);
    building->BuildingLevel = level;
    building->LoadedResources = std::make_shared<BuildingRequirements>();
    return building;
}

// A small camp: a campfire at level 2, an unbuilt armory and a house at level 1.
DataGameState SmallCamp() {
    DataGameState state;
    // The order matters: later tests expect the campfire at index 0 and the armory at index 1.
    state.BuildingStates = {Building("Campfire", 2), Building("Armory", 0), Building("House1", 1)};
    // One member, whose value is 0; the size of Crowd is the number of members.
    state.Crowd = {0};
    return state;
}

// Counts the announcements of a changed state.
class ChangeCounter : public Velkor::Common::IReceive<SignalUIOnGameStateChanged> {
public:
    // The tests read this directly and set it back to 0 between cases.
    int Count = 0;
    void HandleSignal(SignalUIOnGameStateChanged) override { ++Count; }
};

// A clean registry holding a default ConfigMain, and a counter on the bus.
class DataGameStateTest : public ::testing::Test {
protected:
    // The registry and the bus are emptied before anything is added, so a config or listener left
    // by another test can neither answer nor count here.
    void SetUp() override {
        ToolBox::Clear();
        ToolBox::Signals().Dispose();
        ToolBox::Add(config);
        // The bus refers to the fixture's own counter and does not own it, which is why TearDown
        // has to empty the bus before the counter is destroyed.
        ToolBox::Signals().Add<SignalUIOnGameStateChanged>(changes);
    }
    void TearDown() override {
        ToolBox::Signals().Dispose();
        ToolBox::Clear();
    }

    // Shared with the registry, so a test that edits its prices changes what DataGameState reads.
    std::shared_ptr<ConfigMain> config = std::make_shared<ConfigMain>();
    ChangeCounter changes;
    DataGameState state = SmallCamp();
};

TEST_F(DataGameStateTest, EachTransactionChangesItsStockAndAnnouncesOnceEvenForZero) {
    struct Case {
        const char* name;
        void (DataGameState::*transaction)(int);
        int DataGameState::*stock;
    };
    const std::vector<Case> cases{{"wood", &DataGameState::WoodTransaction, &DataGameState::ResWood},
                                  {"food", &DataGameState::FoodTransaction, &DataGameState::ResFood},
                                  {"skins", &DataGameState::SkinsTransaction, &DataGameState::ResSkins}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each row starts the three stocks at 0, which the sum at the end relies
        // on.
        DataGameState fresh = SmallCamp();
        changes.Count = 0;
        (fresh.*c.transaction)(5);
        (fresh.*c.transaction)(0);
        (fresh.*c.transaction)(-8);  // no stock check: callers test first
        // 5 + 0 - 8 = -3: a transaction does not stop at zero, so checking that the tribe can pay
        // is up to the caller.
        EXPECT_EQ(fresh.*c.stock, -3);
        EXPECT_EQ(changes.Count, 3);
        // If the stock under test is -3 and the sum is -3 too, the other two have not moved.
        EXPECT_EQ(fresh.ResWood + fresh.ResFood + fresh.ResSkins, -3) << "another stock changed";
    }
}

TEST_F(DataGameStateTest, BuyBuildingTakesTheThreeResourcesSilentlyAndLeavesTheCrowd) {
    state.ResWood = 10;
    state.ResFood = 10;
    state.ResSkins = 10;
    BuildingRequirements price;
    price.ResWood = 3;
    price.ResFood = 4;
    // More than the stock of 10, to show that buying does not refuse or stop at zero: 10 - 12 =
    // -2.
    price.ResSkins = 12;
    price.ResPeople = 1;
    state.BuyBuilding(price);
    EXPECT_EQ(state.ResWood, 7);
    EXPECT_EQ(state.ResFood, 6);
    EXPECT_EQ(state.ResSkins, -2);
    // ResPeople is a requirement and not a cost, so the price of 1 removes nobody.
    EXPECT_EQ(state.Crowd.size(), 1u);
    // Unlike the transactions, BuyBuilding announces nothing, so a caller that needs the interface
    // updated has to send the signal itself.
    EXPECT_EQ(changes.Count, 0);
}

// A stock near an end of int (a long game, or an edited save) stays there instead of
// wrapping round to the other end, whether it gains, pays or buys.
TEST_F(DataGameStateTest, StocksStopAtTheEndsOfIntInsteadOfWrappingRound) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int Stock, Amount;
        int Added;  // after a transaction of Amount
        int Taken;  // after buying a building that costs Amount
    };
    // Added is Stock + Amount and Taken is Stock - Amount, both held within int. For kMax - 5 and
    // 10 the sum would be kMax + 5 and stops at kMax, while the purchase leaves kMax - 15. For
    // kMax and kMin the sum fits exactly, at -1, but the difference lies far above the range and
    // stops at kMax. The last row is an ordinary one that reaches no limit.
    const Case cases[] = {
        {kMax, 1, kMax, kMax - 1},
        {kMax - 5, 10, kMax, kMax - 15},
        {kMax, kMax, kMax, 0},
        {kMin, -1, kMin, kMin + 1},
        {kMin + 2, -3, kMin, kMin + 5},
        {kMin, kMin, kMin, 0},
        {kMax, kMin, -1, kMax},
        {0, kMin, kMin, kMax},  // a price of the lowest int has no negative in int
        {-7, 3, -4, -10},
    };
    struct Kind {
        const char* name;
        void (DataGameState::*transaction)(int);
        int DataGameState::*stock;
        int BuildingRequirements::*price;
    };
    // Each row ties a stock to its transaction and its price field, so the nine cases run for all
    // three resources, 27 in total.
    const Kind kinds[] = {
        {"wood", &DataGameState::WoodTransaction, &DataGameState::ResWood, &BuildingRequirements::ResWood},
        {"food", &DataGameState::FoodTransaction, &DataGameState::ResFood, &BuildingRequirements::ResFood},
        {"skins", &DataGameState::SkinsTransaction, &DataGameState::ResSkins, &BuildingRequirements::ResSkins},
    };
    for (const Kind& kind : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(c.Stock) + " and " + std::to_string(c.Amount));
            DataGameState fresh = SmallCamp();
            fresh.*kind.stock = c.Stock;
            changes.Count = 0;
            (fresh.*kind.transaction)(c.Amount);
            EXPECT_EQ(fresh.*kind.stock, c.Added);
            // The announcement comes even where the stock cannot move, as with kMax and 1.
            EXPECT_EQ(changes.Count, 1);

            // The transaction has changed the stock, so the purchase needs the starting value
            // again.
            fresh.*kind.stock = c.Stock;
            BuildingRequirements price;
            // The other prices stay at their default of 0, so this resource is the one that
            // changes.
            price.*kind.price = c.Amount;
            fresh.BuyBuilding(price);
            EXPECT_EQ(fresh.*kind.stock, c.Taken);
        }
    }
}

TEST_F(DataGameStateTest, AddMemberAppendsAndAnnouncesOnlyWhenAskedTo) {
    // Without the announcement the member is still appended; the flag controls the signal alone.
    state.AddMember(3, false);
    EXPECT_EQ(changes.Count, 0);
    state.AddMember(2, true);
    EXPECT_EQ(changes.Count, 1);
    // The newcomers follow the member who was there from the start, in the order they were added.
    EXPECT_EQ(state.Crowd, (std::vector<int>{0, 3, 2}));
}

TEST_F(DataGameStateTest, LookupsMatchTheIdExactlyAndAnUnknownIdGivesADetachedEmptyEntry) {
    EXPECT_EQ(state.GetBuildingLevel("Campfire"), 2);
    EXPECT_EQ(state.GetBuildingLevel("House1"), 1);
    // Different case, a trailing space and an empty id must each miss. A miss reads as level 0,
    // just like the unbuilt armory, so the level alone does not tell an unknown building from an
    // unbuilt one.
    EXPECT_EQ(state.GetBuildingLevel("campfire"), 0);
    EXPECT_EQ(state.GetBuildingLevel("Campfire "), 0);
    EXPECT_EQ(state.GetBuildingLevel(""), 0);
    // Compares pointers: a known id gives the stored entry itself, so changes made through it
    // reach the state.
    EXPECT_EQ(state.GetBuildingState("Armory"), state.BuildingStates[1]);

    // An unknown id gives a non-null entry that is not in the list, so whatever is written to it
    // never reaches the state.
    const auto unknown = state.GetBuildingState("Tower");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->BuildingId, "");
    EXPECT_EQ(unknown->BuildingLevel, 0);
    // The empty entry has no tally, so code that follows LoadedResources has to test it for null
    // first.
    EXPECT_FALSE(unknown->LoadedResources);
    EXPECT_EQ(state.BuildingStates.size(), 3u);
}

TEST_F(DataGameStateTest, UpgradeReplacesTheEntrySharingItsLoadedResources) {
    // Held across the upgrade to show what happens to someone who keeps the old pointer.
    const std::shared_ptr<BuildingState> held = state.GetBuildingState("Campfire");
    const auto loaded = held->LoadedResources;

    state.UpgradeBuildingLevel("Campfire");

    // Has to be looked up again, because the pointer obtained before the upgrade still leads to
    // the level 2 entry.
    const auto raised = state.GetBuildingState("Campfire");
    EXPECT_NE(raised, held) << "the entry is replaced, not changed in place";
    EXPECT_EQ(raised->BuildingLevel, 3);
    EXPECT_EQ(raised->BuildingId, "Campfire");
    // Both entries point to one tally, so resources loaded through either of them show in the
    // other.
    EXPECT_EQ(raised->LoadedResources, loaded) << "the tally is shared, not copied";
    EXPECT_EQ(held->BuildingLevel, 2) << "a holder of the old entry keeps the old level";
    EXPECT_EQ(state.BuildingStates[0], raised) << "the new entry takes the old one's place";
    EXPECT_EQ(state.GetBuildingLevel("Armory"), 0);
    EXPECT_EQ(state.GetBuildingLevel("House1"), 1);
}

TEST_F(DataGameStateTest, UpgradeOfAnUnknownIdChangesNothing) {
    // Copies the pointers, not the entries. The comparison below is by identity, so replacing an
    // entry with an equal one would fail too.
    const auto before = state.BuildingStates;
    state.UpgradeBuildingLevel("Tower");
    state.UpgradeBuildingLevel("campfire");
    EXPECT_EQ(state.BuildingStates, before);
    EXPECT_EQ(state.GetBuildingLevel("Tower"), 0);
    EXPECT_EQ(state.GetBuildingLevel("Campfire"), 2);
}

TEST_F(DataGameStateTest, PeoplePriceRisesByTheStepPerMember) {
    // The price is the start price plus one step for each member after the first. With the default
    // config, 6 members give 50 + 5 * 50 = 300.
    const std::vector<std::pair<int, int>> cases{{1, 50}, {2, 100}, {3, 150}, {6, 300}};
    for (const auto& [members, price] : cases) {
        // The value given to the members is arbitrary, since the price depends on how many there
        // are.
        state.Crowd.assign(static_cast<std::size_t>(members), 1);
        EXPECT_EQ(state.GetPeoplePrice(), price) << members << " members";
    }
    config->PeopleStartPrice = 20;
    config->PeoplePriceStep = 7;
    state.Crowd = {0, 1, 1};
    // 20 + 2 * 7 = 34 for three members; the edits count at once because the registry holds this
    // same config object.
    EXPECT_EQ(state.GetPeoplePrice(), 34) << "the price comes from the registered ConfigMain";
}

TEST_F(DataGameStateTest, EveryBuiltHouseRaisesTheTribeLimitOnce) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<BuildingState>> buildings;
        int limit;
    };
    // The limit starts at 3 and rises by 5 for each entry whose id begins with "House" and whose
    // level is above 0. Two built houses give 3 + 2 * 5 = 13, and the unbuilt third adds nothing.
    // The bare id "House" also matches, while "house1" and "BigHouse" do not.
    const std::vector<Case> cases{
        {"no buildings", {}, 3},
        {"no houses", {Building("Campfire", 4)}, 3},
        {"an unbuilt house", {Building("House1", 0)}, 3},
        {"a built house", {Building("House1", 1)}, 8},
        {"a house counts once whatever its level", {Building("House1", 4)}, 8},
        {"two built houses", {Building("House1", 1), Building("House2", 2), Building("House3", 0)}, 13},
        {"a prefix match", {Building("HouseOfTheChief", 1), Building("House", 1)}, 13},
        {"case-sensitive", {Building("house1", 1), Building("HOUSE2", 1)}, 3},
        {"only at the start", {Building("BigHouse", 1)}, 3},
    };
    for (const Case& c : cases) {
        state.BuildingStates = c.buildings;
        EXPECT_EQ(state.GetMaxPeopleCount(), c.limit) << c.name;
    }
}

TEST_F(DataGameStateTest, AllNeutralUnitsCollectedNeedsEveryOneAndHoldsForNone) {
    // With no units there is nothing left to collect, so the empty list counts as collected. One
    // false among true values is enough for the answer to be no.
    const std::vector<std::pair<std::vector<bool>, bool>> cases{
        {{}, true}, {{true}, true}, {{true, true, true}, true}, {{false}, false}, {{true, false, true}, false}};
    for (const auto& [units, collected] : cases) {
        state.NeutralUnitsState = units;
        EXPECT_EQ(state.AllNeutralUnitsCollected(), collected) << units.size() << " units";
    }
}

// Sets the name alone, which is what the wrap-around test identifies a mission by.
Mission Named(const char* name) {
    Mission mission;
    mission.MissionName = name;
    return mission;
}

TEST(ConfigMain, GetMissionWrapsAroundTheList) {
    ConfigMain config;
    config.MissionsList = {Named("hunt"), Named("fields"), Named("wolves")};
    // The index is taken modulo the list size: 4 % 3 = 1 gives "fields", and 3002 % 3 = 2 gives
    // "wolves".
    const std::vector<std::pair<int, const char*>> cases{
        {0, "hunt"}, {2, "wolves"}, {3, "hunt"}, {4, "fields"}, {3 * 1000 + 2, "wolves"}};
    for (const auto& [index, name] : cases) EXPECT_EQ(config.GetMission(index).MissionName, name) << index;

    // Changing the returned mission must leave the list as it was, so a caller cannot alter the
    // shared configuration this way.
    Mission copy = config.GetMission(1);
    copy.MissionName = "changed";
    EXPECT_EQ(config.MissionsList[1].MissionName, "fields") << "a mission is handed out as a copy";
}

TEST(ConfigMain, GetMissionOfAnEmptyListIsAConfigurationErrorNotACrash) {
    ConfigMain config;
    // The object's name appears in the error text checked below.
    config.SetName("ConfigMain");
    Engine::LogCapture capture;
    Mission blank;
    // An empty list leaves no valid index to wrap to, so the answer is a default mission with an
    // empty name and a task value of 0.
    ASSERT_NO_THROW(blank = config.GetMission(0));
    EXPECT_TRUE(blank.MissionName.empty());
    EXPECT_EQ(blank.MissionTask.Value, 0);
    config.GetMission(3);  // asked for every frame by some callers: reported once
    const auto errors = capture.Lines(Engine::LogLevel::Error);
    // Fatal, because errors[0] is read next; a count of 1 also shows that the second call, with a
    // different index, added no error.
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("ConfigMain 'ConfigMain': MissionsList is empty"), std::string::npos) << errors[0];
}

TEST(BuildingRequirements, CheckGameStateNeedsEveryResourceAndEnoughMembers) {
    BuildingRequirements needs;
    needs.ResWood = 2;
    needs.ResFood = 3;
    needs.ResSkins = 1;
    needs.ResPeople = 2;
    struct Case {
        const char* name;
        int wood, food, skins, members;
        bool met;
    };
    // Meeting an amount exactly is enough. Each failing row is one short in a single resource, so
    // a comparison that was left out would let that row pass.
    const std::vector<Case> cases{
        {"exactly enough", 2, 3, 1, 2, true}, {"more than enough", 9, 9, 9, 5, true},
        {"short of wood", 1, 3, 1, 2, false}, {"short of food", 2, 2, 1, 2, false},
        {"short of skins", 2, 3, 0, 2, false}, {"short of members", 2, 3, 1, 1, false},
    };
    for (const Case& c : cases) {
        DataGameState state;
        state.ResWood = c.wood;
        state.ResFood = c.food;
        state.ResSkins = c.skins;
        // The members are counted by the size of Crowd; their values play no part in the check.
        state.Crowd.assign(static_cast<std::size_t>(c.members), 0);
        EXPECT_EQ(needs.CheckGameState(state), c.met) << c.name;
    }
}

TEST(BuildingRequirements, ClearZeroesTheAmountsAndKeepsTheDependency) {
    BuildingRequirements tally;
    tally.ResWood = 4;
    tally.ResFood = 5;
    tally.ResSkins = 6;
    tally.ResPeople = 7;
    tally.BuildAfter = std::make_shared<BuildingRequirements::BuildDependency>();
    tally.BuildAfter->BuildingId = "Campfire";
    tally.BuildAfter->Level = 2;
    // Keeps the pointer, so the test can tell a dependency left in place from one replaced by an
    // equal copy.
    const auto dependency = tally.BuildAfter;

    tally.Clear();

    EXPECT_EQ(tally.ResWood, 0);
    EXPECT_EQ(tally.ResFood, 0);
    EXPECT_EQ(tally.ResSkins, 0);
    EXPECT_EQ(tally.ResPeople, 0);
    // Fatal, because the next lines follow the pointer; equality with the dependency made above
    // also means that it is not null.
    ASSERT_EQ(tally.BuildAfter, dependency);
    EXPECT_EQ(tally.BuildAfter->BuildingId, "Campfire");
    EXPECT_EQ(tally.BuildAfter->Level, 2);
}

TEST(ItemWeapon, IsAvailableFromItsLevelOn) {
    Velkor::Data::Items::ItemWeapon spear;
    EXPECT_TRUE(spear.IsAvailable(0)) << "available from level 0 by default";
    spear.AvailableFromLevel = 3;
    // The starting level itself counts as available: with 3 set, level 2 is too early and level 3
    // is enough. A negative level is simply below the threshold.
    const std::vector<std::pair<int, bool>> cases{{2, false}, {3, true}, {4, true}, {-1, false}};
    for (const auto& [level, available] : cases) EXPECT_EQ(spear.IsAvailable(level), available) << level;
}

}  // namespace
