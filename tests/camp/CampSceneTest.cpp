// Play on the camp scene, headless: gathering the neutral cavemen, the campfire
// that opens the camp, loading the buildings from the stock, the condition that
// blocks a level, buying a member at the armory, the HUD, and the state saved when
// the camp is left.
#include <cmath>
#include <functional>
#include <vector>

#include "camp/ArmoryDialogController.h"
#include "camp/BaseBuildingController.h"
#include "camp/BuildingConditionDialog.h"
#include "camp/BuildingInteractionZoneController.h"
#include "camp/ContextDialogsController.h"
#include "camp/UIController.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/render/Camera.h"
#include "engine/ui/Interface.h"
#include "engine/ui/Text.h"
#include "tests/world/TribeFixture.h"

namespace OmbraskTests {
namespace {

using Building = Ombrask::Controllers::BaseBuildingController;
using Dialogs = Ombrask::UI::ContextDialogsController;
using Engine::Vector2;
using Engine::Vector3;

// Each test loads the real camp scene, moves the chief by placing him, and lets frames run before
// it looks. A saved state is prepared before the load, because the buildings take their levels and
// the tribe its members from it. The helpers look things up anew on each call, so they stay right
// after a test loads the scene again.
class CampSceneTest : public TribeFixture {
protected:
    // Tests that call this start with a tribe of five, the chief and four others, which the
    // armory's price and the HUD's "5/8" below count on. The change passed in is made on top of
    // that state.
    std::shared_ptr<DataGameState> Save(const std::function<void(DataGameState&)>& change) {
        return SaveGathered(change);
    }
    void LoadCamp() { Load("CampScene"); }

    // Throws instead of asserting, because a fatal gtest assertion can only stand in a function
    // that returns void, and this one must return a reference.
    static Building& BuildingOf(const std::string& id) {
        for (Building* building : Engine::FindObjectsOfType<Building>(true))
            if (building->BuildingId == id) return *building;
        throw std::runtime_error("no building " + id);
    }
    // A building without a zone counts as closed. The pointer is tested first, so the second half
    // never runs on null.
    static bool ZoneOpen(Building& building) {
        return building.InteractionZone() && building.InteractionZone()->GetGameObject().ActiveInHierarchy();
    }
    static Dialogs& TheDialogs() { return *Velkor::Common::ToolBox::Get<Dialogs>(); }
    // Null stands for two cases, no active dialog and an active one whose object is switched off
    // in the hierarchy, so a test for nullptr covers both.
    static Engine::GameObject* Shown() {
        Engine::RectTransform* active = TheDialogs().ActiveDialog();
        return active && active->GetGameObject().ActiveInHierarchy() ? &active->GetGameObject() : nullptr;
    }
    /// The chief walks into the building's zone (beside its dialog point, on the ground).
    void WalkInto(Building& building) {
        const Vector3 at = building.GetTransform().Position();
        // The direction already has length one, so the chief ends 3.2 units towards negative z
        // from the building.
        const Vector3 away = glm::normalize(Vector3(0, 0, -1)) * 3.2f;  // the front, inside the zone
        PutChief(at + away);
        // The zone notices him only as frames run, so the check waits a little after he is placed.
        Seconds(0.2f);
        ASSERT_TRUE(building.InteractionZone()->InZone) << building.BuildingId;
    }
    void WalkAway() {
        // Three units from the camp's edge start at (0, 0, -33). The frames that follow let the
        // zone he left and its dialog react.
        PutChief({0, 0, -30});
        Seconds(0.3f);
    }
};

// Loads without calling Save, so no neutral has joined yet and the chief is alone. An open zone is
// not enough here: the campfire's zone is active from the start, yet its dialog stays away until
// the tribe is complete.
TEST_F(CampSceneTest, AFreshCampTeachesWalkingToTheNeutralsBeforeTheCampfireWakes) {
    LoadCamp();
    // The call to front() in the message runs only when the expectation fails, which means the
    // list has a line. On an empty list it is never reached.
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << log.Lines(Engine::LogLevel::Error).front();
    ASSERT_EQ(Crowd().Members.size(), 1u);
    EXPECT_TRUE(ZoneOpen(BuildingOf("Campfire")));
    for (const char* locked : {"House1", "House2", "Armory", "Warehouse"})
        EXPECT_FALSE(ZoneOpen(BuildingOf(locked))) << locked << " waits on another building";
    Engine::GameObject& campfireSign = Find("Campfire Sign");
    EXPECT_FALSE(campfireSign.ActiveSelf());

    WalkInto(BuildingOf("Campfire"));
    EXPECT_EQ(Shown(), nullptr) << "the camp is closed until the tribe has gathered";
    WalkAway();

    // The count comes from the state, so the loop follows the scene's number of neutrals. The
    // number in the object's name must be the index of its flag in NeutralUnitsState, since both
    // use i.
    const int neutrals = static_cast<int>(State().NeutralUnitsState.size());
    for (int i = 0; i < neutrals; ++i) {
        Engine::GameObject& neutral = Find("Neutrals/Neutral (" + std::to_string(i) + ")");
        // The chief is set down one and a half units beside the neutral, and the half second lets
        // the meeting be noticed before the flag is read.
        PutChief(neutral.GetTransform().Position() + Vector3(1.5f, 0, 0));
        Seconds(0.5f);
        EXPECT_TRUE(State().NeutralUnitsState[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(Crowd().Members.size(), static_cast<std::size_t>(neutrals + 1));
    EXPECT_TRUE(State().AllNeutralUnitsCollected());
    // The sign reacts on a later frame than the last joining, so a few frames pass before it is
    // read.
    Seconds(0.1f);
    EXPECT_TRUE(campfireSign.ActiveSelf()) << "now the sign points at the campfire";
}

// The same scene is loaded once to measure the two starts and then once per case. One waiting
// neutral is enough for the edge start: three of four flags set still gives (0, 0, -33).
TEST_F(CampSceneTest, TheTribeStartsAtTheCampsEdgeUntilTheNeutralsHaveJoinedThenByTheCampfire) {
    const struct {
        const char* Name;
        std::vector<bool> Neutrals;
        bool ByTheFire;
    } cases[] = {
        {"a fresh camp", {false, false, false, false}, false},
        {"one neutral still waiting", {true, true, true, false}, false},
        {"every neutral joined", {true, true, true, true}, true},
    };
    Save([](DataGameState&) {});
    LoadCamp();
    const Vector3 edge(0, 0, -33);
    const Vector3 byTheFire = Find("Gathered Start").GetTransform().Position();
    // This keeps the cases meaningful: with over 20 units between the starts and a tolerance of
    // 1.5 below, no position can pass for both.
    ASSERT_GT(Engine::Math::Distance(edge, byTheFire), 20.0f) << "the two starts are far apart";
    const Vector3 campfire = BuildingOf("Campfire").GetTransform().Position();
    EXPECT_LT(Engine::Math::Distance(byTheFire, campfire), 8.0f) << "the second start is next to the campfire";
    EXPECT_FALSE(BuildingOf("Campfire").InteractionZone()->InZone) << "but not in its zone: no dialog on arrival";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The flags must be set before the load, because the start is chosen while the scene comes
        // up.
        State().NeutralUnitsState = c.Neutrals;  // the game's state outlives the scenes
        LoadCamp();
        Seconds(0.5f);
        const Vector3 expected = c.ByTheFire ? byTheFire : edge;
        const Vector3 chief = Member(0).GetTransform().Position();
        // Only x and z are compared, so the height at which the chief stands on the ground doesn't
        // matter.
        EXPECT_LT(glm::length(Engine::Vector2(chief.x - expected.x, chief.z - expected.z)), 1.5f)
            << "the chief stands at " << chief.x << ", " << chief.z;
        // Index 0 is the chief himself, so the followers start at 1. They stand around him and not
        // on one spot, hence the wider limit of 6 units.
        for (std::size_t i = 1; i < Crowd().Members.size(); ++i) {
            const Vector3 member = Crowd().Members[i]->GetTransform().Position();
            EXPECT_LT(Engine::Math::Distance(member, chief), 6.0f) << "member " << i << " starts beside the chief";
        }
    }
}

TEST_F(CampSceneTest, TheChiefSteeredHeadOnAtABushGoesRoundItAndNeverThroughIt) {
    Save([](DataGameState&) {});
    LoadCamp();
    // The bush north-east of the fire, turned a little off the axes, and the chief
    // east of it on the same line.
    Engine::GameObject* bush = nullptr;
    // The bush is recognised by its place, within half a unit of (13, 0, 26), and not by a name.
    // If it is moved in the scene, the assertion after the loop stops the test.
    for (Engine::NavMeshObstacle* obstacle : Engine::FindObjectsOfType<Engine::NavMeshObstacle>())
        if (Engine::Math::Distance(obstacle->GetTransform().Position(), Vector3(13, 0, 26)) < 0.5f)
            bush = &obstacle->GetGameObject();
    ASSERT_TRUE(bush) << "the bush at 13, 26";
    const auto& obstacle = *bush->GetComponent<Engine::NavMeshObstacle>();
    // He starts 3.5 units east of the bush's centre with the same z, so walking straight west
    // would lead through the middle of it.
    PutChief({16.5f, 0, 26});
    Seconds(0.3f);
    // The stick held left: west, into the bush.
    Engine::Input::SetKey(Engine::Key::Left, true);
    for (int frame = 0; frame < 120; ++frame) {
        runtime.Frame();
        // Bringing the chief into the bush's own space turns the rotated box into one along the
        // axes, so comparing with half its size on x and z is enough. He is inside only when both
        // are within; being clear on one axis means he is beside it.
        const Vector3 local = bush->GetTransform().InverseTransformPoint(Member(0).GetTransform().Position());
        ASSERT_FALSE(std::fabs(local.x - obstacle.Center.x) < obstacle.Size.x * 0.5f &&
                     std::fabs(local.z - obstacle.Center.z) < obstacle.Size.z * 0.5f)
            << "the chief is inside the bush at frame " << frame;
    }
    Engine::Input::SetKey(Engine::Key::Left, false);
    // Without this, a chief who stopped in front of the bush would pass as well. From 16.5 he has
    // to get below 11.5, which is 1.5 units beyond the centre at 13.
    EXPECT_LT(Member(0).GetTransform().Position().x, 11.5f) << "he went round the bush and on west";
}

// The loading is watched frame by frame and written down as a string, one letter for each resource
// that changed on a frame. The six units in stock should give six letters in the fixed order.
TEST_F(CampSceneTest, TheChiefLoadsWoodThenFoodThenSkinsOneUnitPerInterval) {
    Save([](DataGameState& state) {
        SetLevel(state, "Campfire", 2);  // its last level wants wood, food and skins
        state.ResWood = 2;
        state.ResFood = 2;
        state.ResSkins = 2;
    });
    LoadCamp();
    Building& campfire = BuildingOf("Campfire");
    ASSERT_EQ(campfire.CurrentLevel(), 2);
    std::string order;
    std::vector<int> stepFrames;
    Ombrask::Controllers::BuildingRequirements last = campfire.LoadedResources();
    // The chief is placed directly, not through WalkInto, whose own frames would pass before the
    // recording starts and could hide the first steps.
    PutChief(campfire.GetTransform().Position() + Vector3(0, 0, -3.2f));
    for (int frame = 0; frame < 180; ++frame) {
        runtime.Frame();
        const auto& now = campfire.LoadedResources();
        const int before = static_cast<int>(order.size());
        // A letter marks a change, not an amount: two wood loaded on one frame would give a single
        // W. Two letters for each resource, with a stock of two and nothing left, therefore prove
        // steps of one unit.
        if (now.ResWood != last.ResWood) order += 'W';
        if (now.ResFood != last.ResFood) order += 'F';
        if (now.ResSkins != last.ResSkins) order += 'S';
        if (static_cast<int>(order.size()) != before) stepFrames.push_back(frame);
        last = now;
    }
    EXPECT_EQ(order, "WWFFSS");
    // The interval is turned into frames at 60 a second, less one for rounding. An interval of
    // 0.25 seconds, for example, would be 15 frames and so allow a gap of 14 or more.
    for (std::size_t i = 1; i < stepFrames.size(); ++i)
        EXPECT_GE(stepFrames[i] - stepFrames[i - 1], static_cast<int>(campfire.ResGatherInterval * 60.0f) - 1);
    EXPECT_EQ(State().ResWood + State().ResFood + State().ResSkins, 0);
    // Six units don't complete the level, so the order seen above isn't cut short by a rise.
    EXPECT_EQ(campfire.CurrentLevel(), 2);
}

TEST_F(CampSceneTest, TheLitCampfireUnlocksTheBuildingsThatWaitOnIt) {
    Save([](DataGameState& state) { state.ResWood = 30; });
    LoadCamp();
    Building& campfire = BuildingOf("Campfire");
    // The counter has to exist before the chief walks in, or it could miss the signal it is there
    // to count.
    SignalCounter<Template::SignalBuildingUpgrade> upgrades;
    WalkInto(campfire);
    // Returns the first frame on which the campfire is at level 1, or -1 if that doesn't happen in
    // 599 frames. Counting starts at 1, so a result above zero means success.
    const int frames = [&] {
        for (int frame = 1; frame < 600; ++frame) {
            runtime.Frame();
            if (campfire.CurrentLevel() == 1) return frame;
        }
        return -1;
    }();
    ASSERT_GT(frames, 0);
    EXPECT_EQ(upgrades.Heard.size(), 1u);
    EXPECT_TRUE(ZoneOpen(BuildingOf("House1")));
    EXPECT_TRUE(ZoneOpen(BuildingOf("Armory")));
    EXPECT_FALSE(ZoneOpen(BuildingOf("House2"))) << "it waits on the first hut";
    EXPECT_EQ(State().GetBuildingLevel("Campfire"), 1);
    // The level and the zones are right at once, while the models are given a second to change
    // over before the old and the new look are checked.
    Seconds(1);
    EXPECT_TRUE(campfire.GetTransform().Find("Level1")->GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(campfire.GetTransform().Find("Level0")->GetGameObject().ActiveInHierarchy());
}

TEST_F(CampSceneTest, EveryBuildingShowsTheLookOfItsSavedLevel) {
    Save([](DataGameState& state) {
        SetLevel(state, "Campfire", 2);
        SetLevel(state, "House1", 1);
        SetLevel(state, "Armory", 1);  // the second hut and the warehouse may now be built
    });
    LoadCamp();
    Seconds(1);
    for (Building* building : Engine::FindObjectsOfType<Building>(true)) {
        SCOPED_TRACE(building->BuildingId);
        const int level = State().GetBuildingLevel(building->BuildingId);
        EXPECT_EQ(building->CurrentLevel(), level);
        // The first entry holds what level 1 needs, and a null BuildAfter means the building waits
        // on nothing. A building is locked while the one it waits on is below level 1, and then
        // none of its looks may show.
        const auto& after = building->BuildingRequirements.front().BuildAfter;
        const bool locked = after && State().GetBuildingLevel(after->BuildingId) < 1;
        // The top level is included, so each building must have a child for every level from
        // Level0 up. House2 at level 0, with House1 at level 1, expects Level0 on and the rest
        // off.
        for (int shown = 0; shown <= building->TopLevel(); ++shown)
            EXPECT_EQ(building->GetTransform().Find("Level" + std::to_string(shown))->GetGameObject().ActiveInHierarchy(),
                      !locked && shown == level)
                << "Level" << shown;
    }
}

TEST_F(CampSceneTest, ALevelWaitingOnAnotherBuildingShowsTheConditionAndLoadsNothing) {
    Save([](DataGameState& state) {
        SetLevel(state, "Campfire", 1);
        SetLevel(state, "House1", 1);
        SetLevel(state, "Warehouse", 1);  // its next level wants the campfire at level 2
        // Plenty of each resource, so that an empty stock can't be the reason that nothing is
        // loaded.
        state.ResWood = 50;
        state.ResFood = 50;
        state.ResSkins = 50;
    });
    LoadCamp();
    Building& warehouse = BuildingOf("Warehouse");
    WalkInto(warehouse);
    Seconds(1);
    ASSERT_NE(Shown(), nullptr);
    auto& condition = *TheDialogs().BuildingConditionDialog;
    EXPECT_EQ(Shown(), &condition.GetGameObject());
    EXPECT_EQ(condition.Title->Value, warehouse.BuildingName);
    EXPECT_EQ(condition.Description->Value, "Build Campfire lvl2 first");
    // Both ends of the transfer are checked: nothing arrived in the building and nothing left the
    // stock.
    EXPECT_EQ(warehouse.LoadedResources().ResWood, 0);
    EXPECT_EQ(State().ResWood, 50);
    WalkAway();
    EXPECT_EQ(Shown(), nullptr) << "leaving the zone hides the dialog";
}

TEST_F(CampSceneTest, TheArmorySellsAMemberForTheTribesFood) {
    Save([](DataGameState& state) {
        SetLevel(state, "Campfire", 1);
        SetLevel(state, "House1", 1);
        SetLevel(state, "Armory", 1);
        state.ResFood = 500;
    });
    LoadCamp();
    const auto& config = *Velkor::Common::ToolBox::Get<Template::Configs::ConfigMain>();
    // Taken before the purchase, because the price rises with each member. The food check below
    // needs what was paid, and the new price must be exactly one step higher.
    const int price = State().GetPeoplePrice();
    ASSERT_EQ(price, config.PeopleStartPrice + 4 * config.PeoplePriceStep) << "four members after the chief";
    WalkInto(BuildingOf("Armory"));
    Seconds(0.5f);
    auto& armory = *TheDialogs().ArmoryDialog;
    ASSERT_EQ(Shown(), &armory.GetGameObject());
    EXPECT_EQ(armory.ActivePrice->Value, std::to_string(price));
    ASSERT_TRUE(Engine::Interface::PressButton("ArmoryDialog/Buy"));
    Seconds(0.5f);
    EXPECT_EQ(State().ResFood, 500 - price);
    // The sixth member has to appear twice, in the state that is saved and in the crowd that walks
    // the scene.
    EXPECT_EQ(State().Crowd.size(), 6u);
    EXPECT_EQ(Crowd().Members.size(), 6u);
    EXPECT_EQ(armory.ActivePrice->Value, std::to_string(price + config.PeoplePriceStep));
    EXPECT_EQ(Shown(), &armory.GetGameObject()) << "still up while the chief stands there";
}

// Places the chief around a building and checks both sides of the rule: the dialog moves when it
// would cover him and stays at its point when it wouldn't. Offsets with positive z put him where
// the dialog hangs, those with negative z in front of the building.
TEST_F(CampSceneTest, TheDialogOfABuildingNeverHidesTheChiefWhereverHeStandsInItsZone) {
    const struct {
        const char* Building;
        Vector3 Offset;  // from the building, inside its zone
        bool StaysAtItsPoint;
    } cases[] = {
        {"Campfire", {0, 0, 2.6f}, false},  // north of the fire: where the dialog hangs
        {"Campfire", {0, 0, 3.4f}, false},
        {"Campfire", {0.8f, 0, 2.2f}, false},
        {"Campfire", {0, 0, -3.2f}, true},  // south: the dialog stays over the fire
        {"Campfire", {-3.2f, 0, 0}, true},
        {"Armory", {0, 0, 3.0f}, false},
        {"Armory", {0, 0, -3.2f}, true},
    };
    Save([](DataGameState& state) {
        SetLevel(state, "Campfire", 1);
        SetLevel(state, "House1", 1);
        SetLevel(state, "Armory", 1);
    });
    LoadCamp();
    const Vector2 screen(540, 960);
    Engine::Input::SetScreenSize(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Building) + " at " + std::to_string(c.Offset.x) + ", " + std::to_string(c.Offset.z));
        Building& building = BuildingOf(c.Building);
        PutChief(building.GetTransform().Position() + c.Offset);
        Seconds(2.5f);  // the camera settles over the chief
        ASSERT_TRUE(building.InteractionZone()->InZone);
        Engine::RectTransform* dialog = TheDialogs().ActiveDialog();
        ASSERT_TRUE(dialog && Shown());
        // Screen y grows downwards here, so Min is the dialog's top edge and Max its bottom edge.
        const Engine::PixelRect box = dialog->ScreenRect();
        const Engine::Camera& camera = *Engine::Camera::Main();
        const Vector3 chief = Member(0).GetTransform().Position();
        // Three points on the chief's body, at the ground, halfway up and at 1.8 units, are
        // projected to the screen, so the dialog may not cover his feet or his head either.
        for (float height : {0.0f, 0.9f, 1.8f}) {
            const Vector3 point = camera.WorldToScreenPoint(chief + Vector3(0, height, 0));
            EXPECT_FALSE(box.Contains(Vector2(point.x, point.y)))
                << "the chief's point " << height << " above the ground, at " << point.x << ", " << point.y
                << ", is under the dialog from " << box.Min.y << " to " << box.Max().y;
        }
        // Moving out of the chief's way must not push the dialog past the top or bottom of the 960
        // pixel high screen.
        EXPECT_GE(box.Min.y, 0.0f);
        EXPECT_LE(box.Max().y, screen.y);
        const Vector3 anchor = camera.WorldToScreenPoint(building.ContextDialogPoint->GetTransform().Position());
        // The comparison works in both directions. A bottom edge within a pixel of the anchor
        // fails a case where the dialog must move, and a larger distance fails one where it must
        // stay.
        EXPECT_EQ(std::fabs(box.Max().y - anchor.y) < 1.0f, c.StaysAtItsPoint)
            << "the dialog's bottom at " << box.Max().y << ", its point at " << anchor.y;
    }
}

TEST_F(CampSceneTest, TheHudShowsTheStockAndPopsOnlyTheCountersThatChanged) {
    Save([](DataGameState& state) {
        SetLevel(state, "House1", 1);
        state.ResWood = 3;
        state.ResFood = 4;
        state.ResSkins = 5;
    });
    LoadCamp();
    auto* hud = Engine::FindObjectOfType<Ombrask::UI::UIController>();
    ASSERT_NE(hud, nullptr);
    Seconds(0.5f);
    EXPECT_EQ(hud->ResWood->Value, "3");
    EXPECT_EQ(hud->ResFood->Value, "4");
    EXPECT_EQ(hud->ResSkins->Value, "5");
    EXPECT_EQ(hud->ResPeople->Value, "5/8") << "room for five, and three more in the hut";

    State().WoodTransaction(2);
    // Short enough to catch the counter while it is still enlarged. The 0.3 seconds that follow
    // let the pop finish, so the scale must be back at one.
    Seconds(0.05f);
    EXPECT_EQ(hud->ResWood->Value, "5");
    EXPECT_GT(hud->ResWood->GetTransform().LocalScale().x, 1.01f) << "the wood counter pops";
    EXPECT_FLOAT_EQ(hud->ResFood->GetTransform().LocalScale().x, 1.0f) << "the others stay still";
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(hud->ResWood->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(CampSceneTest, LeavingTheCampSavesTheLoadedResourcesAndTheLevels) {
    // Seven wood covers the five for the first level and leaves two that can be loaded towards the
    // second.
    Save([](DataGameState& state) { state.ResWood = 7; });
    LoadCamp();
    Building& campfire = BuildingOf("Campfire");
    WalkInto(campfire);
    Seconds(3);
    ASSERT_EQ(campfire.CurrentLevel(), 1);
    // Read before the scene changes, since the campfire belongs to the scene that is about to end.
    // The check that it is above zero keeps the later comparison from passing on two empty values.
    const int loaded = campfire.LoadedResources().ResWood;
    ASSERT_GT(loaded, 0);
    ASSERT_TRUE(runtime.LoadScene("TribeScene"));  // the camp ends: its game controller saves

    // The state is read back from the save and not from State(), so the test proves that it was
    // written.
    auto saved = Velkor::Common::ToolSaver::Instance().Load<DataGameState>("/saves");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetBuildingLevel("Campfire"), 1);
    EXPECT_EQ(saved->GetBuildingState("Campfire")->LoadedResources->ResWood, loaded);
    // Wood is neither lost nor doubled: with two units loaded, 7 - 5 - 2 leaves 0 in the saved
    // stock, and with one it would leave 1.
    EXPECT_EQ(saved->ResWood, 7 - 5 - loaded);
}

}  // namespace
}  // namespace OmbraskTests
