// Tools: timers on scripted frames, geometry tables, random choice (boundary rules
// with a given draw, statistics over a seeded stream), tree searches, balance
// curves and clock texts.
#include "framework/Tools.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "framework/GizmoSphere.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;
using Velkor::Common::Tools;
using Velkor::Numbers::BigInteger;
namespace Detail = Velkor::Common::Detail;

// An empty component: timers are started on a component and depend on the state of the object that
// carries it.
struct Host : Engine::Component {};

class ToolsScene : public ::testing::Test {
protected:
    ToolsScene() {
        // Objects can only be made once a scene exists. The runtime is a member and so is ready
        // before this body runs. The fixed seed makes random results repeat from run to run.
        runtime.CreateScene("Test");
        Engine::Random::InitState(1234);
    }
    Engine::GameObject& Make(const char* name) { return Engine::GameObject::Create(name); }
    Engine::GameObject& Make(const char* name, Engine::GameObject& parent, const char* tag = "Untagged") {
        Engine::GameObject& object = Engine::GameObject::Create(name, parent.GetTransform());
        object.SetTag(tag);
        return object;
    }

    // Part of the base fixture, so it is built before the object members of derived fixtures,
    // whose initialisers already create objects in the scene.
    Engine::Runtime runtime;
};

// Compares each axis on its own, so the tolerance is a limit per component and not a distance.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- Timers ---------------------------------------------------------------------

class ToolsTimer : public ToolsScene {
protected:
    Engine::GameObject& object = Make("Timer");
    Host& host = object.AddComponent<Host>();
    int calls = 0;
    Tools::Action count = [this] { ++calls; };
};

TEST_F(ToolsTimer, ZeroOrNegativeDelayRunsInsideTheCall) {
    for (float delay : {0.0f, -1.0f}) {
        // Both rounds share one counter, so it starts again at zero. The frames after the call
        // show that the action is not also queued for later.
        calls = 0;
        Tools::StartTimer(host, delay, count);
        EXPECT_EQ(calls, 1) << "delay " << delay;
        runtime.RunFrames(3);
        EXPECT_EQ(calls, 1) << "delay " << delay;
    }
}

TEST_F(ToolsTimer, RunsOnceOnTheFirstFrameThatReachesTheRealTimeDelayWhileGameTimeStands) {
    runtime.RunFrames(10);  // the delay counts from the start, not from zero
    // With the scale at 0 game time stands still, so only a timer that counts real time can fire
    // below.
    Engine::Time::SetTimeScale(0);
    const float gameTime = Engine::Time::GameTime();
    Tools::StartTimer(host, 0.5f, count);
    runtime.RunFrames(29);  // 29/60 s of real time
    EXPECT_EQ(calls, 0);
    runtime.Frame();  // 30 frames of 1/60 s: at least 0.5 s
    EXPECT_EQ(calls, 1);
    runtime.RunFrames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Engine::Time::GameTime(), gameTime);
}

TEST_F(ToolsTimer, DoesNothingAtAllOnAnInactiveObject) {
    object.SetActive(false);
    Engine::LogCapture log;
    // On an active object a delay of 0 runs inside the call. Here even that one is dropped.
    Tools::StartTimer(host, 0, count);
    Tools::StartTimer(host, 0.1f, count);
    // Switching the object on again does not bring the timers back: 30 frames are 0.5 s, well past
    // the 0.1 s delay.
    object.SetActive(true);
    runtime.RunFrames(30);
    EXPECT_EQ(calls, 0);
    // The refusal is silent, unlike that of NextFrame, which logs a message.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ToolsTimer, DeactivatingOrDestroyingTheObjectCancelsAPendingTimer) {
    for (bool destroy : {false, true}) {
        // Each round needs an object of its own, as one of them is destroyed.
        Engine::GameObject& timed = Make("Timed");
        Host& timedHost = timed.AddComponent<Host>();
        Tools::StartTimer(timedHost, 0.2f, count);
        // Five frames are about 0.083 s, so the timer of 0.2 s is still pending when the object is
        // switched off or destroyed.
        runtime.RunFrames(5);
        if (destroy) {
            Engine::Destroy(timed);
        } else {
            // Off and on again with no frame between: the deactivation itself cancels the timer,
            // not a check made on a later frame.
            timed.SetActive(false);
            timed.SetActive(true);
        }
        runtime.RunFrames(30);
        EXPECT_EQ(calls, 0) << (destroy ? "destroyed" : "deactivated");
    }
}

TEST_F(ToolsTimer, NextFrameRunsOnceOnTheNextFrameAndIsRefusedOnAnInactiveObject) {
    Tools::NextFrame(host, count);
    EXPECT_EQ(calls, 0);
    runtime.Frame();
    EXPECT_EQ(calls, 1);
    runtime.RunFrames(3);
    EXPECT_EQ(calls, 1);

    object.SetActive(false);
    Engine::LogCapture log;
    Tools::NextFrame(host, count);
    // The object is active again before the next frame, so a call that had been queued in spite of
    // the refusal would show up in the counter.
    object.SetActive(true);
    runtime.RunFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("inactive"));
}

// ---- Geometry -------------------------------------------------------------------

TEST(ToolsGeometry, CenterPointIsTheMeanWithOptionalFlatY) {
    struct Case {
        std::vector<Vector3> points;
        bool nullifyY;
        Vector3 expected;
    };
    // The sums of the third case are 3, 6 and 9 over three points, which gives (1, 2, 3); a
    // repeated point counts each time. An empty list gives the zero vector instead of a division
    // by zero.
    const Case cases[] = {
        {{{0, 2, 0}, {2, 4, 2}}, false, {1, 3, 1}},
        {{{0, 2, 0}, {2, 4, 2}}, true, {1, 0, 1}},
        {{{-3, 6, 9}, {3, 0, 0}, {3, 0, 0}}, false, {1, 2, 3}},
        {{}, false, {0, 0, 0}},
        {{}, true, {0, 0, 0}},
    };
    for (const Case& c : cases) ExpectNear(Tools::GetCenterPoint(c.points, c.nullifyY), c.expected);
}

TEST_F(ToolsScene, CenterPointOfTransformsUsesWorldPositionsAndRefusesAMissingOne) {
    Engine::GameObject& parent = Make("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    Engine::GameObject& child = Make("Child", parent);
    child.GetTransform().SetLocalPosition({0, 2, 0});  // world (10, 2, 0)
    Engine::GameObject& other = Make("Other");
    other.GetTransform().SetPosition({0, 4, 2});
    const std::vector<Engine::Transform*> points{&child.GetTransform(), &other.GetTransform()};
    // World positions (10, 2, 0) and (0, 4, 2) have the mean (5, 3, 1). Local positions would give
    // x = 0.
    ExpectNear(Tools::GetCenterPoint(points, false), {5, 3, 1});
    ExpectNear(Tools::GetCenterPoint(points, true), {5, 0, 1});
    ExpectNear(Tools::GetCenterPoint(std::vector<Engine::Transform*>{}, false), {0, 0, 0});
    // A null entry makes the whole call fail. It is not skipped, which would quietly change the
    // mean.
    EXPECT_THROW(Tools::GetCenterPoint(std::vector<Engine::Transform*>{&child.GetTransform(), nullptr}, false),
                 std::invalid_argument);
}

TEST(ToolsGeometry, RandomPointStaysOnTheDiscAtTheCentresHeightAndGathersInward) {
    Engine::Random::InitState(7);
    const Vector3 center{3, -2, 5};
    const float radius = 4;
    int inner = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        const Vector3 point = Tools::GetRandomPointInArea(center, radius);
        ASSERT_EQ(point.y, center.y);
        // Height is left out, since the disc lies flat in the x-z plane.
        const float distance = std::hypot(point.x - center.x, point.z - center.z);
        ASSERT_LE(distance, radius + 1e-4f);
        if (distance <= radius / 2) ++inner;
    }
    // Uniform along the radius: half the points lie within half the radius (a quarter would by area).
    EXPECT_NEAR(static_cast<double>(inner) / draws, 0.5, 0.05);
    // With radius 0 the result equals the centre exactly, whatever angle is drawn.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Tools::GetRandomPointInArea(center, 0), center);
}

TEST(ToolsGeometry, RandomPointDrawsTheAngleFirstThenTheDistance) {
    Engine::Random::InitState(99);
    // These two draws repeat by hand what the function is expected to do after the same seed: an
    // angle over the full circle, then a distance up to the radius. Swapping them would use up the
    // same stream but give another point.
    const float angle = Engine::Random::Range(0.0f, 6.2831855f);
    const float distance = Engine::Random::Range(0.0f, 2.0f);
    Engine::Random::InitState(99);
    ExpectNear(Tools::GetRandomPointInArea(Vector3{1, 1, 1}, 2.0f),
               {1 + distance * std::cos(angle), 1, 1 + distance * std::sin(angle)});
}

TEST_F(ToolsScene, RandomPointInAGizmoUsesItsWorldPositionAndRadius) {
    Engine::GameObject& parent = Make("Zone");
    parent.GetTransform().SetPosition({0, 1, 0});
    Engine::GameObject& marker = Make("Marker", parent);
    // The parent is only moved, not turned or scaled, so the marker's world position is (0, 1, 0)
    // + (3, 0, -2) = (3, 1, -2).
    marker.GetTransform().SetLocalPosition({3, 0, -2});
    auto& gizmo = marker.AddComponent<Velkor::Helpers::GizmoSphere>();
    gizmo.Radius = 2.5f;
    Engine::Random::InitState(5);
    const Vector3 fromGizmo = Tools::GetRandomPointInArea(gizmo);
    // The seed is set again so that both calls see the same draws and their results can be
    // compared exactly.
    Engine::Random::InitState(5);
    EXPECT_EQ(fromGizmo, Tools::GetRandomPointInArea(Vector3{3, 1, -2}, 2.5f));
}

TEST(ToolsGeometry, ParabolaArcsOverTheWayAndFallsBelowItOutsideTheRange) {
    struct Case {
        Vector3 start, end;
        float height, t;
        Vector3 expected;
    };
    // The lift over the straight line is 4 x height x t x (1 - t): 2 at t = 0.5, and 4 x 2 x 2 x
    // (-1) = -16 at t = 2. Only the lift goes on outside 0 to 1. The point on the line stops at
    // the ends, so x stays 10 for t = 2 and 0 for t = -1.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 2, 0, {0, 0, 0}},
        {{0, 0, 0}, {10, 0, 0}, 2, 0.5f, {5, 2, 0}},
        {{0, 0, 0}, {10, 0, 0}, 2, 1, {10, 0, 0}},
        {{0, 0, 0}, {10, 0, 0}, 2, 2, {10, -16, 0}},
        {{0, 0, 0}, {10, 0, 0}, 2, -1, {0, -16, 0}},
        {{0, 1, 0}, {4, 3, 8}, 1, 0.25f, {1, 2.25f, 2}},  // lift 0.75 over the line's 1.5
    };
    for (const Case& c : cases) {
        ExpectNear(Tools::Parabola(c.start, c.end, c.height, c.t), c.expected);
        // The flat overload lifts along y too, so it has to agree with x and y of the result in
        // space.
        const Vector2 flat = Tools::Parabola(Vector2{c.start.x, c.start.y}, Vector2{c.end.x, c.end.y}, c.height, c.t);
        EXPECT_NEAR(flat.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(flat.y, c.expected.y, 1e-5f);
    }
}

TEST_F(ToolsScene, SetSameCopiesTheWorldPoseAndTheScaleOnlyWhenAsked) {
    for (bool withScale : {false, true}) {
        Engine::GameObject& holder = Make("Holder");
        // The turned parent makes the original's world pose differ from its local one. The copy
        // has no parent, so copying local values would be noticed.
        holder.GetTransform().SetEulerAngles({0, 90, 0});
        Engine::GameObject& original = Make("Original", holder);
        original.GetTransform().SetLocalPosition({1, 2, 3});
        original.GetTransform().SetLocalEulerAngles({10, 20, 0});
        original.GetTransform().SetLocalScale({2, 3, 4});
        Engine::GameObject& copy = Make("Copy");
        Tools::SetSame(copy.GetTransform(), original.GetTransform(), withScale);
        ExpectNear(copy.GetTransform().Position(), original.GetTransform().Position());
        EXPECT_LT(Engine::Math::Angle(copy.GetTransform().Rotation(), original.GetTransform().Rotation()), 0.01f);
        // Without the flag the copy keeps its own scale, here the default of 1 on each axis.
        ExpectNear(copy.GetTransform().LocalScale(), withScale ? Vector3{2, 3, 4} : Vector3{1, 1, 1});
    }
}

TEST_F(ToolsScene, SmoothSetSameTweensToThePoseTheShortWayRound) {
    Engine::GameObject& original = Make("Original");
    original.GetTransform().SetPosition({4, 0, 0});
    original.GetTransform().SetEulerAngles({0, 350, 0});
    Engine::GameObject& mover = Make("Mover");
    // From 10 to 350 degrees is 20 degrees through 0, or 340 the other way. Halfway along the
    // short way is 0, which is checked below; the long way would pass 180 there.
    mover.GetTransform().SetEulerAngles({0, 10, 0});
    // The type of the third argument chooses the overload: a float is the duration of a tween,
    // while a bool sets the pose at once and says whether to copy the scale.
    Tools::SetSame(mover.GetTransform(), original.GetTransform(), 0.5f);
    EXPECT_EQ(Engine::Tween::RunningCount(), 2);
    runtime.RunFrames(15);  // halfway
    ExpectNear(mover.GetTransform().Position(), {2, 0, 0}, 1e-3f);
    EXPECT_LT(Engine::Math::Angle(mover.GetTransform().Rotation(), Engine::Math::Euler(0, 0, 0)), 0.5f);
    // Makes 31 frames in all, one more than the 30 that last 0.5 s, so rounding cannot leave the
    // tweens unfinished.
    runtime.RunFrames(16);
    ExpectNear(mover.GetTransform().Position(), {4, 0, 0});
    EXPECT_LT(Engine::Math::Angle(mover.GetTransform().Rotation(), original.GetTransform().Rotation()), 0.01f);
    EXPECT_EQ(Engine::Tween::RunningCount(), 0);
}

// ---- Random choice ------------------------------------------------------------------

TEST(ToolsRandom, EdgesPickTheFirstEdgeAtOrAboveTheDrawAndTheLastItemOtherwise) {
    struct Case {
        std::vector<float> edges;
        float r;
        std::size_t expected;
    };
    // Edges are running limits, not weights. For 0.2 and 0.7 the first item holds draws above 0 up
    // to and including 0.2, the second those up to and including 0.7, and the third the rest. With
    // no edges the index is 0.
    const std::vector<float> edges{0.2f, 0.7f};
    const Case cases[] = {
        {edges, 0.1f, 0},   {edges, 0.2f, 0},  {edges, 0.2001f, 1}, {edges, 0.7f, 1},
        {edges, 0.7001f, 2}, {edges, 1.0f, 2}, {edges, 0.0f, 2},  // 0 is above no previous edge
        {{}, 0.0f, 0},      {{}, 0.5f, 0},     {{}, 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Detail::IndexByEdges(c.edges, c.r), c.expected) << "r " << c.r << ", " << c.edges.size() << " edges";
}

TEST(ToolsRandom, WeightsPickTheOpenIntervalHoldingTheDrawAndTheLastIndexOtherwise) {
    struct Case {
        std::vector<float> weights;
        float r;
        int expected;
    };
    // The draw runs over the sum of the weights, here 4, and not over 0 to 1. The running sums 1,
    // 1 and 4 give the intervals 0 to 1, an empty one, and 1 to 4, so 0.5 picks index 0 and 2.5
    // picks index 2. The ends belong to no interval.
    const std::vector<float> weights{1, 0, 3};
    const Case cases[] = {
        {weights, 0.5f, 0},   {weights, 2.5f, 2}, {weights, 3.9f, 2},
        {weights, 0.0f, 2},   // no interval holds 0
        {weights, 1.0f, 2},   // a boundary, even between two non-empty intervals
        {{2, 2, 0}, 2.0f, 2}, // a boundary falls to the last index, whatever its weight
        {{0, 2, 0}, 1.0f, 1}, {{0, 2, 0}, 0.0f, 2},
        {{}, 0.0f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Detail::IndexByWeights(c.weights, c.r), c.expected) << "r " << c.r;
}

TEST(ToolsRandom, WrongSizesFailWithTheirMessagesAndEmptyListsAreOutOfRange) {
    const std::vector<int> three{1, 2, 3};
    // Turns the exception into its text, so that a call that does not throw fails with a readable
    // "no error". Exceptions of other kinds pass through and fail the test.
    const auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const std::invalid_argument& error) {
            return error.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([&] { Tools::RandomIndexByWeights(three, {1, 1}); }), "Illegal size for weights array");
    EXPECT_EQ(message([&] { Tools::RandomItemByWeights(three, std::array<double, 4>{1, 1, 1, 1}); }),
              "Illegal size for weights array");
    // Edges lie between items, so three items need exactly two. One edge and three edges are both
    // refused.
    EXPECT_EQ(message([&] { Tools::RandomItemEdges(three, std::vector<float>{0.5f}); }),
              "Illegal size for chances array");
    EXPECT_EQ(message([&] { Tools::RandomItemEdges(three, std::vector<float>{0.1f, 0.2f, 0.3f}); }),
              "Illegal size for chances array");
    // The sizes are equal here, but no number of edges is one less than zero items.
    EXPECT_EQ(message([&] { Tools::RandomItemEdges(std::vector<int>{}, std::vector<float>{}); }),
              "Illegal size for chances array");

    const std::vector<int> none;
    EXPECT_THROW(Tools::RandomItem(none), std::out_of_range);
    // Empty items and empty weights agree in size, so this is no size error. The index version can
    // answer -1; the item version has nothing to return and throws.
    EXPECT_EQ(Tools::RandomIndexByWeights(none, {}), -1);
    EXPECT_THROW(Tools::RandomItemByWeights(none, std::vector<float>{}), std::out_of_range);
}

TEST(ToolsRandom, DrawsFollowTheirProbabilities) {
    Engine::Random::InitState(42);
    // With 6000 draws the standard deviation of a rate is at most about 0.0065, so the tolerance
    // of 0.03 below is more than four of them.
    const int draws = 6000;
    struct Rate {
        const char* what;
        std::function<bool()> draw;
        double expected;
    };
    // The expected rates follow from the arguments: the middle item owns 0.7 - 0.2 = 0.5, and the
    // second weight is 3 of 4, or 0.75.
    const Rate rates[] = {
        {"Chance(0.25)", [] { return Tools::Chance(0.25f); }, 0.25},
        {"Chance(2) clamps", [] { return Tools::Chance(2.0f); }, 1.0},
        {"RandomBool", [] { return Tools::RandomBool(); }, 0.5},
        {"RandomItemEdges [0.2, 0.7] middle",
         [] { return Tools::RandomItemEdges(std::vector<char>{'a', 'b', 'c'}, std::vector<float>{0.2f, 0.7f}) == 'b'; },
         0.5},
        {"weights 1:3", [] { return Tools::RandomItemByWeights(std::vector<int>{0, 1}, {1.0f, 3.0f}) == 1; }, 0.75},
    };
    for (const Rate& rate : rates) {
        int hits = 0;
        for (int i = 0; i < draws; ++i) hits += rate.draw() ? 1 : 0;
        EXPECT_NEAR(static_cast<double>(hits) / draws, rate.expected, 0.03) << rate.what;
    }
    for (float never : {0.0f, -1.0f})
        for (int i = 0; i < draws; ++i) ASSERT_FALSE(Tools::Chance(never));
}

TEST(ToolsRandom, ZeroWeightsAreNeverDrawnAndOneItemAlwaysWins) {
    Engine::Random::InitState(3);
    const std::vector<char> items{'a', 'b', 'c', 'd'};
    for (int i = 0; i < 2000; ++i) {
        const int index = Tools::RandomIndexByWeights(items, {0, 1, 0, 1});
        ASSERT_TRUE(index == 1 || index == 3) << index;
        ASSERT_EQ(Tools::RandomItemByWeights(items, std::array<double, 4>{0, 0, 2.5, 0}), 'c');
        // One item goes with zero edges, the smallest pair that passes the size check.
        ASSERT_EQ(Tools::RandomItemEdges(std::vector<char>{'z'}, std::vector<float>{}), 'z');
    }
    std::array<int, 4> seen{};
    for (int i = 0; i < 4000; ++i) ++seen[static_cast<std::size_t>(Tools::RandomItem(items) - 'a')];
    // A count has a standard deviation of about 27 here, so 150 leaves wide room while an item
    // that is never drawn, or drawn twice as often, still fails.
    for (int count : seen) EXPECT_NEAR(count, 1000, 150);
}

TEST(ToolsRandom, ShuffleSwapsEachIndexWithOneDrawnOverTheWholeList) {
    // Drawing over the whole list (not only the indices not yet placed) makes 27 equally
    // likely swap sequences for three items: three orders come out 5 times in 27, three 4 times.
    Engine::Random::InitState(11);
    std::map<std::vector<int>, int> seen;
    // A thousand shuffles for each of the 27 swap sequences, so the expected counts are simply
    // 5000 and 4000.
    const int shuffles = 27000;
    for (int i = 0; i < shuffles; ++i) {
        // Each shuffle has to start from the same order, or the uneven shares of one round would
        // mix with those of the next.
        std::vector<int> list{0, 1, 2};
        Tools::Shuffle(list);
        ++seen[list];
    }
    ASSERT_EQ(seen.size(), 6u);
    const std::map<std::vector<int>, int> expected{{{1, 2, 0}, 5000}, {{1, 0, 2}, 5000}, {{0, 2, 1}, 5000},
                                                   {{2, 0, 1}, 4000}, {{2, 1, 0}, 4000}, {{0, 1, 2}, 4000}};
    // A shuffle with equal chances would give 4500 for each order. That is 500 away from both
    // expected counts, so a tolerance of 250 tells the two methods apart.
    for (const auto& [order, count] : expected) EXPECT_NEAR(seen[order], count, 250);
    std::vector<int> none;
    Tools::Shuffle(none);
    EXPECT_TRUE(none.empty());
}

// ---- Children and tags ----------------------------------------------------------------

class ToolsTree : public ToolsScene {
protected:
    // Root(tag x) -> A(x) -> A1(x), Root -> Mid -> Target (deeper, found first depth-first),
    // Root -> B(x), Root -> Target
    Engine::GameObject& root = Make("Root");
    // Members are built in the order of declaration, and that order fixes the order of the
    // siblings under the root: A, Mid, B, Target. Moving these lines changes the expected results
    // below.
    Engine::GameObject& a = Make("A", root, "x");
    Engine::GameObject& a1 = Make("A1", a, "x");
    Engine::GameObject& mid = Make("Mid", root);
    Engine::GameObject& deepTarget = Make("Target", mid);
    Engine::GameObject& b = Make("B", root, "x");
    Engine::GameObject& target = Make("Target", root);
    // The root carries the searched tag itself, so that a search which included its start object
    // would be noticed.
    ToolsTree() { root.SetTag("x"); }
};

TEST_F(ToolsTree, TaggedDescendantsComeDepthFirstWithoutTheStartObject) {
    // A1 comes before B because A's branch is finished first; a search by levels would give A, B,
    // A1.
    const std::vector<Engine::GameObject*> expected{&a, &a1, &b};
    EXPECT_EQ(Tools::FindChildrenWithTag(root, "x"), expected);
    // Mid does not have the tag, so it can only be in the result because it was there before: this
    // overload appends and does not clear.
    std::vector<Engine::GameObject*> result{&mid};
    Tools::FindChildrenWithTag(root, "x", result);
    EXPECT_EQ(result, (std::vector<Engine::GameObject*>{&mid, &a, &a1, &b}));
    EXPECT_TRUE(Tools::FindChildrenWithTag(root, "y").empty());
}

TEST_F(ToolsTree, DeepChildIsFoundBreadthFirstFromTheParentItself) {
    struct Case {
        const char* name;
        Engine::GameObject* expected;
    };
    // Two objects are called Target. The search by levels meets the root's own child before the
    // one below Mid. The names must match exactly in case, and an empty name finds nothing.
    const Case cases[] = {{"Root", &root}, {"Target", &target}, {"A1", &a1}, {"target", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        Engine::Transform* found = Tools::FindDeepChild(root.GetTransform(), c.name);
        EXPECT_EQ(found ? &found->GetGameObject() : nullptr, c.expected) << c.name;
    }
    EXPECT_EQ(Tools::FindDeepChild(mid.GetTransform(), "Target"), &deepTarget.GetTransform());
}

TEST_F(ToolsTree, DestroyChildrenFreesEveryDirectChildAtTheEndOfTheFrame) {
    const std::vector<Engine::Transform*> children = Tools::GetChildren(root.GetTransform());
    // Only direct children are listed, in sibling order, so A1 is missing.
    EXPECT_EQ(children, (std::vector<Engine::Transform*>{&a.GetTransform(), &mid.GetTransform(), &b.GetTransform(),
                                                          &target.GetTransform()}));
    const Engine::Ref<Engine::GameObject> grandchild(a1);
    Tools::DestroyChildren(root.GetTransform());
    // Destruction waits for the end of the frame, so all four children are still attached right
    // after the call.
    EXPECT_EQ(root.GetTransform().ChildCount(), 4);
    runtime.Frame();
    EXPECT_EQ(root.GetTransform().ChildCount(), 0);
    // A1 was never destroyed by name; it goes together with its parent A, and the reference then
    // tests as false.
    EXPECT_FALSE(grandchild);
    EXPECT_TRUE(Tools::GetChildren(root.GetTransform()).empty());
}

// ---- Number curves ----------------------------------------------------------------------

BigInteger Big(const char* decimal) { return BigInteger(decimal); }

TEST(ToolsCurves, BigIntegerCurvesKeepTheFactorsFixedPointResolution) {
    struct Case {
        const char* what;
        BigInteger actual;
        BigInteger expected;
    };
    // Multiply cuts factor x shape to a whole number, multiplies, then divides by shape and
    // truncates. 7 x 500 / 1000 is 3.5 and becomes 3. With 0.0015 and a shape of 1000 the factor
    // is cut from 1.5 to 1, so a million gives 1000 and not 1500. The long values are built from
    // text because they do not fit any built-in integer literal.
    const Case cases[] = {
        {"PercentFun 1000 +2x10%", Tools::PercentFun(BigInteger(1000), 0.1f, 2), 1200},
        {"Multiply 7 x 0.5 truncates", Tools::Multiply(7, 0.5, 1000), 3},
        {"Multiply -7 x 0.5 truncates toward zero", Tools::Multiply(-7, 0.5, 1000), -3},
        {"Multiply keeps 1/shape of the factor", Tools::Multiply(1000000, 0.0015f, 1000), 1000},
        {"PowerFun 1000 x 2^3", Tools::PowerFun(1000, 2.0, 3), 8000},
        {"PowerFun 1000 x 2^-1", Tools::PowerFun(1000, 2.0, -1), 500},
        {"PercentFun beyond 64 bits", Tools::PercentFun(Big("1000000000000000000000000000000"), 0.1f, 2),
         Big("1200000000000000000000000000000")},
        {"PowerFun beyond 64 bits", Tools::PowerFun(Big("100000000000000000000"), 1.1, 1),
         Big("110000000000000000000")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what << ": " << c.actual.get_str();
}

TEST(ToolsCurves, BigIntegerCurvesRefuseNonFiniteFactorsAndAZeroShape) {
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_THROW(Tools::Multiply(1, infinity, 1000), std::overflow_error);
    EXPECT_THROW(Tools::Multiply(1, std::nan(""), 1000), std::overflow_error);
    // 2^127 x 1000 is beyond single precision but not beyond double precision.
    EXPECT_THROW(Tools::Multiply(1, std::ldexp(1.0f, 127), 1000), std::overflow_error);
    const BigInteger twoTo127 = BigInteger(1) << 127;
    // As a double the scaled factor stays finite and exact, so multiplying and dividing by 1000
    // gives the power of two back without loss.
    EXPECT_EQ(Tools::Multiply(1, std::ldexp(1.0, 127), 1000), twoTo127);
    EXPECT_THROW(Tools::PercentFun(BigInteger(5), infinity, 1), std::overflow_error);
    // 10 to the power of 400 is far above the largest double, about 1.8 x 10^308, so the factor is
    // already infinite before it meets the big integer.
    EXPECT_THROW(Tools::PowerFun(5, 10.0, 400), std::overflow_error);
    // The shape is the divisor of the last step, so zero is refused with an error of its own.
    EXPECT_THROW(Tools::Multiply(5, 1.5, 0), std::domain_error);
}

TEST(ToolsCurves, PlainNumberCurves) {
    struct Case {
        const char* what;
        float actual;
        float expected;
    };
    // PercentFun is value x (1 + rate x grade): -7 x 1.5 = -10.5 is cut to -10. SqrtFun grows by
    // equal ratios from the first value to the second: 1 x 16^(3/4) = 8. Progress is (value -
    // from) / (to - from), so 30 between 10 and 20 gives 2, and a falling range works because both
    // differences change sign.
    const Case cases[] = {
        {"PercentFun int", static_cast<float>(Tools::PercentFun(100, 0.1f, 2)), 120},
        {"PercentFun int truncates toward zero", static_cast<float>(Tools::PercentFun(-7, 0.5f, 1)), -10},
        {"PercentFun int below one", static_cast<float>(Tools::PercentFun(100, 0.5f, -1)), 50},
        {"PercentFun float", Tools::PercentFun(100.0f, 0.1f, 2), 120},
        {"SqrtFun middle grade", Tools::SqrtFun(10, 1000, 2, 1), 100},
        {"SqrtFun last grade", Tools::SqrtFun(10, 1000, 2, 2), 1000},
        {"SqrtFun grade 0", Tools::SqrtFun(10, 1000, 2, 0), 10},
        {"SqrtFun 1 to 16 in four", Tools::SqrtFun(1, 16, 4, 3), 8},
        {"Progress", Tools::Progress(10, 20, 15), 0.5f},
        {"Progress is not clamped", Tools::Progress(10, 20, 30), 2},
        {"Progress backwards", Tools::Progress(20, 10, 15), 0.5f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.actual, c.expected, 1e-3f) << c.what;
    // Equal ends make this 1 / 0 in floating point, which gives infinity and no exception.
    EXPECT_TRUE(std::isinf(Tools::Progress(5, 5, 6)));
    // Twice INT_MAX does not fit an int, and the result is refused instead of wrapping round.
    EXPECT_THROW(Tools::PercentFun(INT_MAX, 1.0f, 1), std::overflow_error);
    EXPECT_THROW(Tools::PercentFun(10, std::nanf(""), 1), std::overflow_error);
}

// ---- Text -----------------------------------------------------------------------------

TEST(ToolsText, FormatTimeGivesShortClockTexts) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Fractions are cut, so 61.7 counts as 61 and gives 1:01. The first part has no leading zero,
    // the later ones have two digits. Hours do not turn into days: 90061 s is 25 h, 1 min and 1 s.
    const Case cases[] = {
        {0, "0 seconds"},     {5, "5 seconds"},     {59.9, "59 seconds"},   {61.7, "1:01"},
        {65, "1:05"},         {3599, "59:59"},      {3600, "1:00:00"},      {3725, "1:02:05"},
        {90061, "25:01:01"},  {-30, "-30 seconds"}, {-90, "-30 seconds"},   {std::nan(""), "0 seconds"},
    };
    for (const Case& c : cases) EXPECT_EQ(Tools::FormatTime(c.seconds), c.text) << c.seconds;
    // The largest 32-bit int, 2147483647, taken as minutes is 35791394 hours and 7 minutes.
    // Searching backwards from position 0 only tests whether the text starts this way, so the
    // seconds are left open.
    EXPECT_EQ(Tools::FormatTime(1e300).rfind("35791394:07:", 0), 0u);  // saturates, no overflow
}

TEST(ToolsText, ReverseSwapsTheTextUnitsInPlace) {
    struct Case {
        std::u16string text, reversed;
    };
    const Case cases[] = {{u"abc", u"cba"}, {u"", u""}, {u"a", u"a"}, {u"ab", u"ba"}, {u"1234", u"4321"}};
    // Taken by value because Reverse changes its argument and the table is constant.
    for (Case c : cases) {
        Tools::Reverse(c.text);
        EXPECT_TRUE(c.text == c.reversed);
    }
}

}  // namespace
