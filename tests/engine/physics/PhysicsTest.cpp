// Physics on scripted headless frames (1/60 s, one fixed step each): bodies falling
// and resting on static ground, impulses and forces, the transform kept in sync
// both ways, and trigger enter/exit delivered to both objects, including when a
// collider grows, or an object is deactivated or destroyed, even from inside a
// trigger callback.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/detail/RuntimeHooks.h"
#include "engine/data/LoadContext.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using Engine::BoxCollider;
using Engine::CapsuleCollider;
using Engine::Collider;
using Engine::ForceMode;
using Engine::GameObject;
using Engine::Rigidbody;
using Engine::SphereCollider;
using Engine::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Writes "Receiver: enter Other" lines to a log owned by the test, so that what a
// destroyed receiver heard stays readable; an optional action runs on enter.
class TriggerRecorder : public Engine::Component {
public:
    explicit TriggerRecorder(std::vector<std::string>& log) : _log(&log) {}
    std::function<void(Collider&)> WhenEntered;

    // The line is written before the action runs, so an exit that the action causes by destroying
    // or deactivating the other object always lands after its enter in the log.
    void OnTriggerEnter(Collider& other) override {
        _log->push_back(GetGameObject().Name() + ": enter " + other.GetGameObject().Name());
        if (WhenEntered) WhenEntered(other);
    }
    void OnTriggerExit(Collider& other) override {
        _log->push_back(GetGameObject().Name() + ": exit " + other.GetGameObject().Name());
    }

private:
    // Points at the test's log and doesn't own it, so the log has to outlive the component.
    std::vector<std::string>* _log;
};

using Log = std::vector<std::string>;

// Every TEST_F gets a new fixture, and so its own log, Runtime and scene. Members are built in the
// order they are declared and destroyed in reverse, so their order here matters.
class PhysicsTest : public ::testing::Test {
protected:
    Log log;  // before the Runtime: unloading the scene still sends exits
    Engine::Runtime rt;
    // Initialised from rt, so it must stay declared after it. It also gives the helpers below a
    // scene before they create their objects.
    Engine::Scene& scene = rt.CreateScene("Test");

    // The box is 1 thick and centred at y = -0.5, which puts its top face at y = 0. A ball of
    // radius 0.5 resting on it therefore has its centre at y = 0.5, the height the tests expect.
    // Without a Rigidbody the box stays where it is put.
    GameObject& Ground() {
        GameObject& ground = GameObject::Create("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().Size = {40, 1, 40};
        return ground;
    }
    // A dynamic sphere that falls unless the caller turns UseGravity off. Radius and mass are set
    // before any frame runs, so the first step already sees them.
    GameObject& Ball(std::string name, const Vector3& at, float mass = 1) {
        GameObject& ball = GameObject::Create(std::move(name));
        ball.GetTransform().SetPosition(at);
        ball.AddComponent<SphereCollider>().Radius = 0.5f;
        ball.AddComponent<Rigidbody>().Mass = mass;
        return ball;
    }
    // A static box with a recorder: something a trigger can find.
    GameObject& Rock(const Vector3& at) {
        GameObject& rock = GameObject::Create("Rock");
        rock.GetTransform().SetPosition(at);
        rock.AddComponent<BoxCollider>().Size = {1, 1, 1};
        rock.AddComponent<TriggerRecorder>(log);
        return rock;
    }
    // A trigger without a Rigidbody: it moves only when a test sets its transform. With the
    // default radius it touches a Rock along one axis when their centres are less than 0.5 + 0.5 =
    // 1 apart.
    GameObject& Sensor(const Vector3& at, float radius = 0.5f) {
        GameObject& sensor = GameObject::Create("Sensor");
        sensor.GetTransform().SetPosition(at);
        auto& sphere = sensor.AddComponent<SphereCollider>();
        sphere.Radius = radius;
        sphere.IsTrigger = true;
        sensor.AddComponent<TriggerRecorder>(log);
        return sensor;
    }
    // Both sides heard the enter, in either order.
    void ExpectEntered() {
        // Exactly two lines are expected, so a test that reuses the log must clear it first. The
        // objects must carry the names Sensor and Rock. A failed ASSERT here leaves only this
        // helper; the calling test goes on.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_NE(std::find(log.begin(), log.end(), "Sensor: enter Rock"), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), "Rock: enter Sensor"), log.end());
    }
};

// ---------------------------------------------------------------------------
// Bodies

TEST_F(PhysicsTest, FallingBodyLandsOnStaticGroundAndRests) {
    Ground();
    GameObject& ball = Ball("Ball", {0, 3, 0});
    // Ten frames are 1/6 s of free fall: about 1.6 m/s and 0.15 m down, well past both limits
    // below and far from the ground.
    rt.RunFrames(10);
    EXPECT_LT(ball.GetTransform().Position().y, 3.0f);  // falling
    EXPECT_LT(ball.GetComponent<Rigidbody>()->Velocity().y, -0.5f);
    // The fall from 3 to 0.5 takes about 0.7 s, so at the three-second mark the ball has had over
    // two seconds to settle.
    rt.RunFrames(170);
    ExpectNear(ball.GetTransform().Position(), {0, 0.5f, 0}, 0.05f);
    EXPECT_LT(glm::length(ball.GetComponent<Rigidbody>()->Velocity()), 0.05f);
    const float rested = ball.GetTransform().Position().y;
    rt.RunFrames(180);
    EXPECT_NEAR(ball.GetTransform().Position().y, rested, 0.01f);
    // Once it has come to rest the velocity reads exactly zero (a spear lying still).
    EXPECT_EQ(ball.GetComponent<Rigidbody>()->Velocity(), Vector3(0));
    // A push wakes it again.
    ball.GetComponent<Rigidbody>()->AddForce({0, 5, 0}, ForceMode::VelocityChange);
    // At 5 m/s one step lifts the ball about 0.083, and gravity takes back less than 0.003 of
    // that, so 0.05 is passed in a single frame.
    rt.Frame();
    EXPECT_GT(ball.GetTransform().Position().y, rested + 0.05f);
}

TEST_F(PhysicsTest, StaticSolidMovedByAScriptHoldsBodiesWhereItNowIs) {
    // A static solid sleeps and keeps its bounds until it is moved: moved, it must be
    // met at its new place, and no longer at the old one.
    Ground();
    // The shelf is 0.2 thick and centred at y = 2, so its top is at 2.1 and a ball of radius 0.5
    // rests on it at 2.6, the height checked at the end.
    GameObject& shelf = GameObject::Create("Shelf");
    shelf.GetTransform().SetPosition({15, 2, 0});
    shelf.AddComponent<BoxCollider>().Size = {2, 0.2f, 2};
    rt.RunFrames(5);
    shelf.GetTransform().SetPosition({0, 2, 0});
    // The balls are made only after a step has seen the shelf at its new place, so they meet a
    // shelf that is already standing there.
    rt.Frame();
    GameObject& onShelf = Ball("OnShelf", {0, 4, 0});
    GameObject& whereItWas = Ball("WhereItWas", {15, 4, 0});
    rt.RunFrames(180);
    ExpectNear(onShelf.GetTransform().Position(), {0, 2.6f, 0}, 0.05f);
    ExpectNear(whereItWas.GetTransform().Position(), {15, 0.5f, 0}, 0.05f);
}

TEST_F(PhysicsTest, SpheresAndBoxesMeetFromEverySide) {
    // A sphere and a box, either of them the moving one, settle where their surfaces
    // touch: on top, against a wall, pushed out of a box it started inside.
    struct Case {
        const char* Name;
        bool BoxMoves;       // else the sphere (radius 0.5) moves and the box (1 x 1 x 1) stands
        Vector3 Start;       // of the moving one; the standing one sits at the origin
        Vector3 Velocity;    // given at the start; gravity as usual
        Vector3 Rest;        // where the moving one ends
        float Tolerance;
    };
    // Every case rests at 1.0, half the box plus the sphere's radius. The sphere started at y =
    // 0.3 is 0.2 below the top face and 0.5 from each side, so the top is its shortest way out.
    const Case cases[] = {
        {"sphere dropped on a box", false, {0, 3, 0}, {0, 0, 0}, {0, 1.0f, 0}, 0.03f},
        {"sphere started inside a box comes out on top", false, {0, 0.3f, 0}, {0, 0, 0}, {0, 1.0f, 0}, 0.05f},
        {"box dropped on a sphere", true, {0, 3, 0}, {0, 0, 0}, {0, 1.0f, 0}, 0.03f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        GameObject& standing = GameObject::Create("Standing");
        GameObject& moving = GameObject::Create("Moving");
        moving.GetTransform().SetPosition(c.Start);
        if (c.BoxMoves) {
            standing.AddComponent<SphereCollider>().Radius = 0.5f;
            moving.AddComponent<BoxCollider>().Size = {1, 1, 1};
            // A box on a sphere is held at a single point. With its rotation frozen it can't tip
            // over and slide off, so its resting height can be checked.
            moving.AddComponent<Rigidbody>().FreezeRotation = true;
        } else {
            standing.AddComponent<BoxCollider>().Size = {1, 1, 1};
            moving.AddComponent<SphereCollider>().Radius = 0.5f;
            moving.AddComponent<Rigidbody>();
        }
        rt.Frame();
        // Replaces whatever speed gravity added in the frame before, so the case starts from
        // exactly the velocity in its row.
        moving.GetComponent<Rigidbody>()->SetVelocity(c.Velocity);
        rt.RunFrames(120);
        ExpectNear(moving.GetTransform().Position(), c.Rest, c.Tolerance);
        Engine::Destroy(standing);
        Engine::Destroy(moving);
        // A frame passes after the two Destroy calls, so the next case doesn't start with the old
        // pair still standing at the origin.
        rt.Frame();
    }

    // Rolled at a wall on the floor: it stops against the wall's face, never inside it.
    Ground();
    GameObject& wall = GameObject::Create("Wall");
    wall.GetTransform().SetPosition({3, 1, 0});
    wall.AddComponent<BoxCollider>().Size = {1, 2, 4};
    GameObject& ball = Ball("Ball", {0, 0.5f, 0});
    rt.Frame();
    ball.GetComponent<Rigidbody>()->SetVelocity({6, 0, 0});
    // The furthest point of all frames is kept because a ball that sank into the wall and was
    // pushed back out would look right at the end. At 6 m/s it covers 0.1 per frame and needs
    // about 20 frames to reach the wall.
    float furthest = 0;
    for (int frame = 0; frame < 120; ++frame) {
        rt.Frame();
        furthest = std::max(furthest, ball.GetTransform().Position().x);
    }
    EXPECT_LT(furthest, 2.0f + 0.05f) << "the wall's face is at x = 2.5, the ball's radius 0.5";
    EXPECT_GT(furthest, 1.9f) << "it reached the wall";
    EXPECT_LT(ball.GetTransform().Position().x, 2.0f);
}

// A plain TEST with a Runtime per case, because the sleep time is handed over when the world is
// created and a Runtime takes only one world. Create has to run before the first collider, which
// would otherwise bring up a world with default settings.
TEST(PhysicsWorld, ABodyLyingStillSleepsAfterTheSleepTimeWithItsVelocityExactlyZero) {
    struct Case {
        float SleepSeconds;
        double EarliestSeconds, LatestSeconds;  // after it touched the floor; < 0: never within 5 s
    };
    // A sleep time of 0 turns sleeping off, which the negative limits of the last row stand for.
    const Case cases[] = {{0.4f, 0.4, 1.5}, {2.0f, 2.0, 3.5}, {0.0f, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.SleepSeconds);
        Engine::Runtime rt;
        rt.CreateScene("Test");
        Engine::PhysicsSettings settings;
        settings.SleepSeconds = c.SleepSeconds;
        Engine::PhysicsWorld::Create(settings);
        GameObject& ground = GameObject::Create("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().Size = {40, 1, 40};
        GameObject& spear = GameObject::Create("Spear");
        spear.GetTransform().SetPosition({0, 0.2f, 0});
        spear.AddComponent<BoxCollider>().Size = {0.16f, 0.16f, 1.3f};
        auto& body = spear.AddComponent<Rigidbody>();
        body.Mass = 2.2f;
        rt.Frame();
        body.SetVelocity({3, 0, 0});  // sliding along the floor
        int landed = -1, still = -1;
        // The loop ends at the first frame in which the velocity is exactly zero; a body that is
        // merely slow doesn't count. 360 frames are 6 s, which leaves more than 5 s after the
        // short drop.
        for (int frame = 1; frame <= 360 && still < 0; ++frame) {
            rt.Frame();
            // The spear is 0.16 thick, so lying flat its centre is at 0.08. Falling below 0.1 is
            // taken as touching the floor, and only the first such frame is kept.
            if (landed < 0 && spear.GetTransform().Position().y < 0.1f) landed = frame;
            if (body.Velocity() == Vector3(0)) still = frame;
        }
        ASSERT_GE(landed, 0);
        if (c.EarliestSeconds < 0) {
            EXPECT_LT(still, 0) << "nothing sleeps";
            continue;
        }
        ASSERT_GE(still, 0);
        // It slides for a while (friction), then waits the sleep time.
        const double seconds = (still - landed) / 60.0;
        // Landing at frame 10 and going still at frame 100, for example, gives 90 / 60 = 1.5 s.
        // The lower limit is the sleep time itself, since the wait can't begin before the landing;
        // the upper one leaves room for the slide.
        EXPECT_GE(seconds, c.EarliestSeconds);
        EXPECT_LE(seconds, c.LatestSeconds);
    }
}

// Speed is impulse over mass: 2 / 0.5 = 4, 2 / 1 = 2 and 2 / 4 = 0.5. Gravity is off, so nothing
// else changes the velocity during the half second.
TEST_F(PhysicsTest, ImpulseChangesVelocityByImpulseOverMass) {
    struct Case {
        float Mass;
        float ExpectedSpeed;  // for an impulse of 2 N s
    };
    const Case cases[] = {{0.5f, 4.0f}, {1.0f, 2.0f}, {4.0f, 0.5f}};
    std::vector<GameObject*> balls;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The balls stand 5 apart along x and are pushed along z, so they never touch and one
        // world can serve all the cases.
        GameObject& ball = Ball("Ball " + std::to_string(i), {float(i) * 5, 10, 0}, cases[i].Mass);
        auto& body = *ball.GetComponent<Rigidbody>();
        body.UseGravity = false;
        body.AddForce({0, 0, 2}, ForceMode::Impulse);
        balls.push_back(&ball);
    }
    rt.RunFrames(30);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("mass " + std::to_string(cases[i].Mass));
        const auto& body = *balls[i]->GetComponent<Rigidbody>();
        ExpectNear(body.Velocity(), {0, 0, cases[i].ExpectedSpeed}, 1e-3f);
        // 30 frames are 0.5 s at a steady speed, so the lightest ball should be at z = 4 * 0.5 =
        // 2.
        EXPECT_NEAR(balls[i]->GetTransform().Position().z, cases[i].ExpectedSpeed * 0.5f, 1e-2f);
    }
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsTheirUnitsSay) {
    struct Case {
        ForceMode Mode;
        float Mass;
        float ExpectedSpeed;  // after one step of 1/60 s with a push of 6 along x
    };
    // With a push of 6 and a mass of 2 the four modes give 0.05, 0.1, 3 and 6. A mass other than 1
    // is needed here: with 1, Force would equal Acceleration and Impulse would equal
    // VelocityChange.
    const Case cases[] = {
        {ForceMode::Force, 2.0f, 6.0f / 2.0f / 60.0f},
        {ForceMode::Acceleration, 2.0f, 6.0f / 60.0f},
        {ForceMode::Impulse, 2.0f, 3.0f},
        {ForceMode::VelocityChange, 2.0f, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        GameObject& ball = Ball("Ball", {0, 10, 0}, c.Mass);
        auto& body = *ball.GetComponent<Rigidbody>();
        body.UseGravity = false;
        body.AddForce({6, 0, 0}, c.Mode);
        rt.Frame();
        EXPECT_NEAR(body.Velocity().x, c.ExpectedSpeed, 1e-4f);
        rt.Frame();  // a force lasts one step only
        EXPECT_NEAR(body.Velocity().x, c.ExpectedSpeed, 1e-4f);
        Engine::Destroy(ball);
        rt.Frame();
    }
}

TEST_F(PhysicsTest, NonFiniteInputIsRefusedAndTheBodyGoesOn) {
    GameObject& ball = Ball("Spear", {0, 5, 0});
    auto& body = *ball.GetComponent<Rigidbody>();
    body.UseGravity = false;
    body.SetVelocity({1, 0, 0});
    // Starts after the valid SetVelocity and before the three bad calls, so the lines it counts by
    // the object's name come from those calls and the frames after them.
    Engine::LogCapture capture;
    const float nan = std::nanf("");
    body.AddForce({nan, 0, 0}, ForceMode::Impulse);
    body.SetVelocity({0, nan, 0});
    body.MovePosition({0, 0, INFINITY});
    rt.RunFrames(60);
    // One line for each refused call, and none repeated by the 60 frames that follow. The body
    // keeps its 1 m/s and so ends 1 further along x, as if the calls had not been made.
    EXPECT_EQ(capture.Count("Spear"), 3);
    ExpectNear(body.Velocity(), {1, 0, 0}, 1e-5f);
    ExpectNear(ball.GetTransform().Position(), {1, 5, 0}, 1e-3f);

    // A script's NaN position holds a collider still; a good one later moves it on.
    GameObject& rock = Rock({20, 0, 0});
    // The position is already NaN before the first step sees this collider, so there is no earlier
    // good place for it to fall back on.
    GameObject& sensor = Sensor({0, 0, nan});
    rt.RunFrames(3);
    EXPECT_TRUE(log.empty());
    // Both centres now coincide. The log was empty until here, so the two lines ExpectEntered asks
    // for can come only from this move.
    sensor.GetTransform().SetPosition(rock.GetTransform().Position());
    rt.Frame();
    ExpectEntered();
}

TEST_F(PhysicsTest, DynamicTransformFollowsTheSimulationAndScriptPositionTeleports) {
    GameObject& ball = Ball("Ball", {0, 5, 0});
    auto& body = *ball.GetComponent<Rigidbody>();
    body.UseGravity = false;
    body.SetVelocity({1, 0, 0});
    rt.RunFrames(60);
    ExpectNear(ball.GetTransform().Position(), {1, 5, 0}, 1e-3f);

    // The new position is taken up before the step and the step then moves the body on, which is
    // why one frame's travel at 1 m/s, 1/60, is added to the expected x.
    ball.GetTransform().SetPosition({10, 2, 0});
    rt.Frame();
    ExpectNear(ball.GetTransform().Position(), {10 + 1.0f / 60, 2, 0}, 1e-3f);
    ExpectNear(body.Velocity(), {1, 0, 0}, 1e-4f);  // a teleport keeps the velocity

    // On a body that isn't kinematic MovePosition acts as a teleport too: the body lands at the
    // target, keeps its velocity and travels 1/60 further in the same frame.
    body.MovePosition({-3, 1, 0});
    rt.Frame();
    ExpectNear(ball.GetTransform().Position(), {-3 + 1.0f / 60, 1, 0}, 1e-3f);
}

TEST_F(PhysicsTest, DragSlowsABodyAsItsValueSaysAndAChangedDragAppliesAtTheNextStep) {
    // Unity's drag divides the velocity by (1 + drag * step) each step.
    GameObject& ball = Ball("Ball", {0, 5, 0});
    auto& body = *ball.GetComponent<Rigidbody>();
    body.UseGravity = false;
    rt.Frame();
    body.SetVelocity({10, 0, 0});
    const float step = 1.0f / 60.0f;
    // The values go down to zero, up, and down again, so a drag read only once or only when it
    // grows would fail.
    for (const float drag : {1.0f, 0.0f, 3.0f, 1.0f}) {
        SCOPED_TRACE(drag);
        body.Drag = drag;
        rt.Frame();  // the first step with this drag
        // The expected speed starts from the body's own speed after the first step, so every drag
        // is judged by its ratio alone and no error carries over from the one before. With a drag
        // of 3 the divisor is 1 + 3 / 60 = 1.05, so a speed of 10 would drop to about 9.52 in one
        // step.
        float expected = body.Velocity().x;
        for (int i = 0; i < 10; ++i) {
            rt.Frame();
            expected /= 1 + drag * step;
            // The tolerance is a thousandth of the expected speed, so it stays equally strict as
            // the speed shrinks.
            EXPECT_NEAR(body.Velocity().x, expected, expected * 1e-3f);
        }
    }
}

TEST_F(PhysicsTest, GravityPullsOnlyBodiesThatUseIt) {
    GameObject& falling = Ball("Falling", {0, 50, 0});
    GameObject& floating = Ball("Floating", {5, 50, 0});
    floating.GetComponent<Rigidbody>()->UseGravity = false;
    rt.RunFrames(60);  // one second: about 9.81 / 2 metres down
    // The exact fall is 4.905 m. Adding speed before moving in each of 60 steps would give about
    // 4.99, so the 0.2 absorbs the error of stepping.
    EXPECT_NEAR(falling.GetTransform().Position().y, 50 - 9.81f / 2, 0.2f);
    EXPECT_FLOAT_EQ(floating.GetTransform().Position().y, 50);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    GameObject& pusher = GameObject::Create("Pusher");
    pusher.AddComponent<BoxCollider>().Size = {1, 1, 1};
    pusher.AddComponent<Rigidbody>().IsKinematic = true;
    GameObject& ball = Ball("Ball", {2, 0, 0});
    ball.GetComponent<Rigidbody>()->UseGravity = false;
    // The box advances 0.05 per frame, or 3 m/s, and meets the ball once its centre reaches x = 1.
    // It stops at 59 * 0.05 = 2.95 with its face at 3.45, so a ball that was pushed is well past
    // 2.5.
    for (int i = 0; i < 60; ++i) {
        pusher.GetTransform().SetPosition({i * 0.05f, 0, 0});
        rt.Frame();
    }
    ExpectNear(pusher.GetTransform().Position(), {59 * 0.05f, 0, 0}, 1e-5f);
    EXPECT_GT(ball.GetTransform().Position().x, 2.5f);
}

TEST_F(PhysicsTest, SolidContactsCollideWithoutTriggerCallbacks) {
    GameObject& ground = Ground();
    ground.AddComponent<TriggerRecorder>(log);
    GameObject& ball = Ball("Ball", {0, 1, 0});
    ball.AddComponent<TriggerRecorder>(log);
    rt.RunFrames(60);
    // Both objects carry recorders and do touch, so an empty log shows that contacts between two
    // solid colliders never reach the trigger callbacks.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Engine::PhysicsWorld::Current().TriggerContactCount(), 0);
}

// ---------------------------------------------------------------------------
// Triggers

TEST_F(PhysicsTest, MovingTriggerPassingAStaticColliderEntersAndExitsOnceOnBoth) {
    enum class Mover { Script, Kinematic };
    for (Mover mover : {Mover::Script, Mover::Kinematic}) {
        SCOPED_TRACE(mover == Mover::Script ? "moved by a script" : "kinematic body");
        log.clear();
        GameObject& rock = Rock({0, 0, 0});
        GameObject& sensor = Sensor({-5, 0, 0});
        if (mover == Mover::Kinematic) sensor.AddComponent<Rigidbody>().IsKinematic = true;
        // The sensor goes from x = -5 to x = 5 in steps of 0.1 and overlaps the rock only between
        // about -1 and 1, for some twenty frames. Four lines in all therefore also mean that a
        // lasting contact isn't reported again.
        for (int i = 0; i <= 100; ++i) {
            sensor.GetTransform().SetPosition({-5 + i * 0.1f, 0, 0});
            rt.Frame();
        }
        // Both enters (in either order), then both exits.
        ASSERT_EQ(log.size(), 4u);
        // Splitting the log in the middle keeps the order that matters, enters before exits.
        // Sorting each half drops the order of the two receivers, which isn't promised.
        Log enters(log.begin(), log.begin() + 2), exits(log.begin() + 2, log.end());
        std::sort(enters.begin(), enters.end());
        std::sort(exits.begin(), exits.end());
        EXPECT_EQ(enters, (Log{"Rock: enter Sensor", "Sensor: enter Rock"}));
        EXPECT_EQ(exits, (Log{"Rock: exit Sensor", "Sensor: exit Rock"}));
        Engine::Destroy(rock);
        Engine::Destroy(sensor);
        rt.Frame();
    }
}

TEST_F(PhysicsTest, TriggerLeavingBySideItEnteredFarFromExitsOnceClear) {
    // The sensor starts near the rock's floor and rises out through its top: the point
    // found first (pushing down, towards the nearer face) must not keep it inside.
    GameObject& rock = Rock({0, 0, 0});
    // The rock is wide and 1 high, so its faces in y are at -0.5 and 0.5. From y = -0.25 the
    // bottom is 0.25 away and the top 0.75.
    rock.GetComponent<BoxCollider>()->Size = {4, 1, 4};
    rt.Frame();
    GameObject& sensor = Sensor({0, -0.25f, 0}, 0.3f);
    // -1 stands for no exit yet and also ends the loop once replaced. If the exit never comes it
    // stays -1 and the first check below fails.
    float exitedAt = -1;
    for (int i = 0; i <= 60 && exitedAt < 0; ++i) {
        sensor.GetTransform().SetPosition({0, -0.25f + 0.02f * static_cast<float>(i), 0});
        rt.Frame();
        if (std::find(log.begin(), log.end(), "Sensor: exit Rock") != log.end())
            exitedAt = sensor.GetTransform().Position().y;
    }
    // Clear of the top (0.5) once its centre passes 0.8; the step reports it.
    EXPECT_GT(exitedAt, 0.8f);
    // The sensor rises 0.02 per frame, so the extra 0.05 allows the exit to be reported two steps
    // after the surfaces part, but no later.
    EXPECT_LT(exitedAt, 0.8f + 0.05f);
}

TEST_F(PhysicsTest, DynamicBodyFallingThroughATriggerVolumeEntersAndExits) {
    GameObject& zone = GameObject::Create("Zone");
    auto& box = zone.AddComponent<BoxCollider>();
    box.Size = {4, 1, 4};
    box.IsTrigger = true;
    zone.AddComponent<TriggerRecorder>(log);
    GameObject& ball = Ball("Ball", {0, 3, 0});
    ball.AddComponent<TriggerRecorder>(log);
    // The zone reaches from -0.5 to 0.5, so the ball touches it from about y = 1 down to y = -1.
    // Two seconds of free fall take it far below that.
    rt.RunFrames(120);
    const Log expected = {"Zone: enter Ball", "Ball: enter Zone", "Zone: exit Ball", "Ball: exit Zone"};
    ASSERT_EQ(log.size(), 4u);
    // The two counts are added because either object may be told first; the same is done for the
    // exits in the second half.
    EXPECT_EQ(std::count(log.begin(), log.begin() + 2, expected[0]) + std::count(log.begin(), log.begin() + 2, expected[1]), 2);
    EXPECT_EQ(std::count(log.begin() + 2, log.end(), expected[2]) + std::count(log.begin() + 2, log.end(), expected[3]), 2);
    EXPECT_LT(ball.GetTransform().Position().y, -1.0f);  // a trigger does not hold it up
}

TEST_F(PhysicsTest, TriggerWalkingOntoARestingPickupCatchesIt) {
    Ground();
    GameObject& pickup = Ball("Meat", {0, 0.5f, 0});
    pickup.SetTag("meat");
    // Four seconds let the ball fall asleep. The ASSERT makes sure of it, since the point is that
    // a trigger finds a body that no longer moves.
    rt.RunFrames(240);
    ASSERT_EQ(pickup.GetComponent<Rigidbody>()->Velocity(), Vector3(0));  // at rest
    GameObject& caveman = GameObject::Create("Caveman");
    auto& capsule = caveman.AddComponent<CapsuleCollider>();
    capsule.IsTrigger = true;
    caveman.AddComponent<TriggerRecorder>(log);
    // The walk ends at x = -5 + 20 * 0.25 = 0, right above the pickup. One line is expected
    // because the pickup has no recorder and the ground isn't reached.
    for (int i = 0; i <= 20; ++i) {
        caveman.GetTransform().SetPosition({-5 + i * 0.25f, 1.2f, 0});  // clear of the ground
        rt.Frame();
    }
    EXPECT_EQ(log, (Log{"Caveman: enter Meat"}));
}

TEST_F(PhysicsTest, WidenedTriggerCatchesWhatItMissedBefore) {
    enum class Widen { SetRadius, Field };
    for (Widen widen : {Widen::SetRadius, Widen::Field}) {
        SCOPED_TRACE(widen == Widen::SetRadius ? "SetRadius" : "Radius field");
        log.clear();
        // Named Sensor so that ExpectEntered finds its lines.
        GameObject& caveman = GameObject::Create("Sensor");
        auto& capsule = caveman.AddComponent<CapsuleCollider>();
        capsule.Radius = 0.5f;
        capsule.Height = 2;
        capsule.IsTrigger = true;
        caveman.AddComponent<TriggerRecorder>(log);
        // The rock's near face is at x = 1.5. A radius of 0.5 leaves a gap of 1 and a radius of 2
        // reaches past the face, although neither object moves.
        GameObject& wood = Rock({2, 0, 0});
        wood.SetTag("wood");
        rt.RunFrames(5);
        EXPECT_TRUE(log.empty());
        // Calling the setter and writing the field must both take effect at the very next step.
        if (widen == Widen::SetRadius)
            capsule.SetRadius(2);
        else
            capsule.Radius = 2;
        rt.Frame();
        ExpectEntered();
        Engine::Destroy(caveman);
        Engine::Destroy(wood);
        rt.Frame();
    }
}

// Each form's sizes are scaled as the collider's header says: a sphere by the
// largest axis, a capsule's radius by the larger of x and z and its height by y,
// a box axis by axis. A small probe just inside the scaled surface touches it;
// one just outside does not.
TEST_F(PhysicsTest, EachShapeReachesAsFarAsItsScaledSizesSay) {
    enum class Form { Sphere, Capsule, Box };
    struct Case {
        const char* Name;
        Form Shape;
        Vector3 Size;   // sphere: radius in x; capsule: radius, height; box: extents
        Vector3 Scale;  // of the collider's object
        Vector3 Probe;  // where the probe's centre goes
        bool Touches;
    };
    // The scaled reaches are 0.5 * 3 = 1.5 for the sphere and the capsule's radius, 2 * 2 / 2 = 2
    // for the capsule's end, and 1 and 0.5 for the box in x and z. The probe adds 0.05. A capsule
    // that used x's own scale would reach only 0.5 and miss the probe at 1.3.
    const Case cases[] = {
        {"sphere, inside its largest scale", Form::Sphere, {0.5f, 0, 0}, {1, 3, 1}, {1.3f, 0, 0}, true},
        {"sphere, outside its largest scale", Form::Sphere, {0.5f, 0, 0}, {1, 3, 1}, {1.85f, 0, 0}, false},
        {"capsule radius takes z's scale along x", Form::Capsule, {0.5f, 2, 0}, {1, 2, 3}, {1.3f, 0, 0}, true},
        {"capsule radius, outside", Form::Capsule, {0.5f, 2, 0}, {1, 2, 3}, {1.8f, 0, 0}, false},
        {"capsule end, inside its scaled height", Form::Capsule, {0.5f, 2, 0}, {1, 2, 3}, {0, 1.8f, 0}, true},
        {"capsule end, outside", Form::Capsule, {0.5f, 2, 0}, {1, 2, 3}, {0, 2.3f, 0}, false},
        {"box, inside its scaled x", Form::Box, {1, 2, 1}, {2, 1, 1}, {0.8f, 0, 0}, true},
        {"box, outside its scaled x", Form::Box, {1, 2, 1}, {2, 1, 1}, {1.3f, 0, 0}, false},
        {"box, inside its z", Form::Box, {1, 2, 1}, {2, 1, 1}, {0, 0, 0.3f}, true},
        {"box, outside its z", Form::Box, {1, 2, 1}, {2, 1, 1}, {0, 0, 0.8f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        log.clear();
        GameObject& rock = GameObject::Create("Rock");
        rock.GetTransform().SetLocalScale(c.Scale);
        switch (c.Shape) {
            case Form::Sphere: rock.AddComponent<SphereCollider>().Radius = c.Size.x; break;
            case Form::Capsule: {
                auto& capsule = rock.AddComponent<CapsuleCollider>();
                capsule.Radius = c.Size.x;
                capsule.Height = c.Size.y;
                break;
            }
            case Form::Box: rock.AddComponent<BoxCollider>().Size = c.Size; break;
        }
        rock.AddComponent<TriggerRecorder>(log);
        GameObject& sensor = Sensor(c.Probe, 0.05f);
        rt.Frame();
        if (c.Touches)
            ExpectEntered();
        else
            EXPECT_TRUE(log.empty());
        Engine::Destroy(sensor);
        Engine::Destroy(rock);
        rt.Frame();
    }
}

// An object that is deactivated or destroyed hears nothing more, while its partner hears the exit.
// Disabling only the collider leaves the object active, so both sides hear it.
TEST_F(PhysicsTest, GoneObjectEndsItsContactsWithExitsOnlyToWhatRemains) {
    enum class Ending { DeactivateRock, DestroyRock, DisableRockCollider, DeactivateSensor, DestroySensor };
    struct Case {
        Ending How;
        const char* Name;
        Log ExpectedExits;
    };
    const Case cases[] = {
        {Ending::DeactivateRock, "deactivate the rock", {"Sensor: exit Rock"}},
        {Ending::DestroyRock, "destroy the rock", {"Sensor: exit Rock"}},
        {Ending::DisableRockCollider, "disable the rock's collider", {"Rock: exit Sensor", "Sensor: exit Rock"}},
        {Ending::DeactivateSensor, "deactivate the sensor", {"Rock: exit Sensor"}},
        {Ending::DestroySensor, "destroy the sensor", {"Rock: exit Sensor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        log.clear();
        GameObject& rock = Rock({0, 0, 0});
        GameObject& sensor = Sensor({0.5f, 0, 0});
        rt.Frame();
        ExpectEntered();
        log.clear();
        // After a Destroy the plain references may no longer be used. The Refs can be tested, so
        // the clean-up below destroys only what is still there.
        const Engine::Ref<GameObject> rockRef(rock), sensorRef(sensor);
        switch (c.How) {
            case Ending::DeactivateRock: rock.SetActive(false); break;
            case Ending::DestroyRock: Engine::Destroy(rock); break;
            case Ending::DisableRockCollider: rock.GetComponent<Collider>()->SetEnabled(false); break;
            case Ending::DeactivateSensor: sensor.SetActive(false); break;
            case Ending::DestroySensor: Engine::Destroy(sensor); break;
        }
        // Five frames instead of one, so that an exit sent twice or a contact that starts again
        // would show up in the log.
        rt.RunFrames(5);
        Log sorted = log;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, c.ExpectedExits);
        EXPECT_EQ(Engine::PhysicsWorld::Current().TriggerContactCount(), 0);
        if (rockRef) Engine::Destroy(*rockRef);
        if (sensorRef) Engine::Destroy(*sensorRef);
        rt.Frame();
    }
}

TEST_F(PhysicsTest, ReactivatedObjectEntersAgain) {
    GameObject& rock = Rock({0, 0, 0});
    Sensor({0.5f, 0, 0});
    rt.Frame();
    rock.SetActive(false);
    rt.Frame();
    rock.SetActive(true);
    rt.Frame();
    const Log expected = {"Sensor: exit Rock", "Sensor: enter Rock", "Rock: enter Sensor"};
    // Two enters, one exit and two enters again. The single exit at index 2 belongs to the sensor,
    // as the rock was inactive when the contact ended.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[2], expected[0]);
    EXPECT_EQ(std::count(log.begin() + 3, log.end(), expected[1]) + std::count(log.begin() + 3, log.end(), expected[2]), 2);
}

TEST_F(PhysicsTest, PickupCollectedInsideEnterEndsTheContactAtOnce) {
    enum class Collect { Deactivate, Destroy };
    for (Collect collect : {Collect::Deactivate, Collect::Destroy}) {
        SCOPED_TRACE(collect == Collect::Deactivate ? "deactivate" : "destroy");
        log.clear();
        GameObject& sensor = Sensor({0, 0, 0});
        auto& recorder = *sensor.GetComponent<TriggerRecorder>();
        // The lambda holds references to locals of this loop round, so the sensor that owns it has
        // to be gone before the round ends.
        recorder.WhenEntered = [&](Collider& other) {
            if (!other.GetGameObject().CompareTag("meat")) return;
            if (collect == Collect::Deactivate)
                other.GetGameObject().SetActive(false);
            else
                Engine::Destroy(other.GetGameObject());
        };
        // Both pickups overlap the sensor from the first step, so one is collected while the
        // other's enter may still be waiting to be delivered.
        GameObject& first = Rock({0.5f, 0, 0});
        first.SetTag("meat");
        GameObject& second = Rock({-0.5f, 0, 0});
        second.SetTag("meat");
        // Both come from the same helper under the same name; the new one lets the log tell them
        // apart.
        second.SetName("Rock 2");
        const Engine::Ref<GameObject> pickups[] = {first, second};
        rt.RunFrames(3);
        // Each pickup: the sensor heard one enter and one exit; a pickup never hears
        // anything after it went away.
        EXPECT_EQ(std::count(log.begin(), log.end(), "Sensor: enter Rock"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Sensor: exit Rock"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Sensor: enter Rock 2"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Sensor: exit Rock 2"), 1);
        for (const std::string& line : log) {
            EXPECT_EQ(line.find("exit Sensor"), std::string::npos) << line;
        }
        const auto exit = std::find(log.begin(), log.end(), "Sensor: exit Rock");
        // Whether a pickup hears its own enter depends on who is told first, so none is required.
        // What must not happen is that it hears one after the sensor has logged its exit.
        EXPECT_EQ(std::find(exit, log.end(), "Rock: enter Sensor"), log.end());
        EXPECT_EQ(Engine::PhysicsWorld::Current().TriggerContactCount(), 0);
        Engine::Destroy(sensor);
        for (const Engine::Ref<GameObject>& pickup : pickups)
            if (pickup) Engine::Destroy(*pickup);
        rt.Frame();
    }
}

TEST_F(PhysicsTest, CollidersOfOneObjectNeverTriggerEachOther) {
    GameObject& caveman = Ball("Caveman", {0, 0, 0});
    caveman.GetComponent<Rigidbody>()->UseGravity = false;
    // The reach of 1.5 covers both the caveman's own solid sphere and the club, which spans x from
    // 0.25 to 0.75. Gravity is off, so any movement or log line could come only from these
    // colliders meeting.
    auto& reach = caveman.AddComponent<SphereCollider>();
    reach.Radius = 1.5f;
    reach.IsTrigger = true;
    caveman.AddComponent<TriggerRecorder>(log);
    GameObject& club = GameObject::Create("Club", caveman.GetTransform());
    club.GetTransform().SetLocalPosition({0.5f, 0, 0});
    club.AddComponent<BoxCollider>().Size = {0.5f, 0.5f, 0.5f};
    club.AddComponent<TriggerRecorder>(log);
    rt.RunFrames(5);
    EXPECT_TRUE(log.empty());
    // Neither its own trigger nor the solid collider of its child pushes it.
    ExpectNear(caveman.GetTransform().Position(), {0, 0, 0}, 1e-5f);
    EXPECT_EQ(caveman.GetComponent<Rigidbody>()->Velocity(), Vector3(0));
}

TEST_F(PhysicsTest, SceneDataPlacesStaticGroundAndBodiesByName) {
    // The types must be registered before BuildObject looks up the component names in the scene
    // data.
    Engine::RegisterPhysicsTypes(Engine::TypeRegistry::Instance());
    const auto description = Engine::Json::parse(R"([
        { "name": "Ground", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "Size": [40, 1, 40] } ] },
        { "name": "Log", "position": [0, 2, 0], "tag": "wood",
          "components": [ { "type": "CapsuleCollider", "Radius": 0.25, "Height": 3 },
                          { "type": "Rigidbody", "Mass": 3, "FreezeRotation": true } ] },
        { "name": "Camp", "position": [0, 0.5, 0],
          "components": [ { "type": "SphereCollider", "Radius": 4, "IsTrigger": true, "Center": [0, 1, 0] } ] }
    ])");
    Engine::LoadContext context("scenes/PhysicsTest.json");
    // The objects are built between BeginBatch and EndBatch, and the finished roots are handed to
    // EndBatch. No frame runs before the batch is closed.
    Engine::Detail::RuntimeHooks::BeginBatch(rt);
    std::vector<GameObject*> roots;
    for (const auto& object : description) roots.push_back(Engine::BuildObject(object, scene, nullptr, context));
    Engine::Detail::RuntimeHooks::EndBatch(rt, roots);
    // An ASSERT, because the lines below use the roots by index, in the order of the JSON array.
    ASSERT_EQ(context.ErrorCount(), 0);
    // Added before the first frame, so no enter can be missed. The camp's sphere, centred at y =
    // 1.5 with a radius of 4, overlaps both other objects from the start.
    roots[2]->AddComponent<TriggerRecorder>(log);
    rt.RunFrames(120);
    // Upright (rotation frozen), standing on one end: the centre is half the height up.
    ExpectNear(roots[1]->GetTransform().Position(), {0, 1.5f, 0}, 0.05f);
    EXPECT_EQ(roots[1]->GetComponent<Rigidbody>()->Mass, 3);
    std::sort(log.begin(), log.end());  // contacts of one step come in no set order
    EXPECT_EQ(log, (Log{"Camp: enter Ground", "Camp: enter Log"}));
}

// ---------------------------------------------------------------------------
// The world

TEST(PhysicsWorld, EachRuntimeGetsAFreshWorldWithDefaultGravity) {
    // The second round shows that nothing is left of the first: after its Runtime has gone there
    // is again no world until a collider is added.
    for (int round = 0; round < 2; ++round) {
        Engine::Runtime rt;
        rt.CreateScene("Test");
        EXPECT_EQ(Engine::PhysicsWorld::CurrentOrNull(), nullptr);
        GameObject::Create("Ball").AddComponent<SphereCollider>();
        Engine::PhysicsWorld& world = Engine::PhysicsWorld::Current();
        EXPECT_EQ(world.Gravity(), Vector3(0, -9.81f, 0));
        EXPECT_EQ(world.ColliderCount(), 1);
        rt.Frame();
    }
}

TEST(PhysicsWorld, CreateChecksItsSettings) {
    Engine::Runtime rt;
    rt.CreateScene("Test");
    Engine::PhysicsSettings settings;
    settings.Gravity = {0, -1, 0};
    settings.SolverIterations = 0;
    settings.SleepSeconds = -1;
    Engine::LogCapture warnings;
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Create(settings);
    // Only the two bad values are replaced, with one warning each. The gravity given beside them
    // is kept, as the next check and the fall at the end show.
    EXPECT_EQ(warnings.Lines(Engine::LogLevel::Warning).size(), 2u) << "iterations and sleep time replaced";
    EXPECT_EQ(world.Gravity(), Vector3(0, -1, 0));
    // The second call changes nothing and hands back the world that already exists.
    EXPECT_EQ(&Engine::PhysicsWorld::Create(settings), &world);  // refused: one per Runtime
    GameObject& ball = GameObject::Create("Ball");
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<Rigidbody>();
    rt.RunFrames(60);
    // With a gravity of 1 the ball falls 1 / 2 = 0.5 m in a second, so the custom value drives the
    // simulation and isn't merely stored.
    EXPECT_NEAR(ball.GetTransform().Position().y, -0.5f, 0.05f);
}

TEST(PhysicsWorld, QuitEmptiesTheWorld) {
    Engine::Runtime rt;
    rt.CreateScene("Test");
    GameObject::Create("Ball").AddComponent<SphereCollider>();
    EXPECT_EQ(Engine::PhysicsWorld::Current().ColliderCount(), 1);
    rt.Quit();
    EXPECT_EQ(Engine::PhysicsWorld::CurrentOrNull(), nullptr);
    // A frame after Quit must run with no world in place.
    rt.Frame();

    // A world made again under the same Runtime replaces the released one in its
    // list of systems: the frames that follow never reach the freed world.
    rt.CreateScene("Again");
    GameObject::Create("Ball").AddComponent<SphereCollider>();
    // The count is 1 and not 2, so the collider from before the Quit hasn't been carried over.
    EXPECT_EQ(Engine::PhysicsWorld::Current().ColliderCount(), 1);
    rt.RunFrames(3);
}

}  // namespace
