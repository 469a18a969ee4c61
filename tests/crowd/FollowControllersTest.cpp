// Following on scripted headless frames: straight to a target, along a planned path,
// and along way points with waits and loops.
#include <gtest/gtest.h>

#include <vector>

#include "crowd/AbsoluteMovementController.h"
#include "crowd/CustomJoystick.h"
#include "crowd/FollowController.h"
#include "crowd/FollowPathController.h"
#include "crowd/NavMeshFollowController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"

namespace {

using Engine::GameObject;
using Engine::Vector3;
using namespace Velkor::Movement;

// Distance on the ground plane: x and z make up the Vector2 and y is dropped, so a difference in
// height between walker and target does not count.
float Flat(const Vector3& a, const Vector3& b) { return glm::length(Engine::Vector2(a.x - b.x, a.z - b.z)); }

class FollowTest : public ::testing::Test {
protected:
    // The echo is switched per process, not per runtime, so the destructor turns it on again for
    // the tests that come after.
    FollowTest() { Engine::Debug::SetEchoToStderr(false); }
    ~FollowTest() override { Engine::Debug::SetEchoToStderr(true); }

    // A walker with a custom joystick, a movement controller and the given follower.
    template <class Follower>
    Follower& MakeWalker(float speed, float sensitivity) {
        // The walker comes back inactive. The caller adds any further component, as PathTest does,
        // and then activates it; nothing walks before that.
        walker = &GameObject::Create("Walker");
        walker->SetActive(false);  // built whole, then woken
        joystick = &walker->AddComponent<CustomJoystick>();
        joystick->Sensitivity = sensitivity;
        mover = &walker->AddComponent<AbsoluteMovementController>();
        mover->MaxSpeed = speed;
        mover->RotationSpeed = 1000;
        // The plain FollowController heads straight for its target and gets no agent; the other
        // followers plan over the ground and need one on the same object.
        if constexpr (!std::is_same_v<Follower, FollowController>) walker->AddComponent<Engine::NavMeshAgent>();
        Follower& follower = walker->AddComponent<Follower>();
        return follower;
    }

    GameObject& Point(const char* name, Vector3 at, GameObject* parent = nullptr) {
        GameObject& point = parent ? GameObject::Create(name, parent->GetTransform()) : GameObject::Create(name);
        point.GetTransform().SetPosition(at);
        return point;
    }

    // Planning followers need this surface to find a path on; the straight follower's test runs
    // without it.
    void AddGround() { GameObject::Create("Ground").AddComponent<Engine::NavMeshSurface>().Size = {30, 30}; }

    Vector3 At() const { return walker->GetTransform().Position(); }

    // The runtime is declared before the scene because members are initialised in that order, and
    // the scene is made from it. The raw pointers below only refer to objects in that scene.
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Follow");
    GameObject* walker = nullptr;
    CustomJoystick* joystick = nullptr;
    AbsoluteMovementController* mover = nullptr;
};

TEST_F(FollowTest, StraightFollowerStopsAndArrivesOnceWithinSensitivity) {
    // At speed 3 and 60 frames a second a step is 0.05. From 5 units away the walker has about 4
    // to go, some 80 frames of the 120, and stops just inside distance 1, hence the bounds 0.9 and
    // 1.0 below.
    FollowController& follower = MakeWalker<FollowController>(3, 1);
    walker->SetActive(true);
    GameObject& target = Point("Target", {5, 0, 0});
    int arrivals = 0;
    follower.ManOnPoint = [&] { ++arrivals; };
    follower.SetFollowObject(target);
    // MakeWalker never sets the mover's joystick, so this link must have been made by the
    // follower.
    EXPECT_EQ(mover->Joystick.Get(), joystick);

    runtime.RunFrames(120);
    EXPECT_EQ(arrivals, 1);
    EXPECT_LE(Flat(At(), target.GetTransform().Position()), 1.0f);
    EXPECT_GT(Flat(At(), target.GetTransform().Position()), 0.9f);
    EXPECT_EQ(mover->GetMoveState(), MoveState::STOP);
    EXPECT_TRUE(follower.ManOnPoint == nullptr);  // one-shot

    // The target jumps behind the walker, which stands near x = 4. Were it still followed, 30
    // frames at speed 3 would bring the walker back by up to 1.5 units, well below the 3.9
    // checked.
    follower.ForgetFollowObject();
    target.GetTransform().SetPosition({-5, 0, 0});
    runtime.RunFrames(30);
    EXPECT_GT(At().x, 3.9f);  // a forgotten target is not followed
}

TEST_F(FollowTest, PathFollowerSteersAlongTheFirstLegShortenedToOne) {
    AddGround();
    // Speed 0 keeps the walker at the origin, so each target's position is also its offset from
    // the walker.
    NavMeshFollowController& follower = MakeWalker<NavMeshFollowController>(0, 0.1f);  // plans, does not walk
    walker->SetActive(true);
    runtime.Frame();
    struct Case {
        Vector3 Target;
        Engine::Vector2 Direction;
    };
    // A leg longer than one is cut to length one and a shorter one is kept: (0.8, 0) stays, while
    // (3, 4) has length 5 and becomes (0.6, 0.8). World z is read as the stick's vertical axis.
    const Case cases[] = {{{0.8f, 0, 0}, {0.8f, 0}}, {{0, 0, -6}, {0, -1}}, {{3, 0, 4}, {0.6f, 0.8f}}};
    for (const Case& c : cases) {
        GameObject& target = Point("Target", c.Target);
        follower.SetFollowObject(target);
        runtime.RunFrames(3);
        EXPECT_NEAR(joystick->Horizontal(), c.Direction.x, 0.02f) << c.Target.x << ", " << c.Target.z;
        EXPECT_NEAR(joystick->Vertical(), c.Direction.y, 0.02f) << c.Target.x << ", " << c.Target.z;
    }
}

class PathTest : public FollowTest {
protected:
    PathTest() {
        AddGround();
        MakeWalker<NavMeshFollowController>(4, 0.1f);
        // Added before the walker is activated, so that both followers wake together on a complete
        // object.
        path = &walker->AddComponent<FollowPathController>();
        walker->SetActive(true);
        // The children are walked in the order they are created here: A, B, C, three sides of a
        // square with edges of 4 units, about 60 frames each at speed 4.
        points = &GameObject::Create("Points");
        Point("A", {4, 0, 0}, points);
        Point("B", {4, 0, 4}, points);
        Point("C", {0, 0, 4}, points);
        path->ObjectOnPosition = [this] { ++laps; };
        runtime.Frame();
    }

    // Frames until the walker is within 0.5 of `where`, at most `limit`.
    int FramesUntilNear(Vector3 where, int limit) {
        // The distance is checked before each step, so a walker already there gives 0. A walker
        // that does not get there gives -1, which is why callers test for >= 0.
        for (int frame = 0; frame < limit; ++frame) {
            if (Engine::Math::Distance(At(), where) < 0.5f) return frame;
            runtime.Frame();
        }
        return -1;
    }

    FollowPathController* path = nullptr;
    GameObject* points = nullptr;
    int laps = 0;
};

TEST_F(PathTest, ThreePointsAreWalkedToTheEndAndTheWalkerStaysOnTheLast) {
    path->SetPath(*points, 0);
    EXPECT_GE(FramesUntilNear({4, 0, 0}, 300), 0);
    EXPECT_GE(FramesUntilNear({4, 0, 4}, 300), 0);
    EXPECT_GE(FramesUntilNear({0, 0, 4}, 300), 0);
    runtime.RunFrames(120);
    EXPECT_EQ(path->CurrentPoint(), 3);  // past the end: the walk is over
    EXPECT_LT(Engine::Math::Distance(At(), {0, 0, 4}), 0.5f);
    EXPECT_EQ(laps, 0);
}

TEST_F(PathTest, WaitsOnlyAtPointsThatHaveADelay) {
    path->WaitOnPoints = true;
    // Delays go by point index: the single entry gives A two seconds, and B and C, having none,
    // are passed without a wait.
    path->PointDelays = {2};
    path->SetPath(*points, 0);
    ASSERT_GE(FramesUntilNear({4, 0, 0}, 300), 0);
    runtime.RunFrames(60);  // a second later: still waiting at A
    EXPECT_EQ(path->CurrentPoint(), 0);
    EXPECT_LT(Flat(At(), {4, 0, 0}), 0.5f);
    const int walked = FramesUntilNear({4, 0, 4}, 300);
    ASSERT_GE(walked, 0);
    // The walk from A to B alone takes fewer than 60 frames, as it is counted only to within 0.5
    // of B. More than 60 therefore shows that part of the two seconds was still to run.
    EXPECT_GT(walked, 60);  // the rest of the wait, then the walk
    EXPECT_EQ(path->CurrentPoint(), 1);
    runtime.Frame();  // no wait at B
    runtime.RunFrames(5);
    EXPECT_GT(Flat(At(), {4, 0, 4}), 0.05f);
}

TEST_F(PathTest, LoopingTurnsBackOncePerLap) {
    path->Loop = true;
    path->SetPath(*points, 0);
    for (int lap = 1; lap <= 2; ++lap) {
        ASSERT_GE(FramesUntilNear({0, 0, 4}, 400), 0);
        runtime.RunFrames(3);
        // The callback fires once for each return to the start, and the index is already back at 0
        // while the walker still stands near C.
        EXPECT_EQ(laps, lap);
        EXPECT_EQ(path->CurrentPoint(), 0);
        // The way back is walked too, straight across from C to A: about 5.7 units or 85 frames.
        // Reaching A first also keeps the next pass from finding the walker still at C.
        ASSERT_GE(FramesUntilNear({4, 0, 0}, 400), 0);
    }
}

TEST_F(PathTest, LoopOfOnePointIsWalkedOnceAndStays) {
    path->Loop = true;
    GameObject& only = Point("Only", {-3, 0, 0});
    // This overload takes the points as a list instead of the children of an object. With a single
    // point there is nowhere to turn back to, so the walk ends as it does without Loop: index 1,
    // no lap counted.
    path->SetPath({Engine::Ref<GameObject>(only)}, 0);
    ASSERT_GE(FramesUntilNear({-3, 0, 0}, 400), 0);
    runtime.RunFrames(60);
    EXPECT_EQ(laps, 0);
    EXPECT_EQ(path->CurrentPoint(), 1);
    EXPECT_LT(Flat(At(), {-3, 0, 0}), 0.5f);
}

TEST_F(PathTest, EmptyPathIsRefusedAndADelayedStartWaitsForTheComponent) {
    Engine::LogCapture log;
    path->SetPath(std::vector<Engine::Ref<GameObject>>{}, 0);
    EXPECT_EQ(log.Count("Path is empty"), 1);
    runtime.RunFrames(30);
    EXPECT_LT(Flat(At(), Vector3(0)), 1e-4f);

    walker->SetActive(false);
    path->SetPath(*points, 0.5f);  // no timer on an inactive object
    walker->SetActive(true);       // enabling walks to the current point
    // Ten frames at speed 4 cover about 0.67 units. The half-second delay would take 30 frames, so
    // movement this early comes from enabling the component and not from a timer.
    runtime.RunFrames(10);
    EXPECT_GT(At().x, 0.3f);

}

}  // namespace
