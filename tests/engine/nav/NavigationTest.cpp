// Navigation on scripted headless frames (1/60 s each): baking from a scene's
// ground and obstacles, agents walking around obstacles, direct moves kept on the
// mesh, path reset, disabled agents, agents keeping apart, objects destroyed
// mid-run, rebakes, scene unloads and the designer fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "app/GameTypes.h"

namespace {

using Engine::NavMeshAgent;
using Engine::Vector3;

// Distance on the ground plane with y dropped, so a small height offset of the mesh never counts
// against a test's tolerance: (0, 0, 0) and (3, 5, 4) are 5 apart.
float Flat(const Vector3& a, const Vector3& b) { return glm::length(Engine::Vector2(a.x - b.x, a.z - b.z)); }

// A wall box on the ground: its footprint in x and z.
struct Footprint {
    Vector3 Center;
    Vector3 Size;
    // Ignores height, and rotation too, so it only fits walls that are not turned. The comparison
    // is strict: with Size.x 2 around 0, x = 0.99 is inside and x = 1.0 on the face is outside, so
    // an agent touching the wall passes.
    bool Contains(const Vector3& p) const {
        return std::fabs(p.x - Center.x) < Size.x * 0.5f && std::fabs(p.z - Center.z) < Size.z * 0.5f;
    }
};

// Destroys an object from its own Update, in the middle of a frame.
class DestroyInUpdate : public Engine::Component {
public:
    // A Ref rather than a pointer: it tests false once the object is gone, so Update can check it
    // before use.
    Engine::Ref<Engine::GameObject> Target;
    int AtFrame = 0;
    int Frames = 0;
    void Update() override {
        // The count rises before the comparison, so the first Update is frame 1 and an AtFrame
        // left at 0 does not fire. Equality, not "at least", makes it a single shot.
        if (++Frames == AtFrame && Target) Engine::Destroy(*Target);
    }
};

// A 20 by 20 ground centred on the origin, with an optional wall through its middle.
class NavigationTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the runtime and its scene already
    // exist when the ground is created, and the null default of surface cannot overwrite the
    // pointer set here.
    NavigationTest() {
        Engine::Debug::SetEchoToStderr(false);
        Engine::GameObject& ground = Engine::GameObject::Create("Ground");
        surface = &ground.AddComponent<Engine::NavMeshSurface>();
        surface->Size = {20, 20};
    }
    // The echo switch is static and outlives the fixture, so it is turned back on for the tests
    // that follow.
    ~NavigationTest() override { Engine::Debug::SetEchoToStderr(true); }

    // The returned footprint is a copy of the requested box. It does not follow the wall, so it
    // stops being right once a test moves, scales or disables it. A centre at half the height
    // stands the box on y = 0.
    Footprint AddWall(const Vector3& center, const Vector3& size) {
        Engine::GameObject& wall = Engine::GameObject::Create("Wall");
        wall.GetTransform().SetPosition(center);
        wall.AddComponent<Engine::NavMeshObstacle>().Size = size;
        return {center, size};
    }

    // The position is set before the component is added, so the agent finds its object already in
    // place. The reference is good only as long as the object lives.
    NavMeshAgent& AddAgent(const char* name, const Vector3& position) {
        Engine::GameObject& object = Engine::GameObject::Create(name);
        object.GetTransform().SetPosition(position);
        return object.AddComponent<NavMeshAgent>();
    }

    // Returns a copy, so a position kept from one frame can be compared with a later one.
    static Vector3 At(const NavMeshAgent& agent) { return agent.GetTransform().Position(); }

    // Must stay declared before scene, whose initialiser calls it.
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Navigation");
    Engine::NavMeshSurface* surface = nullptr;
};

TEST_F(NavigationTest, SceneStartBakesOnceAndLogsTimeAndPolygons) {
    // Spans z from -6 to 6 on a ground that ends at 10, leaving a way round at both ends.
    AddWall({0, 0.5f, 0}, {1, 1, 12});
    // The capture opens before the first frame, since that is where the bake happens. Running
    // three frames then shows that no later one bakes again.
    Engine::LogCapture log;
    runtime.RunFrames(3);
    EXPECT_EQ(log.Count("Navigation mesh baked in "), 1);
    ASSERT_TRUE(Engine::NavMesh::IsBaked());
    // Polygons of the mesh are convex, so a ground with a hole in it cannot be a single one.
    EXPECT_GT(Engine::NavMesh::PolygonCount(), 1);
    EXPECT_TRUE(log.Contains(" polygons)"));
}

TEST_F(NavigationTest, SamplePositionFindsGroundButNotTheObstacleOrBeyondTheEdge) {
    const Footprint wall = AddWall({0, 0.5f, 0}, {2, 1, 2});
    runtime.Frame();
    struct Case {
        Vector3 Point;
        float MaxDistance;
        bool Found;
    };
    // The two middle cases ask for the same point and differ only in reach. The box extends 1 unit
    // from its centre, so 0.5 cannot get out of it while 3.0 gets past its edge.
    const Case cases[] = {
        {{5, 0, 5}, 0.1f, true},    // open ground
        {{0, 0, 0}, 0.5f, false},   // the middle of the box
        {{0, 0, 0}, 3.0f, true},    // near enough to the box's edge
        {{40, 0, 0}, 1.0f, false},  // far beyond the ground
    };
    for (const Case& c : cases) {
        Vector3 hit;
        EXPECT_EQ(Engine::NavMesh::SamplePosition(c.Point, hit, c.MaxDistance), c.Found)
            << c.Point.x << ", " << c.Point.z;
        // The hit is only examined when one is expected; it must lie outside the box even though
        // the search began in its middle.
        if (c.Found) {
            EXPECT_FALSE(wall.Contains(hit));
        }
    }
}

TEST_F(NavigationTest, CalculatePathGoesRoundAWallAndStopsShortOfAGoalItCannotReach) {
    std::vector<Vector3> corners;
    // Asking for a path does not bake the mesh, unlike SetDestination on an agent, which a later
    // test relies on.
    EXPECT_FALSE(Engine::NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, corners)) << "no mesh before the first bake";
    EXPECT_TRUE(corners.empty());

    const Footprint wall = AddWall({0, 0.5f, 0}, {1, 1, 12});
    // A walled pen, its inside ground of its own that no way from outside reaches.
    AddWall({6, 0.5f, 3.5f}, {6, 1, 0.6f});
    AddWall({6, 0.5f, 8.5f}, {6, 1, 0.6f});
    AddWall({3.5f, 0.5f, 6}, {0.6f, 1, 6});
    AddWall({8.5f, 0.5f, 6}, {0.6f, 1, 6});
    // Matches the outer faces of the four walls: 3.5 - 0.3 = 3.2 and 8.5 + 0.3 = 8.8, a square of
    // 5.6 around (6, 6). A way that ended inside a wall would therefore fail as well.
    const Footprint pen{{6, 0, 6}, {5.6f, 1, 5.6f}};
    runtime.Frame();
    ASSERT_TRUE(Engine::NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, corners));
    // Start and goal make two corners, so a third means at least one turn.
    ASSERT_GE(corners.size(), 3u) << "a straight line would cross the wall";
    EXPECT_LT(Flat(corners.front(), {-5, 0, 0}), 0.2f);
    EXPECT_LT(Flat(corners.back(), {5, 0, 0}), 0.2f);
    // Corners outside the wall do not prove the leg between them is, so each leg is sampled in
    // twentieths of its length.
    for (std::size_t i = 1; i < corners.size(); ++i)
        for (float t = 0; t <= 1.0f; t += 0.05f) {
            const Vector3 p = glm::mix(corners[i - 1], corners[i], t);
            EXPECT_FALSE(wall.Contains(p)) << "leg " << i << " crosses the wall at " << p.x << ", " << p.z;
        }

    // Inside the pen: the way ends outside it, at the reachable ground nearest the goal.
    ASSERT_TRUE(Engine::NavMesh::CalculatePath({-5, 0, 0}, {6, 0, 6}, corners));
    EXPECT_FALSE(pen.Contains(corners.back())) << corners.back().x << ", " << corners.back().z;
    // The pen's outer face is 2.8 from the goal straight on and its corner about 4.0, so 4.5
    // allows either with some clearance for the agent's radius. Stopping at the long wall instead
    // would be too far.
    EXPECT_LT(Flat(corners.back(), {6, 0, 6}), 4.5f);
    // Off the ground altogether.
    EXPECT_FALSE(Engine::NavMesh::CalculatePath({-5, 0, 0}, {60, 0, 0}, corners));
}

TEST_F(NavigationTest, AgentWalksAroundAWallToItsDestinationAndStopsWithinStoppingDistance) {
    const Footprint wall = AddWall({0, 0.5f, 0}, {1, 1, 12});
    NavMeshAgent& agent = AddAgent("Walker", {-5, 0, 0});
    // Set before the destination is given; the arrival loop and the final checks all measure
    // against it.
    agent.StoppingDistance = 0.5f;
    runtime.Frame();
    const Vector3 destination(5, 0, 0);
    ASSERT_TRUE(agent.SetDestination(destination));
    EXPECT_TRUE(agent.HasPath());
    std::vector<Vector3> corners;
    // Checked before another frame runs: the path is still just the start and the goal, and the
    // remaining distance is the straight 10 units.
    ASSERT_EQ(agent.PathCorners(corners), 2) << "planned at the next step: the straight way until then";
    EXPECT_LT(Flat(corners.back(), destination), 0.05f);
    EXPECT_NEAR(agent.RemainingDistance(), Flat({-5, 0, 0}, destination), 0.05f);
    runtime.Frame();
    EXPECT_GE(agent.PathCorners(corners), 3) << "the path must turn around the wall";
    const float start = agent.RemainingDistance();
    // The wall ends at z = 6, so even the tightest way round is about 2 * sqrt(25 + 36) = 15.6
    // units against 10 straight.
    EXPECT_GT(start, Flat({-5, 0, 0}, destination) + 1.0f) << "the way around is longer than the straight line";
    float lastSample = start;
    int frame = 0;
    // 900 frames are 15 seconds. The loop leaves early on arrival, so reaching 900 afterwards
    // means it never got there.
    for (; frame < 900 && Flat(At(agent), destination) > agent.StoppingDistance + 0.05f; ++frame) {
        runtime.Frame();
        ASSERT_FALSE(wall.Contains(At(agent))) << "inside the wall at frame " << frame;
        if (frame % 30 == 29) {
            const float remaining = agent.RemainingDistance();
            // Compared every half second rather than every frame, with 0.05 of slack, so small
            // corrections of the path pass while walking the wrong way does not.
            EXPECT_LE(remaining, lastSample + 0.05f) << "frame " << frame;
            lastSample = remaining;
        }
    }
    EXPECT_LT(frame, 900) << "did not arrive";
    runtime.RunFrames(30);  // it stays there
    EXPECT_LE(Flat(At(agent), destination), agent.StoppingDistance + 0.1f);
    EXPECT_LE(agent.RemainingDistance(), agent.StoppingDistance + 0.05f);
    // Being near the goal is not enough: an agent circling or jittering there would still show a
    // velocity.
    EXPECT_LT(glm::length(agent.Velocity()), 0.1f);
}

TEST_F(NavigationTest, MoveSlidesAlongEdgesAndNeverLeavesTheMesh) {
    const Footprint wall = AddWall({0, 0.5f, 0}, {2, 1, 2});
    NavMeshAgent& agent = AddAgent("Chief", {-4, 0, 0});
    runtime.Frame();
    // Each push starts where the previous one ended: into the box from the left, out to an edge,
    // into a corner, then small free moves, and last a purely vertical one that must leave the
    // height on the ground.
    const Vector3 offsets[] = {{30, 0, 0}, {0, 0, 40}, {-50, 0, -50}, {0.25f, 0, 0.1f}, {3, 0, 0}, {0, 5, 0}};
    for (const Vector3& offset : offsets) {
        // Twenty steps of a twentieth add up to the whole offset, so 30 becomes steps of 1.5. No
        // frame runs in between: Move takes effect at once, and the position is read straight
        // after.
        for (int step = 0; step < 20; ++step) agent.Move(offset * 0.05f);
        const Vector3 p = At(agent);
        Vector3 hit;
        EXPECT_TRUE(Engine::NavMesh::SamplePosition(p, hit, 0.05f)) << p.x << ", " << p.z;
        EXPECT_FALSE(wall.Contains(p)) << p.x << ", " << p.z;
        // Half of the 20 unit ground.
        EXPECT_LE(std::fabs(p.x), 10.0f);
        EXPECT_LE(std::fabs(p.z), 10.0f);
        EXPECT_NEAR(p.y, 0.0f, 0.2f);
        runtime.Frame();
        // Moves must leave nothing behind that the next frame would carry on with, such as
        // leftover velocity.
        EXPECT_LT(Flat(At(agent), p), 0.05f) << "a frame without a path does not move it";
    }
}

TEST(NavigationWalk, WalkingIntoAnObstacleSlidesAlongItOrGoesRoundItAndNeverThrough) {
    // An unhindered push covers 120 * 4.2 / 60 = 8.4 units, the ceiling for MinProgress. The
    // fences reach to z = 7 on both sides, too far to get round in two seconds, while the bushes
    // and the rock are small enough to pass.
    const struct {
        const char* Name;
        Vector3 WallSize;
        float Degrees;      // the push, from +x towards +z
        bool GetsPast;      // ends beyond the obstacle's far side (x > its half size)
        float MinProgress;  // world units won along the push in two seconds
    } cases[] = {
        {"a bush met head-on", {1.2f, 0.9f, 1.1f}, 0, true, 5.0f},
        {"a bush met at 10 degrees", {1.2f, 0.9f, 1.1f}, 10, true, 5.0f},
        {"a rock met at 30 degrees", {2.0f, 1.0f, 2.0f}, 30, true, 5.0f},
        {"a long fence at 30 degrees", {0.3f, 1.2f, 14.0f}, 30, false, 3.5f},
        {"a long fence head-on", {0.3f, 1.2f, 14.0f}, 0, false, 2.5f},
    };
    // Every case gets a runtime of its own, so no wall or agent of an earlier case is left on the
    // ground.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::Debug::SetEchoToStderr(false);
        Engine::Runtime runtime;
        runtime.CreateScene("Walk");
        Engine::GameObject& ground = Engine::GameObject::Create("Ground");
        ground.AddComponent<Engine::NavMeshSurface>().Size = {20, 20};
        Engine::GameObject& wall = Engine::GameObject::Create("Wall");
        wall.GetTransform().SetPosition({0, c.WallSize.y * 0.5f, 0});
        wall.AddComponent<Engine::NavMeshObstacle>().Size = c.WallSize;
        // Centred at y = 0 although the wall stands higher, which makes no difference because
        // Contains ignores height.
        const Footprint footprint{{0, 0, 0}, c.WallSize};
        Engine::GameObject& chief = Engine::GameObject::Create("Chief");
        // Slightly off the wall's centre line, so even the head-on push has a nearer side to slip
        // round.
        const Vector3 start(-4, 0, 0.1f);
        chief.GetTransform().SetPosition(start);
        NavMeshAgent& agent = chief.AddComponent<NavMeshAgent>();
        agent.Radius = 0.35f;
        // Lets the mesh bake and the agent join it before the first push.
        runtime.RunFrames(3);
        const float radians = glm::radians(c.Degrees);
        const Vector3 push(std::cos(radians), 0, std::sin(radians));
        for (int frame = 0; frame < 120; ++frame) {
            // 4.2 units a second make 0.07 a frame. The push is repeated unchanged every frame,
            // like a held stick, so any way round has to come from Walk itself.
            agent.Walk(push * (4.2f / 60.0f));
            runtime.Frame();
            const Vector3 at = chief.GetTransform().Position();
            // Checked every frame, since an agent that tunnelled through would look fine at the
            // end.
            ASSERT_FALSE(footprint.Contains(at)) << "inside the obstacle at " << at.x << ", " << at.z;
        }
        const Vector3 end = chief.GetTransform().Position();
        // The dot product counts only progress along the push; sliding sideways along a wall adds
        // nothing unless the push leans that way.
        EXPECT_GE(glm::dot(end - start, push), c.MinProgress) << "ends at " << end.x << ", " << end.z;
        // Compares both ways: the small obstacles must be passed, and the long fences must not be.
        EXPECT_EQ(end.x > c.WallSize.x * 0.5f, c.GetsPast) << "ends at " << end.x << ", " << end.z;
        Vector3 hit;
        EXPECT_TRUE(Engine::NavMesh::SamplePosition(end, hit, 0.05f)) << "on the ground's mesh";
        Engine::Debug::SetEchoToStderr(true);
    }
}

TEST_F(NavigationTest, ResetPathStopsTheAgent) {
    NavMeshAgent& agent = AddAgent("Walker", {-6, 0, -6});
    runtime.Frame();
    ASSERT_TRUE(agent.SetDestination({6, 0, 6}));
    runtime.RunFrames(30);
    // Shows it was really walking, so that standing still later is the work of ResetPath.
    EXPECT_GT(glm::length(agent.Velocity()), 1.0f);
    agent.ResetPath();
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
    // A second to slow down in before the resting place is recorded; the agent need not halt on
    // the spot.
    runtime.RunFrames(60);
    const Vector3 stopped = At(agent);
    runtime.RunFrames(30);
    EXPECT_LT(Flat(At(agent), stopped), 1e-3f);
    // The whole way is about 17 units, so this rules out that it stopped because it had arrived.
    EXPECT_GT(Flat(At(agent), {6, 0, 6}), 3.0f);
}

TEST_F(NavigationTest, IsStoppedHoldsTheAgentButKeepsItsPath) {
    NavMeshAgent& agent = AddAgent("Walker", {-6, 0, 0});
    runtime.Frame();
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    // Set before any frame has run with the destination, so the agent must not take even a first
    // step.
    agent.SetIsStopped(true);
    runtime.RunFrames(60);
    EXPECT_LT(Flat(At(agent), {-6, 0, 0}), 0.05f);
    EXPECT_TRUE(agent.HasPath());
    // No new destination is given: walking on proves the kept path is still usable.
    agent.SetIsStopped(false);
    runtime.RunFrames(60);
    EXPECT_GT(Flat(At(agent), {-6, 0, 0}), 1.0f);
}

TEST_F(NavigationTest, DisabledAgentDoesNotMoveAndRejoinsSnappedToTheMesh) {
    NavMeshAgent& agent = AddAgent("Walker", {-6, 0, 0});
    runtime.Frame();
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    runtime.RunFrames(10);
    agent.SetEnabled(false);
    const Vector3 held = At(agent);
    // Disabling drops the path at once. While disabled, a new destination is refused and Move does
    // nothing, hence the exact comparison with the held position below.
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.SetDestination({6, 0, 0}));
    agent.Move({1, 0, 0});
    runtime.RunFrames(60);
    EXPECT_EQ(At(agent), held);
    EXPECT_EQ(agent.Velocity(), Vector3(0));

    // Moved while disabled, so nothing pulls it back to the mesh until it is enabled again.
    agent.GetTransform().SetPosition({2, 1.0f, 3});  // above the ground
    agent.SetEnabled(true);
    // No frame runs in between: joining the mesh and snapping down from y = 1 both happen inside
    // SetEnabled.
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(At(agent).y, 0.0f, 0.2f);
    EXPECT_LT(Flat(At(agent), {2, 0, 3}), 0.05f);
    runtime.RunFrames(30);
    // The destination from before the disabling must not come back to life.
    EXPECT_LT(Flat(At(agent), {2, 0, 3}), 0.05f) << "re-enabled without a destination";
}

TEST_F(NavigationTest, TwoAgentsSentThroughEachOtherKeepApart) {
    NavMeshAgent& a = AddAgent("A", {-5, 0, 0});
    NavMeshAgent& b = AddAgent("B", {5, 0, 0});
    runtime.Frame();
    // Their straight ways lie on the same line in opposite directions, so without avoidance they
    // would meet at the origin.
    ASSERT_TRUE(a.SetDestination({5, 0, 0}));
    ASSERT_TRUE(b.SetDestination({-5, 0, 0}));
    float closest = 1e9f;
    for (int frame = 0; frame < 600; ++frame) {
        runtime.Frame();
        // Taken every frame, because the closest moment is brief and falls somewhere in the middle
        // of the run.
        closest = std::min(closest, Flat(At(a), At(b)));
    }
    // 0.15 of overlap is tolerated between the two circles.
    EXPECT_GE(closest, a.Radius + b.Radius - 0.15f);
    // Both must also arrive; otherwise two agents that merely stood still would pass for keeping
    // apart.
    EXPECT_LT(Flat(At(a), {5, 0, 0}), 0.3f);
    EXPECT_LT(Flat(At(b), {-5, 0, 0}), 0.3f);
}

TEST_F(NavigationTest, DestroyingAnAgentsObjectMidRunIsSafe) {
    NavMeshAgent& doomed = AddAgent("Doomed", {-6, 0, 1});
    NavMeshAgent& survivor = AddAgent("Survivor", {-6, 0, -1});
    Engine::GameObject& killer = Engine::GameObject::Create("Killer");
    auto& destroyer = killer.AddComponent<DestroyInUpdate>();
    destroyer.Target = &doomed.GetGameObject();
    // Falls within the run of 30 frames below, while both agents are walking.
    destroyer.AtFrame = 20;
    runtime.Frame();
    ASSERT_TRUE(doomed.SetDestination({6, 0, 1}));
    ASSERT_TRUE(survivor.SetDestination({6, 0, 1}));
    // The plain reference dangles once the object is destroyed, so doomed must not be touched
    // after the run; the Ref is what can still be asked.
    const Engine::Ref<NavMeshAgent> handle(doomed);
    runtime.RunFrames(30);
    EXPECT_FALSE(handle);
    runtime.RunFrames(400);
    // The survivor was sent to the same spot as the doomed agent, so a leftover of it in the crowd
    // could hold the spot or push the survivor aside.
    EXPECT_LT(Flat(At(survivor), {6, 0, 1}), 0.3f);
    // A new agent takes the freed place in the crowd without trouble.
    NavMeshAgent& late = AddAgent("Late", {0, 0, 5});
    EXPECT_TRUE(late.SetDestination({0, 0, -5}));
    runtime.RunFrames(300);
    EXPECT_LT(Flat(At(late), {0, 0, -5}), 0.3f);
}

TEST_F(NavigationTest, DestinationFarFromTheMeshIsRefused) {
    NavMeshAgent& agent = AddAgent("Walker", {0, 0, 0});
    runtime.Frame();
    EXPECT_FALSE(agent.SetDestination({50, 0, 50}));
    EXPECT_FALSE(agent.HasPath());
    // NaN makes every ordered comparison false, so a plain "too far away" test would let it
    // through.
    EXPECT_FALSE(agent.SetDestination({std::nanf(""), 0, 0}));
}

TEST_F(NavigationTest, WalkingAgentTurnsTowardsItsVelocity) {
    NavMeshAgent& agent = AddAgent("Walker", {0, 0, -6});
    agent.AngularSpeed = 360;
    // Exactly opposite to the goal: it has a full half turn to make within the second that
    // follows.
    agent.GetTransform().SetForward({0, 0, -1});  // facing away
    runtime.Frame();
    ASSERT_TRUE(agent.SetDestination({0, 0, 6}));
    runtime.RunFrames(60);
    // Compares with the direction it actually moves in, not with the goal. A dot product of 0.95
    // allows about 18 degrees between them.
    EXPECT_GT(glm::dot(agent.GetTransform().Forward(), Engine::Math::Normalized(agent.Velocity())), 0.95f);
}

TEST_F(NavigationTest, OutsideMoveOfTheTransformIsTakenOver) {
    NavMeshAgent& agent = AddAgent("Walker", {0, 0, 0});
    runtime.Frame();
    // Both distances are tried because the agent must accept the new place in either case, not
    // walk or snap back to where the crowd last had it. The change is picked up in the next frame.
    agent.GetTransform().SetPosition({1, 0, 1});  // a short slide
    runtime.Frame();
    EXPECT_LT(Flat(At(agent), {1, 0, 1}), 0.05f);
    agent.GetTransform().SetPosition({-7, 0, 7});  // a jump
    runtime.Frame();
    EXPECT_LT(Flat(At(agent), {-7, 0, 7}), 0.05f);
    // The path must start from where the jump ended, not from the old place.
    ASSERT_TRUE(agent.SetDestination({-7, 0, 3}));
    runtime.RunFrames(200);
    EXPECT_LT(Flat(At(agent), {-7, 0, 3}), 0.3f);
}

TEST_F(NavigationTest, SceneUnloadFreesTheMeshAndTheNextSceneBakesItsOwn) {
    AddAgent("Walker", {0, 0, 0});
    runtime.Frame();
    ASSERT_TRUE(Engine::NavMesh::IsBaked());
    // The old scene goes at once, and its mesh with it, before any frame runs. The fixture's
    // surface belonged to that scene and must not be used from here on.
    runtime.CreateScene("Next");
    EXPECT_FALSE(Engine::NavMesh::IsBaked());
    Engine::GameObject& ground = Engine::GameObject::Create("Ground");
    ground.AddComponent<Engine::NavMeshSurface>().Size = {6, 6};
    NavMeshAgent& agent = AddAgent("Walker", {1, 0, 1});
    runtime.Frame();
    ASSERT_TRUE(Engine::NavMesh::IsBaked());
    EXPECT_TRUE(agent.SetDestination({2, 0, -2}));
    // The old ground reached to 10 and would have held this point; the new one reaches only to 3,
    // so accepting it would mean the old mesh was still in use.
    EXPECT_FALSE(agent.SetDestination({8, 0, 8})) << "beyond the new, smaller ground";
}

TEST_F(NavigationTest, AgentBeforeAnySurfaceStartsWaitsForTheBake) {
    NavMeshAgent& agent = AddAgent("Early", {3, 0, 3});
    // Asked before the surface's Start: the agent's need bakes the mesh.
    EXPECT_TRUE(agent.SetDestination({-3, 0, -3}));
    // Opened after SetDestination, so the bake that call caused is not counted and any line seen
    // is a second one.
    Engine::LogCapture log;
    runtime.RunFrames(300);
    EXPECT_EQ(log.Count("Navigation mesh baked in "), 0) << "no second bake at the surface's Start";
    EXPECT_LT(Flat(At(agent), {-3, 0, -3}), 0.3f);
}

TEST_F(NavigationTest, DestinationMovedEveryFrameIsFollowedAndThePathEndsAtIt) {
    NavMeshAgent& agent = AddAgent("Member", {-6, 0, -4});
    runtime.Frame();
    Vector3 target(-4, 0, 4);
    ASSERT_TRUE(agent.SetDestination(target));
    std::vector<Vector3> corners;
    for (int frame = 0; frame < 240; ++frame) {
        // 240 steps of 0.03 take x from -4 to 3.2, so the target is still moving when the loop
        // ends and the limit of 6 is not reached.
        target.x = std::min(target.x + 0.03f, 6.0f);  // a formation slot drifting along
        ASSERT_TRUE(agent.SetDestination(target));
        runtime.Frame();
        ASSERT_GT(agent.PathCorners(corners), 0);
        // Asked every frame, so a path left pointing at an earlier destination shows up as soon as
        // the lag exceeds 0.05, about two frames of drift.
        EXPECT_LT(Flat(corners.back(), target), 0.05f) << "the path ends at the moved destination, frame " << frame;
    }
    // The target rests now, which gives the agent two seconds to catch up.
    runtime.RunFrames(120);
    EXPECT_LT(Flat(At(agent), target), 0.3f);
    EXPECT_LT(Flat(agent.Destination(), target), 0.05f);
}

TEST_F(NavigationTest, DisablingAnObstacleRebuildsItsTilesAndOpensTheWay) {
    // Reaches to z = 9.95 on both sides; the 0.05 left at each end is far too narrow for an agent.
    AddWall({0, 0.5f, 0}, {1, 1, 19.9f});  // cuts the ground in two
    NavMeshAgent& agent = AddAgent("Walker", {-5, 0, 0});
    runtime.Frame();
    agent.SetDestination({5, 0, 0});
    runtime.RunFrames(300);
    // -0.5 is the wall's near face. The agent walks up to it even though the goal cannot be
    // reached, and the path is marked partial.
    EXPECT_LT(At(agent).x, -0.5f) << "the wall leaves no way through";
    EXPECT_TRUE(agent.PathPartial());
    EXPECT_LT(glm::length(agent.Velocity()), 0.1f) << "it waits at the nearest reachable point";
    // AddWall returns only a footprint, so the component has to be looked up; the count makes sure
    // it is the one wall.
    std::vector<Engine::NavMeshObstacle*> obstacles = Engine::FindObjectsOfType<Engine::NavMeshObstacle>();
    ASSERT_EQ(obstacles.size(), 1u);
    obstacles.front()->SetEnabled(false);
    Engine::LogCapture log;
    runtime.Frame();
    EXPECT_EQ(log.Count("Navigation mesh baked in "), 0) << "only the tiles under the wall are built again";
    // Holds the count of the latest frame only, so it has to be read right after the frame that
    // rebuilds.
    EXPECT_GT(Engine::NavMesh::TilesRebuiltLastStep(), 0);
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    runtime.RunFrames(300);
    EXPECT_LT(Flat(At(agent), {5, 0, 0}), 0.3f);
    EXPECT_FALSE(agent.PathPartial());
    EXPECT_EQ(log.Count("Navigation mesh baked in "), 0);
}

TEST_F(NavigationTest, AnObstacleThatGrowsIntoPlaceIsCarvedOnceWhereItComesToRest) {
    // A building rising: its wall appears small and grows over a few frames.
    AddWall({0, 0.5f, 0}, {4, 1, 4});
    Engine::Transform& wall = Engine::FindObjectsOfType<Engine::NavMeshObstacle>().front()->GetTransform();
    // Shrunk before the first frame, so the bake sees a wall 2 wide that ends at x = 1, leaving
    // the probe at 2.5 free.
    wall.SetLocalScale(Vector3(0.5f));
    Engine::LogCapture log;
    runtime.Frame();
    Vector3 hit;
    ASSERT_TRUE(Engine::NavMesh::SamplePosition({2.5f, 0, 0}, hit, 0.05f)) << "outside the small wall";
    int rebuilt = 0;
    for (int frame = 1; frame <= 10; ++frame) {
        // Runs from 0.6 to 1.5 and changes every frame, so the wall never counts as resting. At
        // 1.5 it is 6 wide and ends at x = 3, past the probe.
        wall.SetLocalScale(Vector3(0.5f + 0.1f * static_cast<float>(frame)));
        runtime.Frame();
        rebuilt += Engine::NavMesh::TilesRebuiltLastStep();
    }
    EXPECT_EQ(rebuilt, 0) << "not while it grows";
    // A few frames of stillness, because the rest is only noticed once a frame passes without a
    // change.
    for (int frame = 0; frame < 3; ++frame) {
        runtime.Frame();
        rebuilt += Engine::NavMesh::TilesRebuiltLastStep();
    }
    EXPECT_GT(rebuilt, 0) << "once when it rests";
    EXPECT_TRUE(Engine::NavMesh::IsUpToDate());
    EXPECT_FALSE(Engine::NavMesh::SamplePosition({2.5f, 0, 0}, hit, 0.05f)) << "inside the grown wall";
    // Remembered so that the next half second can show the count standing still; a wall wrongly
    // seen as changed would raise it.
    const int afterRest = rebuilt;
    for (int frame = 0; frame < 30; ++frame) {
        runtime.Frame();
        rebuilt += Engine::NavMesh::TilesRebuiltLastStep();
    }
    EXPECT_EQ(rebuilt, afterRest) << "a wall at rest costs nothing more";
    EXPECT_EQ(log.Count("Navigation mesh baked in "), 1) << "the scene start's bake only";
}

TEST_F(NavigationTest, CrowdGrowsBeyondItsFirstCapacityKeepingEveryAgentsDestination) {
    runtime.Frame();  // baked with room for 128 agents
    std::vector<NavMeshAgent*> agents;
    // With the extra one below this makes 151 agents, more than the 128 there is room for, so the
    // crowd must grow partway through the loop.
    for (int i = 0; i < 150; ++i) {
        // Given while the first agent is the only one, long before the growth, so the checks at
        // the end show that it survived the move to the larger crowd.
        if (i == 1) {
            ASSERT_TRUE(agents.front()->SetDestination({9, 0, 9}));
        }
        // Rows of 15 at 1.2 apart: agent 149 is column 14 of row 9, at (7.8, 1.8). A radius of 0.3
        // leaves gaps between neighbours.
        const Vector3 at(-9.0f + 1.2f * static_cast<float>(i % 15), 0, -9.0f + 1.2f * static_cast<float>(i / 15));
        agents.push_back(&AddAgent("Member", at));
        agents.back()->Radius = 0.3f;
    }
    NavMeshAgent& extra = AddAgent("Extra", {9, 0, -9});
    // No frame has run since the agents were added, so growing must re-add the earlier ones itself
    // and not leave it to the next step.
    EXPECT_TRUE(agents.front()->IsOnNavMesh()) << "growing the crowd takes the earlier agents along at once";
    runtime.Frame();
    int onMesh = 0;
    // Counted rather than asserted one by one, so a failure tells how many were lost.
    for (const NavMeshAgent* agent : agents) onMesh += agent->IsOnNavMesh() ? 1 : 0;
    EXPECT_EQ(onMesh, 150);
    EXPECT_TRUE(extra.IsOnNavMesh());
    EXPECT_TRUE(agents.front()->HasPath());
    EXPECT_LT(Flat(agents.front()->Destination(), {9, 0, 9}), 0.05f);
}

TEST(NavigationTypes, ComponentsAreRegisteredWithTheirDesignerFields) {
    // Must come before the lookups, which only find registered types.
    Velkor::Common::RegisterGameTypes();
    const auto& registry = Engine::TypeRegistry::Instance();
    struct Case {
        const char* Type;
        std::vector<const char*> Fields;
    };
    const Case cases[] = {
        {"NavMeshSurface", {"Center", "Size", "AgentRadius", "AgentHeight", "MaxClimb", "MaxSlope", "CellSize"}},
        {"NavMeshObstacle", {"Center", "Size"}},
        {"NavMeshAgent",
         {"Speed", "Acceleration", "AngularSpeed", "StoppingDistance", "Radius", "Height", "UpdateRotation"}},
    };
    for (const Case& c : cases) {
        const Engine::ComponentType* type = registry.FindComponent(c.Type);
        // An assertion, not an expectation, because the next line dereferences the type.
        ASSERT_NE(type, nullptr) << c.Type;
        // Fields are looked up by their text, so renaming one in its registration fails here with
        // the type and field named.
        for (const char* field : c.Fields) EXPECT_NE(type->Info->FindField(field), nullptr) << c.Type << "." << field;
    }
}

}  // namespace
