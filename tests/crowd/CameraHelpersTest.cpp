// The camera and transform helpers on scripted headless frames.
#include <gtest/gtest.h>

#include <cmath>

#include "crowd/CameraFollowScript.h"
#include "crowd/FixedCameraMoveSmooth.h"
#include "crowd/LookAtScript.h"
#include "crowd/Rotator.h"
#include "crowd/ScriptFollow.h"
#include "crowd/Unwrapper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace {

using Engine::GameObject;
using Engine::Vector3;

// Each test gets its own runtime and scene, builds its objects in code and steps frames by hand,
// so an expected position can be worked out from the starting values. The components are checked
// only through transforms and public fields. Where a component reads its settings on activation,
// its object is kept inactive until those settings are filled in.
class HelpersTest : public ::testing::Test {
protected:
    static GameObject& At(const char* name, Vector3 where) {
        GameObject& object = GameObject::Create(name);
        object.GetTransform().SetPosition(where);
        return object;
    }
    // Must stay declared before the scene: members are initialised in declaration order, and the
    // scene's initialiser calls this runtime.
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Helpers");
};

// One frame moves the follower by the fraction SmoothSpeed of the remaining distance, on the axes
// where Direction is 1. The goal is leader plus offset, (10, 12, 10). Speed 0.1 therefore gives x
// = 1, speed 0 leaves x at 0, and speed 5 lands on 10 like speed 1 does, so the fraction is capped
// at the whole distance. The y axis has Direction 0 and stays at 2.
TEST_F(HelpersTest, ScriptFollowEasesTowardTheOffsetOnChosenAxes) {
    struct Case {
        float SmoothSpeed;
        Vector3 After;  // after one frame, GO having jumped by (10, 10, 10)
    };
    const Case cases[] = {{0.1f, {1, 2, 1}}, {1, {10, 2, 10}}, {0, {0, 2, 0}}, {5, {10, 2, 10}}};
    for (const Case& c : cases) {
        GameObject& leader = At("GO", {0, 0, 0});
        GameObject& follower = GameObject::Create("Follower");
        // Inactive while it is set up, because activation measures the offset and needs GO and
        // both starting positions by then.
        follower.SetActive(false);
        follower.GetTransform().SetPosition({0, 2, 0});
        auto& follow = follower.AddComponent<Velkor::Helpers::ScriptFollow>();
        follow.GO = leader;
        follow.Direction = {1, 0, 1};
        follow.SmoothSpeed = c.SmoothSpeed;
        follower.SetActive(true);  // the offset (0, 2, 0) is taken now
        // The leader may jump only after the offset is taken; moved earlier, the jump would become
        // part of the offset and the follower would have nothing to catch up with.
        leader.GetTransform().SetPosition({10, 10, 10});
        runtime.Frame();
        const Vector3 p = follower.GetTransform().Position();
        EXPECT_NEAR(p.x, c.After.x, 1e-4f) << c.SmoothSpeed;
        EXPECT_NEAR(p.y, c.After.y, 1e-4f) << c.SmoothSpeed;
        EXPECT_NEAR(p.z, c.After.z, 1e-4f) << c.SmoothSpeed;
        if (c.SmoothSpeed == 0.1f) {
            runtime.Frame();  // 10 % of what is left: 1 + 0.9
            EXPECT_NEAR(follower.GetTransform().Position().x, 1.9f, 1e-4f);
        }
        // Both objects go, and a frame passes, before the next case creates a pair under the same
        // names, so no case works with an earlier leader or follower.
        Engine::Destroy(leader);
        Engine::Destroy(follower);
        runtime.Frame();
    }
}

// The follower stands at (3, 3, -3) from the leader. Passing true drops the x part, giving (0, 3,
// -3), and at SmoothSpeed 1 a single frame reaches leader plus offset: (1, 0, 1) + (0, 3, -3) =
// (1, 3, -2).
TEST_F(HelpersTest, RecalculateDifWithoutXLinesUpWithTheLeader) {
    GameObject& leader = At("GO", {1, 0, 1});
    GameObject& follower = At("Follower", {4, 3, -2});
    auto& follow = follower.AddComponent<Velkor::Helpers::ScriptFollow>();
    follow.GO = leader;
    follow.Direction = {1, 1, 1};
    follow.SmoothSpeed = 1;
    follow.RecalculateDif(true);
    EXPECT_EQ(follow.dif, Vector3(0, 3, -3));
    runtime.Frame();
    EXPECT_EQ(follower.GetTransform().Position(), Vector3(1, 3, -2));
}

// The drag camera 10 units up, looking straight down, over a 1000 x 1000 screen.
class DragCameraTest : public HelpersTest {
protected:
    // The camera object stays inactive until the field of view and dampening are set. At height 10
    // with a 90 degree view, half the screen covers 10 * tan(45) = 10 units, so 1000 pixels span
    // 20 units and one pixel is 0.02 units of ground. The distances expected in the drag tests
    // come from that ratio.
    DragCameraTest() {
        Engine::Input::SetScreenSize({1000, 1000});
        GameObject& object = GameObject::Create("Camera");
        object.SetActive(false);
        object.GetTransform().SetPosition({0, 10, 0});
        object.GetTransform().SetRotation(Engine::Math::Euler(90, 0, 0));
        camera = &object.AddComponent<Velkor::Helpers::FixedCameraMoveSmooth>();
        camera->FieldOfView = 90;  // the screen spans 20 units of ground
        camera->Dampening = -1;    // at once, unless a test says otherwise
        object.SetActive(true);
    }

    // Presses at the screen's centre, moves in equal steps with a frame after each, then releases.
    // The frame after the press lets the camera see where the drag starts before the pointer
    // moves. With steps below 1 the pointer would not move at all.
    void DragBy(Engine::Vector2 pixels, int steps = 1) {
        Engine::Input::PointerDown(0, {500, 500});
        runtime.Frame();
        for (int i = 1; i <= steps; ++i) {
            Engine::Input::PointerMove(0, Engine::Vector2(500, 500) + pixels * (static_cast<float>(i) / steps));
            runtime.Frame();
        }
        // The release is reported at a corner far from the end of the drag. The exact positions
        // the tests expect hold only if that jump does not move the camera.
        Engine::Input::PointerUp(0, {0, 0});
        runtime.Frame();
    }

    Vector3 Where() const { return camera->GetTransform().Position(); }
    Velkor::Helpers::FixedCameraMoveSmooth* camera = nullptr;
};

TEST_F(DragCameraTest, GroundFollowsTheFingerAlongOneAxisWithinItsRange) {
    camera->Type = Velkor::Helpers::MovingType::Z;
    camera->MinPosition = -10;
    camera->MaxPosition = 10;
    camera->MinXPosition = -100;
    camera->MaxXPosition = 100;
    // Looking down with the camera's up along +z: dragging toward the screen's top
    // (ground toward +z) moves the camera toward -z, by the ground distance dragged.
    DragBy({0, -100});
    // 100 pixels at 0.02 units each make 2 units.
    EXPECT_NEAR(Where().z, -2.0f, 1e-3f);
    EXPECT_NEAR(Where().y, 10.0f, 1e-5f);

    // Another 20 units from z = -2 would end at -22, so the lower limit of -10 decides.
    DragBy({0, -1000}, 4);  // far beyond the range
    EXPECT_NEAR(Where().z, -10.0f, 1e-4f);
    // 300 pixels are 6 units, well inside the x range of -100 to 100 set above, so x is not cut
    // short.
    DragBy({300, 0});  // x may move in the Z type, within the x range
    EXPECT_NEAR(Where().x, -6.0f, 1e-3f);
    EXPECT_NEAR(Where().y, 10.0f, 1e-5f);
}

TEST_F(DragCameraTest, XRangeAppliesInBothTypesAndHoldsXAtZeroByDefault) {
    camera->Type = Velkor::Helpers::MovingType::Z;
    camera->MinPosition = -10;
    camera->MaxPosition = 10;
    // No x range has been set yet, so the 6 units of sideways drag are lost while the 2 units
    // along z still count.
    DragBy({300, -100});
    EXPECT_EQ(Where().x, 0.0f);
    EXPECT_NEAR(Where().z, -2.0f, 1e-3f);

    camera->Type = Velkor::Helpers::MovingType::X;
    camera->MinPosition = -3;
    camera->MaxPosition = 3;
    camera->MinXPosition = -1;
    camera->MaxXPosition = 1;
    // 500 pixels to the left would carry the camera to x = 10. The wider pair of limits would
    // allow 3, but the x range ends at 1, and the narrower one decides.
    DragBy({-500, 0});
    EXPECT_EQ(Where(), Vector3(1, 10, 0));  // z and y back to the start
}

TEST_F(DragCameraTest, DampeningEasesTheDragInOverFrames) {
    camera->Type = Velkor::Helpers::MovingType::Z;
    camera->MinPosition = -10;
    camera->MaxPosition = 10;
    camera->Dampening = 10;
    // The pointer is driven by hand instead of through DragBy, which would release it after the
    // move; here the finger stays down while the camera catches up.
    Engine::Input::PointerDown(0, {500, 500});
    runtime.Frame();
    Engine::Input::PointerMove(0, {500, 400});
    runtime.Frame();
    const float first = Where().z;
    EXPECT_LT(first, 0.0f);
    // The first frame should cover about 0.31 of the 2 units, so the bound of 0.5 leaves some
    // slack yet still fails if the drag is applied at once.
    EXPECT_GT(first, -2.0f * 0.25f);  // 1 - e^(-10/60) = 15 % of the drag
    // After 120 more frames, two seconds, the remaining share is about e^-20, far below the
    // tolerance.
    runtime.RunFrames(120);
    EXPECT_NEAR(Where().z, -2.0f, 1e-3f);
}

TEST_F(DragCameraTest, FingersHeldByAWidgetDoNotDragTheCamera) {
    // Answers every hit test with true, so the press at the centre belongs to this widget and not
    // to the camera.
    struct Everywhere : Engine::PointerHandler {
        bool HitTest(Engine::Vector2) const override { return true; }
    } widget;
    Engine::Input::AddHandler(widget);
    camera->Type = Velkor::Helpers::MovingType::Z;
    camera->MinPosition = -10;
    camera->MaxPosition = 10;
    DragBy({0, -100});
    EXPECT_EQ(Where(), Vector3(0, 10, 0));
    // The handler is a local object registered by reference, so it must be taken out before the
    // test returns. The check above is an EXPECT, which does not return on failure, so this line
    // is still reached.
    Engine::Input::RemoveHandler(widget);
}

// A, B1, B2 and C have no children and move to the new parent in depth-first order. B has
// children, so it is no leaf: it stays under Wrapped and ends up empty.
TEST_F(HelpersTest, UnwrapperGathersEveryLeafUnderANewParent) {
    GameObject& root = At("Root", {0, 0, 0});
    GameObject& wrapped = GameObject::Create("Wrapped", root.GetTransform());
    // Unwrapping happens on activation, without a frame, so the whole tree must exist before
    // Wrapped is switched on.
    wrapped.SetActive(false);
    wrapped.GetTransform().SetPosition({5, 0, 0});
    GameObject& a = GameObject::Create("A", wrapped.GetTransform());
    GameObject& b = GameObject::Create("B", wrapped.GetTransform());
    GameObject& b1 = GameObject::Create("B1", b.GetTransform());
    GameObject& b2 = GameObject::Create("B2", b.GetTransform());
    GameObject& c = GameObject::Create("C", wrapped.GetTransform());
    // Set in world space while B2 still hangs under B; the later check on the same value shows
    // that the change of parent keeps the world position.
    b2.GetTransform().SetPosition({7, 1, 2});
    wrapped.AddComponent<Velkor::Helpers::Unwrapper>();
    wrapped.SetActive(true);

    // The new parent is looked up under Root, which makes it a sibling of Wrapped and not its
    // child.
    Engine::Transform* created = root.GetTransform().Find("new_parent");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Position(), Vector3(0));
    std::vector<std::string> names;
    for (int i = 0; i < created->ChildCount(); ++i) names.push_back(created->GetChild(i).GetGameObject().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B1", "B2", "C"}));
    EXPECT_EQ(b.GetTransform().ChildCount(), 0);
    EXPECT_EQ(b.GetTransform().Parent(), &wrapped.GetTransform());
    EXPECT_EQ(b2.GetTransform().Position(), Vector3(7, 1, 2));
    EXPECT_EQ(a.GetTransform().Parent(), created);
    EXPECT_EQ(c.GetTransform().Parent(), created);
    EXPECT_EQ(b1.GetTransform().Parent(), created);
}

TEST_F(HelpersTest, RotatorTurnsAQuarterPerSecondAboutItsOwnUp) {
    GameObject& spinner = At("Spinner", {0, 0, 0});
    // The roll tips the object's up away from the world's. Turning about the world's up would also
    // swing forward by 90 degrees, but it would carry the object's own up along, so the check on
    // up tells the two apart.
    spinner.GetTransform().SetRotation(Engine::Math::Euler(0, 0, 90));  // lying on its side
    spinner.AddComponent<VelkorCore::Scripts::Components::Rotator>().EulerSpeed = {0, 90, 0};
    const Vector3 up = spinner.GetTransform().Up();
    runtime.RunFrames(60);
    EXPECT_NEAR(glm::length(spinner.GetTransform().Up() - up), 0.0f, 1e-4f);  // its own up is the axis
    const Vector3 forward = spinner.GetTransform().Forward();
    // The roll about z leaves forward at +z, so the angle from +z is the whole turn: 60 frames of
    // 1/60 s at 90 degrees per second.
    EXPECT_NEAR(Engine::Math::Angle(forward, Vector3(0, 0, 1)), 90.0f, 0.05f);
}

TEST_F(HelpersTest, FollowCameraAndLookAtFacePointsInThePhysicsStep) {
    GameObject& target = At("Target", {10, 0, 0});
    GameObject& goal = At("Goal", {0, 5, -5});
    GameObject& camera = At("Camera", {0, 0, 0});
    auto& follow = camera.AddComponent<Velkor::Helpers::CameraFollowScript>();
    follow.LookAtPoint = target;
    follow.FollowPoint = goal;
    follow.SmoothTime = 0.3f;
    runtime.RunFrames(10);
    // The camera starts about 7.07 units from its goal; still being more than half a unit away
    // after ten frames shows that it eases in and does not jump.
    const float early = Engine::Math::Distance(camera.GetTransform().Position(), goal.GetTransform().Position());
    EXPECT_GT(early, 0.5f);
    runtime.RunFrames(300);
    EXPECT_NEAR(Engine::Math::Distance(camera.GetTransform().Position(), goal.GetTransform().Position()), 0.0f, 1e-2f);
    // The direction is taken from where the camera has arrived, not from where it started, so the
    // check covers facing the target after the move.
    const Vector3 towards = Engine::Math::Normalized(target.GetTransform().Position() - camera.GetTransform().Position());
    EXPECT_NEAR(glm::dot(camera.GetTransform().Forward(), towards), 1.0f, 1e-4f);

    GameObject& watcher = At("Watcher", {0, 0, 0});
    auto& look = watcher.AddComponent<Velkor::Helpers::LookAtScript>();
    runtime.RunFrames(2);
    EXPECT_NEAR(glm::dot(watcher.GetTransform().Forward(), Vector3(0, 0, 1)), 1.0f, 1e-5f);  // no point yet
    // The watcher stays at the origin and the target is at x = 10, so facing it means a forward of
    // +x.
    look.SetPoint(target);
    runtime.RunFrames(2);
    EXPECT_NEAR(glm::dot(watcher.GetTransform().Forward(), Vector3(1, 0, 0)), 1.0f, 1e-5f);
}

}  // namespace
