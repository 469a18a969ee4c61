// What the player sees while the stock is loaded into a building: the strip over the
// shown dialog counting the units in, the units flying from the tribe into the
// building and back into their pool, and the HUD counters going down with them.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "camp/LoadingFlights.h"
#include "camp/LoadingPanel.h"
#include "camp/UIController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "tests/camp/CampFixture.h"

namespace OmbraskTests {
namespace {

using Ombrask::Controllers::CampfireMissionController;
using Ombrask::Controllers::LoadedResource;
using Ombrask::Controllers::LoadingFlights;

class LoadingFlowTest : public CampFixture {
protected:
    /// A lit campfire (level 1 of 2) whose next level needs `next`.
    Building& AddCampfire(Requirements next) {
        Building& campfire = AddBuilding("Campfire", {Needs(0), std::move(next)}, {-6, 0, 0});
        campfire.GetGameObject().AddComponent<CampfireMissionController>();
        state->UpgradeBuildingLevel("Campfire");
        return campfire;
    }
    LoadingFlights& AddFlights(int preload = 0) {
        auto& flights = Child("Loading Flights").AddComponent<LoadingFlights>();
        flights.WoodUnit = Template("templates/flights/WoodUnit.json");
        flights.FoodUnit = Template("templates/flights/MeatUnit.json");
        flights.SkinsUnit = Template("templates/flights/SkinUnit.json");
        flights.Preload = preload;
        return flights;
    }
    /// Runs frames until `step` loading steps have been taken since the chief walked in.
    void ToStep(int step) {
        const int frames = 1 + 12 * (step - 1);
        Frames(frames - _framesSinceEnter);
        _framesSinceEnter = frames;
    }
    int _framesSinceEnter = 0;
};

TEST_F(LoadingFlowTest, TheStripOverTheMissionDialogFollowsTheStockUnitByUnit) {
    state->ResWood = 4;
    state->ResFood = 5;
    Building& campfire = AddCampfire(Needs(6, 2));
    AddChief();
    Dialogs& dialogs = AddDialogs();
    auto* hud = Place("ui/Hud.json", {0, 0, 0}).GetComponent<Ombrask::UI::UIController>();
    Begin();
    Ombrask::UI::LoadingPanel& strip = *dialogs.Loading;
    ASSERT_FALSE(strip.Shown()) << "nothing is loading yet";
    Enter(campfire);

    struct Moment {
        int Step;
        int WoodAdded;  // put into the stock just before
        bool Shown;
        const char* Sprite;
        const char* Count;
        float Fill;
    };
    const Moment moments[] = {
        {1, 0, true, "sprite:wood", "1 / 6", 1.0f / 6},
        {4, 0, true, "sprite:wood", "4 / 6", 4.0f / 6},  // the stock's wood is gone
        {5, 0, true, "sprite:meat", "1 / 2", 0.5f},      // food comes next
        {6, 0, true, "sprite:meat", "2 / 2", 1.0f},
        {10, 0, false, "", "", 0},  // nothing left to load: the strip goes
        {11, 5, true, "sprite:wood", "5 / 6", 5.0f / 6},
        {12, 0, false, "", "", 0},  // the level rose with the sixth
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE("step " + std::to_string(m.Step));
        state->ResWood += m.WoodAdded;
        if (m.WoodAdded > 0) state->WoodTransaction(0);
        ToStep(m.Step);
        EXPECT_EQ(Shown(dialogs), &dialogs.MissionDialog->GetGameObject()) << "the mission dialog stays the one up";
        ASSERT_EQ(strip.Shown(), m.Shown);
        // The counters go down with each unit and never below what the stock holds.
        EXPECT_EQ(hud->ResWood->Value, std::to_string(state->ResWood));
        EXPECT_EQ(hud->ResFood->Value, std::to_string(state->ResFood));
        if (!m.Shown) continue;
        EXPECT_EQ(strip.Count->Value, m.Count);
        EXPECT_NEAR(strip.Bar->FillAmount(), m.Fill, 1e-4f);
        ASSERT_TRUE(strip.Icon->Sprite);
        EXPECT_EQ(strip.Icon->Sprite->Name(), m.Sprite);
    }
    EXPECT_EQ(campfire.CurrentLevel(), 2);
    EXPECT_EQ(state->ResWood, 3);
    EXPECT_EQ(state->ResFood, 3);
}

TEST_F(LoadingFlowTest, TheStripHangsOverTheShownDialogOrUnderItNearTheTopAndGoesWhenTheChiefWalksOut) {
    state->ResWood = 20;
    Building& hut = AddBuilding("Hut", {Needs(10)});
    AddChief();
    Dialogs& dialogs = AddDialogs();
    Begin();
    Enter(hut);
    Frames(2);
    ASSERT_TRUE(dialogs.Loading->Shown());
    EXPECT_EQ(Shown(dialogs), &dialogs.BuildingDialog->GetGameObject());
    const auto rects = [&dialogs] {
        return std::pair{dialogs.ActiveDialog()->ScreenRect(),
                         dialogs.Loading->GetGameObject().GetComponent<Engine::RectTransform>()->ScreenRect()};
    };
    struct Case {
        float PointHeight;  // of the building's dialog point, in world units
        bool Above;
    };
    const float safeTop = Engine::Input::ScreenSize().y * Dialogs::kLoadingSafeTop;
    for (const Case& c : {Case{3, true}, Case{9, false}, Case{3, true}}) {
        SCOPED_TRACE(c.PointHeight);
        hut.ContextDialogPoint->GetTransform().SetLocalPosition({0, c.PointHeight, 0});
        Frames(1);
        const auto [dialog, strip] = rects();
        EXPECT_NEAR(strip.Center().x, dialog.Center().x, 1.0f);
        EXPECT_GE(strip.Min.y, safeTop) << "clear of the counters along the top";
        if (c.Above) {
            EXPECT_LE(strip.Max().y, dialog.Min.y) << "above the dialog, not over its rows";
            EXPECT_GT(strip.Max().y, dialog.Min.y - 40);
        } else {
            EXPECT_GE(strip.Min.y, dialog.Max().y) << "under the dialog, the top being taken";
            EXPECT_LT(strip.Min.y, dialog.Max().y + 40);
        }
    }

    Leave(hut);
    Frames(1);
    EXPECT_FALSE(dialogs.Loading->Shown());
    Steps(2);
    EXPECT_EQ(state->ResWood, 19) << "and the loading stopped with it";
}

TEST_F(LoadingFlowTest, EachUnitFliesFromAMemberOnAnArcLandsOnTheBuildingAndReturnsToItsPool) {
    state->ResWood = 1;
    Building& hut = AddBuilding("Hut", {Needs(5)}, {6, 0, 0});
    AddCrowd({0, 1}, {20, 0, 20});
    LoadingFlights& flights = AddFlights();
    AddDialogs();
    Begin();
    const Vector3 member = Member(0).GetTransform().Position();
    Enter(hut);
    Frames(1);
    ASSERT_EQ(flights.InFlight(), 1);
    EXPECT_EQ(flights.Made(LoadedResource::Wood), 1);
    EXPECT_EQ(flights.Resting(LoadedResource::Wood), 0);
    const Vector3 start = flights.PositionOf(0);
    // It sets off from a member of the tribe (a frame of its flight gone by).
    const Vector3 building = hut.GetTransform().Position();
    const float way = Engine::Math::Distance(member, building);
    EXPECT_LT(Engine::Math::Distance(Vector3(start.x, 0, start.z), member), way * 0.06f);

    // Half way it rides above the straight line between the member and the building.
    Seconds(flights.FlightSeconds / 2 - 1.0f / 60);
    ASSERT_EQ(flights.InFlight(), 1);
    const Vector3 middle = flights.PositionOf(0);
    EXPECT_GT(middle.y, (start.y + building.y) / 2 + flights.ArcHeight * 0.8f);

    Seconds(flights.FlightSeconds);
    EXPECT_EQ(flights.InFlight(), 0);
    EXPECT_EQ(flights.Resting(LoadedResource::Wood), 1) << "back in its pool";
    GameObject& unit = flights.GetTransform().GetChild(0).GetGameObject();
    EXPECT_FALSE(unit.ActiveSelf());
    EXPECT_LT(Engine::Math::Distance(unit.GetTransform().Position(), building), 1e-3f) << "it landed on the building";
}

TEST_F(LoadingFlowTest, ThePoolsGrowOnlyToTheUnitsInTheAirAtOnceAndEveryKindUsesItsOwn) {
    state->ResWood = 12;
    state->ResFood = 3;
    state->ResSkins = 2;
    Building& hut = AddBuilding("Hut", {Needs(12, 3, 2)});
    AddCrowd({0, 1, 1}, {20, 0, 20});
    LoadingFlights& flights = AddFlights();
    AddDialogs();
    Begin();
    Enter(hut);
    Steps(12);
    // A flight lasts 0.45 s and a unit leaves every 0.19 s: three in the air at most.
    EXPECT_LE(flights.Made(LoadedResource::Wood), 3);
    Steps(6);
    EXPECT_EQ(hut.CurrentLevel(), 1);
    Seconds(1);
    EXPECT_EQ(flights.InFlight(), 0);
    for (LoadedResource kind : {LoadedResource::Wood, LoadedResource::Food, LoadedResource::Skins}) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_GE(flights.Made(kind), 1);
        EXPECT_EQ(flights.Resting(kind), flights.Made(kind)) << "every unit made is back";
    }
    EXPECT_LE(flights.Made(LoadedResource::Food), 3);
}

TEST_F(LoadingFlowTest, TheFlyingUnitsAreMeshesOnlySoTheyNeverTouchThePhysics) {
    for (const char* path :
         {"templates/flights/WoodUnit.json", "templates/flights/MeatUnit.json", "templates/flights/SkinUnit.json"}) {
        SCOPED_TRACE(path);
        GameObject& unit = Place(path, {0, 0, 0});
        std::vector<Engine::Collider*> colliders;
        unit.GetComponentsInChildren<Engine::Collider>(colliders, true);
        std::vector<Engine::Rigidbody*> bodies;
        unit.GetComponentsInChildren<Engine::Rigidbody>(bodies, true);
        std::vector<Engine::MeshRenderer*> meshes;
        unit.GetComponentsInChildren<Engine::MeshRenderer>(meshes, true);
        EXPECT_TRUE(colliders.empty());
        EXPECT_TRUE(bodies.empty());
        EXPECT_FALSE(meshes.empty());
    }
}

}  // namespace
}  // namespace OmbraskTests
