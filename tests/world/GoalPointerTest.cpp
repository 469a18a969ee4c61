// The goal pointer in the camp, headless: its ground arrow stands by the chief toward
// the goal, the edge arrow comes up when the goal is off screen, and both fade once the
// chief stands where the goal asks; the pointer's choice follows the game as it changes.
#include <cmath>

#include "camp/BuildingInteractionZoneController.h"
#include "engine/ui/Image.h"
#include "tests/world/TribeFixture.h"
#include "world/GoalPointer.h"
#include "world/TreeController.h"

namespace OmbraskTests {
namespace {

using Engine::Vector3;
using Ombrask::Controllers::GoalKind;
using Ombrask::Controllers::GoalPointer;

class GoalPointerTest : public TribeFixture {
protected:
    static GoalPointer& Pointer() {
        auto* pointer = Engine::FindObjectOfType<GoalPointer>();
        if (!pointer) throw std::runtime_error("no goal pointer in the camp");
        return *pointer;
    }
    static float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(GoalPointerTest, AtAFreshStartTheGroundArrowStandsByTheChiefTowardTheNearestNeutral) {
    Load("CampScene");
    Seconds(1.0f);
    const GoalPointer& pointer = Pointer();
    ASSERT_EQ(pointer.Current().Kind, GoalKind::Neutral);
    const Vector3 chief = Member(0).GetTransform().Position();
    float nearest = 1e9f;
    for (auto* caveman : Engine::FindObjectsOfType<Ombrask::Controllers::CavemanCharacterController>())
        if (caveman->IsNeutral()) nearest = std::min(nearest, Flat(caveman->GetTransform().Position(), chief));
    EXPECT_NEAR(Flat(pointer.Current().Target, chief), nearest, 0.3f) << "the nearest one";

    Engine::GameObject* arrow = pointer.GroundArrow.Get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->ActiveSelf());
    const Vector3 at = arrow->GetTransform().Position();
    EXPECT_NEAR(Flat(at, chief), pointer.ArrowDistance, 0.3f);
    // On the way from the chief to the neutral.
    EXPECT_NEAR(Flat(at, pointer.Current().Target) + Flat(at, chief), Flat(chief, pointer.Current().Target), 0.3f);
    EXPECT_FLOAT_EQ(pointer.Shown(), 1.0f);
}

TEST_F(GoalPointerTest, AFarCampfireShowsTheEdgeArrowAndStandingInItsZoneFadesTheArrows) {
    // Every neutral joined, the campfire lit, a tribe of five: the mission waits there.
    SaveGathered([](DataGameState& state) { SetLevel(state, "Campfire", 1); });
    Load("CampScene");
    PutChief({0, 0, -33});  // the camp's far edge, where the first start puts the tribe
    Seconds(1.0f);
    const GoalPointer& pointer = Pointer();
    ASSERT_EQ(pointer.Current().Kind, GoalKind::Campfire);
    EXPECT_FALSE(pointer.Arrived());
    EXPECT_TRUE(pointer.OffScreen()) << "the far edge of the camp is far from the campfire";
    const Engine::Image* edge = pointer.EdgeArrow.Get();
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->GetGameObject().ActiveSelf());
    EXPECT_LT(std::abs(edge->Rotation), 45.0f) << "the campfire lies up the screen, not " << edge->Rotation;

    PutChief(pointer.Current().Target);
    Seconds(1.5f);
    EXPECT_TRUE(pointer.Arrived());
    EXPECT_LT(pointer.Shown(), 0.5f) << "faded while the chief is where the arrow asks";
    EXPECT_FALSE(pointer.OffScreen());
}

TEST_F(GoalPointerTest, AnUnlitCampfireWithNoWoodInStockPointsAtATrunkWithinChoppingReach) {
    SaveGathered([](DataGameState& state) { state.ResWood = 0; });
    Load("CampScene");
    Seconds(0.5f);
    const GoalPointer& pointer = Pointer();
    ASSERT_EQ(pointer.Current().Kind, GoalKind::Tree);
    // A trunk, not the middle of a grove: a tree stands at the very point.
    bool trunk = false;
    for (auto* tree : Engine::FindObjectsOfType<_0_Project::Scripts::Controllers::TreeController>())
        if (Flat(tree->GetTransform().Position(), pointer.Current().Target) < 0.01f) trunk = true;
    EXPECT_TRUE(trunk);
    // Where the pointer counts the chief as arrived, the tribe chops.
    const Vector3 trunkAt = pointer.Current().Target;
    PutChief(trunkAt + Vector3(1.1f, 0, 0));
    Seconds(2.0f);
    EXPECT_GT(Member(0).LastChopTime, 0.0f) << "the chief stands " << Flat(Member(0).GetTransform().Position(), trunkAt)
                                             << " m from the trunk and does not chop";
    EXPECT_LT(pointer.Shown(), 0.5f) << "faded while the tribe chops";
}

}  // namespace
}  // namespace OmbraskTests
