// The tiled navigation mesh on scripted headless frames: obstacles taken away or
// put down rebuild only their tiles, within the per-frame tile budget; ways across
// many tiles; agents walking over tile borders while tiles rebuild; turned and
// large boxes carved where they stand; changes larger than Detour's queues; the
// crowd's avoidance settings by focus.
#include <gtest/gtest.h>

#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavWorld.h"

namespace {

using Engine::NavMeshAgent;
using Engine::NavMeshObstacle;
using Engine::Vector3;

float Flat(const Vector3& a, const Vector3& b) { return glm::length(Engine::Vector2(a.x - b.x, a.z - b.z)); }

bool OnMesh(const Vector3& p) {
    Vector3 hit;
    return Engine::NavMesh::SamplePosition(p, hit, 0.05f);
}

// A square ground centred on the origin (tiles are about ten units a side).
class NavTileUpdatesTest : public ::testing::Test {
protected:
    NavTileUpdatesTest() { Engine::Debug::SetEchoToStderr(false); }
    ~NavTileUpdatesTest() override {
        Engine::NavMesh::SetTileBudget(4);
        Engine::Debug::SetEchoToStderr(true);
    }

    void AddGround(float size) {
        Engine::GameObject::Create("Ground").AddComponent<Engine::NavMeshSurface>().Size = {size, size};
    }

    NavMeshObstacle& AddBox(const Vector3& center, const Vector3& size, float yawDegrees = 0) {
        Engine::GameObject& box = Engine::GameObject::Create("Box");
        box.GetTransform().SetPosition(center);
        box.GetTransform().SetEulerAngles({0, yawDegrees, 0});
        NavMeshObstacle& obstacle = box.AddComponent<NavMeshObstacle>();
        obstacle.Size = size;
        return obstacle;
    }

    NavMeshAgent& AddAgent(const Vector3& position) {
        Engine::GameObject& object = Engine::GameObject::Create("Walker");
        object.GetTransform().SetPosition(position);
        return object.AddComponent<NavMeshAgent>();
    }

    // Frames until every obstacle change is built, each checked against the budget.
    int FramesUntilUpToDate(int budget, int limit, int& rebuilt) {
        rebuilt = 0;
        for (int frame = 1; frame <= limit; ++frame) {
            runtime.Frame();
            const int step = Engine::NavMesh::TilesRebuiltLastStep();
            EXPECT_LE(step, budget) << "frame " << frame;
            rebuilt += step;
            if (Engine::NavMesh::IsUpToDate()) return frame;
        }
        return limit + 1;
    }

    static bool ReachesGoal(const Vector3& from, const Vector3& to) {
        std::vector<Vector3> corners;
        return Engine::NavMesh::CalculatePath(from, to, corners) && Flat(corners.back(), to) < 0.2f;
    }

    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Tiles");
};

TEST_F(NavTileUpdatesTest, AWallTakenAwayOpensTheWayWithinItsTilesOverTheBudget) {
    // However the wall goes, the way through opens once its tiles are built, never a
    // whole-mesh bake, and no frame builds more tiles than the budget.
    enum class Removal { DisableComponent, DeactivateObject, DestroyObject, MoveAway };
    struct Case {
        const char* Name;
        Removal How;
        int Budget;
    };
    const Case cases[] = {
        {"disabled, one tile a frame", Removal::DisableComponent, 1},
        {"deactivated, four a frame", Removal::DeactivateObject, 4},
        {"destroyed, sixteen a frame", Removal::DestroyObject, 16},
        {"moved off the ground's middle", Removal::MoveAway, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        runtime.CreateScene("Wall");
        AddGround(40);
        // Through the whole ground: it touches two columns of five tiles at most.
        NavMeshObstacle& wall = AddBox({0, 0.5f, 0}, {1, 1, 39.9f});
        NavMeshAgent& walker = AddAgent({-8, 0, 0});
        runtime.Frame();
        ASSERT_TRUE(Engine::NavMesh::IsBaked());
        ASSERT_FALSE(ReachesGoal({-8, 0, 0}, {8, 0, 0})) << "the wall cuts the ground in two";
        ASSERT_TRUE(walker.SetDestination({8, 0, 0}));
        runtime.RunFrames(200);
        ASSERT_TRUE(walker.PathPartial()) << "it waits at the wall";
        Engine::NavMesh::SetTileBudget(c.Budget);
        Engine::LogCapture log;
        switch (c.How) {
            case Removal::DisableComponent: wall.SetEnabled(false); break;
            case Removal::DeactivateObject: wall.GetGameObject().SetActive(false); break;
            case Removal::DestroyObject: Engine::Destroy(wall.GetGameObject()); break;
            case Removal::MoveAway: wall.GetTransform().SetPosition({14, 0.5f, 0}); break;
        }
        int rebuilt = 0;
        int frames = 0;
        for (int frame = 1; frame <= 30 && frames == 0; ++frame) {
            runtime.Frame();
            const int step = Engine::NavMesh::TilesRebuiltLastStep();
            EXPECT_LE(step, c.Budget) << "frame " << frame;
            rebuilt += step;
            if (rebuilt > 0 && Engine::NavMesh::IsUpToDate()) frames = frame;
        }
        ASSERT_GT(frames, 0) << "never up to date";
        // The move waits a frame for the wall to rest and then takes two sets of tiles.
        const int tiles = c.How == Removal::MoveAway ? 20 : 10;
        EXPECT_LE(rebuilt, tiles);
        EXPECT_LE(frames, (tiles + c.Budget - 1) / c.Budget + 2);
        EXPECT_TRUE(ReachesGoal({-8, 0, 0}, {8, 0, 0}));
        EXPECT_EQ(log.Count("Navigation mesh baked in "), 0);
        if (c.How == Removal::MoveAway) {
            EXPECT_FALSE(OnMesh({14, 0, 5})) << "carved where it came to rest";
        }
        // The waiting agent takes the new way by itself, with the destination it had,
        // at once: it is under way within a few frames of the tiles being built.
        int started = 0;
        for (; started < 60 && glm::length(walker.Velocity()) < 1.0f; ++started) runtime.Frame();
        EXPECT_LT(started, 15);
        int walked = 0;
        for (; walked < 400 && Flat(walker.GetTransform().Position(), {8, 0, 0}) > 0.3f; ++walked) runtime.Frame();
        EXPECT_LT(walked, 400) << "it never went through";
    }
}

TEST_F(NavTileUpdatesTest, ABoxPutDownBlocksTheWayAndAnAgentOnItsSpotStepsOff) {
    AddGround(40);
    NavMeshAgent& agent = AddAgent({0.2f, 0, 0});
    runtime.Frame();
    ASSERT_TRUE(ReachesGoal({-8, 0, 0}, {8, 0, 0}));
    AddBox({0, 0.5f, 0}, {1, 1, 39.9f});
    int rebuilt = 0;
    EXPECT_LE(FramesUntilUpToDate(4, 30, rebuilt), 5);
    EXPECT_GT(rebuilt, 0);
    EXPECT_FALSE(ReachesGoal({-8, 0, 0}, {8, 0, 0}));
    runtime.RunFrames(2);
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_GT(std::fabs(agent.GetTransform().Position().x), 0.9f) << "pushed out of the new wall";
    EXPECT_TRUE(agent.SetDestination({0.2f - 8.0f * (agent.GetTransform().Position().x < 0 ? 1.0f : -1.0f), 0, 3}));
}

TEST_F(NavTileUpdatesTest, WaysAcrossManyTilesAreStraightOnOpenGroundAndGoRoundWalls) {
    AddGround(60);  // seven tiles a side
    AddBox({10, 0.5f, 0}, {1, 1, 30});
    AddBox({-12, 0.5f, 10}, {20, 1, 1});
    runtime.Frame();
    struct Case {
        Vector3 From;
        Vector3 To;
        bool Straight;  // nothing in between: two corners, whatever the seams crossed
    };
    const Case cases[] = {
        {{-28, 0, -28}, {28, 0, -28}, true},  // along the bottom edge, every tile of a row
        {{-27, 0, -27}, {-27, 0, 27}, true},  // up the left edge, every tile of a column
        {{-25, 0, -25}, {5, 0, 5}, true},     // diagonally through tile corners
        {{0, 0, 0}, {20, 0, 0}, false},       // through the long wall: round its end
        {{-12, 0, 0}, {-12, 0, 20}, false},   // through the crossing wall
    };
    for (const Case& c : cases) {
        std::vector<Vector3> corners;
        ASSERT_TRUE(Engine::NavMesh::CalculatePath(c.From, c.To, corners)) << c.From.x << ", " << c.From.z;
        EXPECT_LT(Flat(corners.front(), c.From), 0.2f);
        EXPECT_LT(Flat(corners.back(), c.To), 0.2f) << "the way ends at the goal, not at a seam";
        if (c.Straight) {
            EXPECT_EQ(corners.size(), 2u) << c.From.x << ", " << c.From.z;
        } else {
            EXPECT_GE(corners.size(), 3u) << c.From.x << ", " << c.From.z;
        }
        float length = 0;
        for (std::size_t i = 1; i < corners.size(); ++i) length += Flat(corners[i - 1], corners[i]);
        EXPECT_LT(length, Flat(c.From, c.To) + 40.0f);
    }
    // An agent walks the longest of them and arrives.
    NavMeshAgent& agent = AddAgent({0, 0, 0});
    runtime.Frame();
    ASSERT_TRUE(agent.SetDestination({20, 0, 0}));
    int frame = 0;
    while (frame < 1800 && Flat(agent.GetTransform().Position(), {20, 0, 0}) > 0.3f) {
        runtime.Frame();
        ++frame;
    }
    EXPECT_LT(frame, 1800) << "did not arrive";
}

TEST_F(NavTileUpdatesTest, AnAgentCrossingTileBordersWhileTilesRebuildKeepsWalking) {
    AddGround(60);
    // Posts beside the way, in every tile it crosses, toggled so that the tiles under
    // the agent are rebuilt again and again while it walks.
    std::vector<NavMeshObstacle*> posts;
    for (int i = 0; i < 12; ++i)
        posts.push_back(&AddBox({-27.5f + 5.0f * static_cast<float>(i), 0.5f, (i % 2) ? 2.5f : -2.5f}, {1, 1, 1}));
    NavMeshAgent& agent = AddAgent({-28, 0, 0});
    runtime.Frame();
    Engine::NavMesh::SetTileBudget(2);
    const Vector3 goal(28, 0, 0);
    ASSERT_TRUE(agent.SetDestination(goal));
    float lastX = agent.GetTransform().Position().x;
    int rebuilt = 0;
    int frame = 0;
    for (; frame < 1200 && Flat(agent.GetTransform().Position(), goal) > 0.3f; ++frame) {
        if (frame % 3 == 0) {
            NavMeshObstacle& post = *posts[static_cast<std::size_t>(frame / 3) % posts.size()];
            post.SetEnabled(!post.Enabled());
        }
        runtime.Frame();
        rebuilt += Engine::NavMesh::TilesRebuiltLastStep();
        ASSERT_TRUE(agent.IsOnNavMesh()) << "frame " << frame;
        ASSERT_TRUE(agent.HasPath()) << "frame " << frame;
        const float x = agent.GetTransform().Position().x;
        if (frame % 30 == 29) {
            // At full speed it walks 1.75 units in half a second.
            if (x < goal.x - 2.0f) {
                EXPECT_GT(x, lastX + 0.9f) << "stalled near x = " << x << " at frame " << frame;
            }
            lastX = x;
        }
    }
    EXPECT_LT(frame, 1200) << "did not arrive";
    EXPECT_GT(rebuilt, 20) << "the tiles did rebuild on the way";
}

TEST_F(NavTileUpdatesTest, TurnedAndLargeBoxesAreCarvedWhereTheyStand) {
    // A long thin wall: on its long axis blocked, a little off its short axis free.
    struct Case {
        float Yaw;        // degrees
        float Length;     // along its local z
        Vector3 Center;
    };
    const Case cases[] = {
        {0, 6, {0, 0.5f, 0}},
        {90, 6, {3, 0.5f, -2}},
        {45, 6, {-4, 0.5f, 4}},
        {-30, 8, {5, 0.5f, 5}},
        {30, 50, {0, 0.5f, 0}},  // larger than Detour carves in one box: cut into pieces
        {0, 55, {0, 0.5f, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Yaw) + " degrees, " + std::to_string(c.Length) + " long");
        runtime.CreateScene("Box");
        AddGround(60);
        AddBox(c.Center, {0.6f, 1, c.Length}, c.Yaw);
        runtime.Frame();
        const float yaw = glm::radians(c.Yaw);
        // The object's local z and x in the world (y up, +z forward).
        const Vector3 along(std::sin(yaw), 0, std::cos(yaw));
        const Vector3 across(std::cos(yaw), 0, -std::sin(yaw));
        for (float t = -0.45f; t <= 0.45f; t += 0.05f) {
            const Vector3 p = c.Center + along * (t * c.Length);
            EXPECT_FALSE(OnMesh({p.x, 0, p.z})) << "on the wall at " << p.x << ", " << p.z;
        }
        for (float side : {-1.0f, 1.0f}) {
            const Vector3 p = c.Center + across * (side * 1.6f);
            EXPECT_TRUE(OnMesh({p.x, 0, p.z})) << "beside the wall at " << p.x << ", " << p.z;
        }
    }
}

TEST_F(NavTileUpdatesTest, AWholeForestFelledAndGrownBackAtOnceReachesEveryTile) {
    // Detour queues 64 obstacle requests and 64 tiles to build at once; a change
    // beyond either must wait for the next batch, not lose tiles.
    struct Case {
        const char* Name;
        int Count;
        int Columns;
        float Spacing;  // the ground's tiles are 9.6 units (32 cells) a side
        float Start;
    };
    const Case cases[] = {
        {"64 trees where four tiles meet: 81 tiles in one batch", 64, 8, 9.6f, -40.4f},
        {"300 trees: more requests than one batch", 300, 18, 5.5f, -47.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        runtime.CreateScene("Forest");
        AddGround(100);
        std::vector<NavMeshObstacle*> trees;
        for (int i = 0; i < c.Count; ++i) {
            const Vector3 at(c.Start + c.Spacing * static_cast<float>(i % c.Columns), 1,
                             c.Start + c.Spacing * static_cast<float>(i / c.Columns));
            trees.push_back(&AddBox(at, {0.7f, 2, 0.7f}));
        }
        runtime.Frame();
        auto blocked = [&] {
            int spots = 0;
            for (const NavMeshObstacle* tree : trees) {
                const Vector3 p = tree->GetTransform().Position();
                spots += OnMesh({p.x, 0, p.z}) ? 0 : 1;
            }
            return spots;
        };
        ASSERT_EQ(blocked(), c.Count);
        Engine::NavMesh::SetTileBudget(16);
        int rebuilt = 0;
        for (NavMeshObstacle* tree : trees) tree->GetGameObject().SetActive(false);
        EXPECT_LE(FramesUntilUpToDate(16, 200, rebuilt), 200);
        EXPECT_EQ(blocked(), 0) << "every felled tree opens its ground";
        for (NavMeshObstacle* tree : trees) tree->GetGameObject().SetActive(true);
        EXPECT_LE(FramesUntilUpToDate(16, 200, rebuilt), 200);
        EXPECT_EQ(blocked(), c.Count) << "every tree grown back blocks it again";
    }
}

TEST_F(NavTileUpdatesTest, ChangesStillQueuedWhenTheSceneUnloadsAreDropped) {
    AddGround(40);
    std::vector<NavMeshObstacle*> trees;
    for (int i = 0; i < 40; ++i)
        trees.push_back(&AddBox({-18.0f + static_cast<float>(i), 1, 5}, {0.7f, 2, 0.7f}));
    runtime.Frame();
    Engine::NavMesh::SetTileBudget(1);
    for (NavMeshObstacle* tree : trees) tree->GetGameObject().SetActive(false);
    runtime.Frame();
    EXPECT_FALSE(Engine::NavMesh::IsUpToDate());
    runtime.CreateScene("Next");
    AddGround(20);
    AddBox({0, 0.5f, 0}, {2, 1, 2});
    runtime.RunFrames(2);
    ASSERT_TRUE(Engine::NavMesh::IsBaked());
    EXPECT_TRUE(Engine::NavMesh::IsUpToDate());
    EXPECT_FALSE(OnMesh({0, 0, 0}));
    EXPECT_TRUE(OnMesh({5, 0, 5}));
}

TEST_F(NavTileUpdatesTest, AvoidanceIsCoarseFarFromTheSteeredAgentAndInALargeCrowd) {
    AddGround(60);
    NavMeshAgent& chief = AddAgent({-20, 0, 0});
    NavMeshAgent& near = AddAgent({-17, 0, 0});
    NavMeshAgent& far = AddAgent({15, 0, 0});
    runtime.Frame();
    chief.Move({0.1f, 0, 0});  // steered by hand: the crowd's focus
    near.SetDestination({-16, 0, 2});
    far.SetDestination({16, 0, 2});
    runtime.Frame();
    auto& world = Engine::Detail::NavWorld::Current();
    const unsigned char nearQuality = world.AgentOf(near)->params.obstacleAvoidanceType;
    const unsigned char farQuality = world.AgentOf(far)->params.obstacleAvoidanceType;
    EXPECT_LT(farQuality, nearQuality);
    // The chief walks over to the far one: the focus follows it.
    chief.Warp({14, 0, 0});
    chief.Move({0.1f, 0, 0});
    runtime.Frame();
    EXPECT_EQ(world.AgentOf(far)->params.obstacleAvoidanceType, nearQuality);
    EXPECT_EQ(world.AgentOf(near)->params.obstacleAvoidanceType, farQuality);
    // A large crowd samples coarsely everywhere.
    for (int i = 0; i < 60; ++i) AddAgent({-25.0f + static_cast<float>(i % 10), 0, -20.0f + static_cast<float>(i / 10)});
    runtime.Frame();
    EXPECT_EQ(world.AgentOf(far)->params.obstacleAvoidanceType, farQuality);
}

}  // namespace
