// The animator's state machine on scripted headless frames (1/60 s each):
// parameters of every kind, triggers kept until a transition uses them, the
// condition modes, any-state transitions, exit times, cross-fades, pose tracks on
// nested children relative to their rest pose, swapping the controller, the cycle
// offset, the warnings for unknown names, a disabled animator, and bad controller
// data reported with its place in the file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

using AnimTest::MakeController;
using Engine::Animator;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;

// Length of one scripted frame in seconds. For a state of 1 s at normal speed it is also the step
// in normalised time, which is why the tests write expected times as a number of frames times
// this.
constexpr float kFrame = 1.0f / 60.0f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

float AngleBetween(const Quaternion& a, const Quaternion& b) { return Engine::Math::Angle(a, b); }

// The figure is nested two deep, Body and below it ArmR, so tracks address the arm as Body/ArmR.
// The local positions given here, (0, 1, 0) and (0.3, 0.5, 0), are the rest pose to which the
// expected positions below are added.
class AnimatorTest : public ::testing::Test {
protected:
    Engine::Runtime rt;
    Engine::Scene& scene = rt.CreateScene("Test");
    GameObject& figure = GameObject::Create("Figure");
    GameObject& body = AnimTest::Part(figure, "Body", {0, 1, 0});
    GameObject& arm = AnimTest::Part(body, "ArmR", {0.3f, 0.5f, 0});

    // Adds a new animator, to the shared figure unless another object is given, and hands it a
    // controller made from the text. Tests that run several controllers pass a fresh object each
    // time, so that two animators do not pose the same parts.
    Animator& Play(std::string_view json, GameObject* on = nullptr) {
        auto& animator = (on ? *on : figure).AddComponent<Animator>();
        animator.SetRuntimeAnimatorController(MakeController(json));
        return animator;
    }
};

// Two looping states and a way from A to B; the condition is spliced in.
std::string AToB(const std::string& parameters, const std::string& conditions, const std::string& extra = "") {
    // Blend is 0, so a transition that is taken makes B the current state within the same frame.
    // The extra text goes in right after the closing bracket of the conditions and therefore has
    // to start with a comma.
    return R"({ "Parameters": [)" + parameters + R"(],
        "States": [ { "Name": "A", "Loop": true,
                      "Transitions": [ { "To": "B", "Blend": 0, "Conditions": [)" +
           conditions + "]" + extra + R"( } ] },
                    { "Name": "B", "Loop": true } ] })";
}

// ---------------------------------------------------------------------------
// Parameters

TEST_F(AnimatorTest, ParametersOfEachKindStartAtTheirDefaultsAndKeepWhatIsSet) {
    Animator& animator = Play(R"({
        "Parameters": [ { "Name": "speed", "Type": "Float", "Default": 0.5 },
                        { "Name": "level", "Type": "Int", "Default": 2 },
                        { "Name": "isRunning", "Type": "Bool", "Default": true },
                        { "Name": "chop", "Type": "Trigger" } ],
        "States": [ { "Name": "Idle" } ] })");
    // The defaults can be read before any frame has run. A trigger reads as a bool and starts
    // unset.
    EXPECT_EQ(animator.GetFloat("speed"), 0.5f);
    EXPECT_EQ(animator.GetInteger("level"), 2);
    EXPECT_TRUE(animator.GetBool("isRunning"));
    EXPECT_FALSE(animator.GetBool("chop"));

    animator.SetFloat("speed", 1.25f);
    animator.SetInteger("level", 5);
    animator.SetBool("isRunning", false);
    animator.SetTrigger("chop");
    EXPECT_EQ(animator.GetFloat("speed"), 1.25f);
    EXPECT_EQ(animator.GetInteger("level"), 5);
    EXPECT_FALSE(animator.GetBool("isRunning"));
    // Reading a trigger does not use it up; only a transition taken or a reset clears it.
    EXPECT_TRUE(animator.GetBool("chop"));

    // Ids from StringToHash reach the same parameters.
    animator.SetInteger(Animator::StringToHash("level"), 7);
    EXPECT_EQ(animator.GetInteger("level"), 7);
    animator.ResetTrigger(Animator::StringToHash("chop"));
    EXPECT_FALSE(animator.GetBool("chop"));
    EXPECT_TRUE(animator.HasParameter("speed"));
    // Names are matched with regard to case.
    EXPECT_FALSE(animator.HasParameter("Speed"));
}

TEST_F(AnimatorTest, ATriggerStaysSetUntilATransitionThatTestsItIsTaken) {
    Animator& animator = Play(AToB(R"({ "Name": "go", "Type": "Trigger" }, { "Name": "ready", "Type": "Bool" })",
                                   R"({ "Parameter": "go", "Mode": "If" }, { "Parameter": "ready", "Mode": "If" })"));
    // Both conditions must hold. The trigger alone is not enough, and a transition that was tested
    // but not taken must leave it set.
    animator.SetTrigger("go");
    rt.RunFrames(30);  // "ready" is false: nothing uses the trigger, so it waits
    EXPECT_EQ(animator.CurrentStateName(), "A");
    EXPECT_TRUE(animator.GetBool("go"));

    animator.SetBool("ready", true);
    // The trigger set 30 frames earlier still counts, so the one missing condition is enough and
    // the change comes on the very next frame.
    rt.Frame();
    EXPECT_EQ(animator.CurrentStateName(), "B");
    EXPECT_FALSE(animator.GetBool("go")) << "the transition taken consumes its trigger";
}

TEST_F(AnimatorTest, AResetTriggerIsNotTakenLater) {
    Animator& animator = Play(AToB(R"({ "Name": "go", "Type": "Trigger" })", R"({ "Parameter": "go", "Mode": "If" })"));
    animator.SetTrigger("go");
    animator.ResetTrigger("go");
    // Without conditions met the state stays as it is, however many frames pass; a reset leaves
    // nothing behind that could fire later.
    rt.RunFrames(5);
    EXPECT_EQ(animator.CurrentStateName(), "A");
}

// ---------------------------------------------------------------------------
// Conditions

struct ConditionCase {
    const char* Type;
    const char* Mode;
    float Threshold;
    // Run on the animator after it has its controller and before its first frame; an empty
    // function leaves the parameter at its default.
    std::function<void(Animator&)> Set;
    bool Taken;
};

TEST_F(AnimatorTest, ConditionModesCompareTheirParameterWithTheThreshold) {
    // These make the setters for the table. The value is captured by copy, because the inner
    // function is called long after the outer one has returned.
    auto boolean = [](bool v) { return [v](Animator& a) { a.SetBool("p", v); }; };
    auto whole = [](int v) { return [v](Animator& a) { a.SetInteger("p", v); }; };
    auto number = [](float v) { return [v](Animator& a) { a.SetFloat("p", v); }; };
    // A bool compares as 1 or 0, so true equals a threshold of 1 and not one of 0. Greater and
    // Less are strict: 3 against 3 and 0.5 against 0.5 both fail. The float values used are exact
    // in binary, so these edges do not depend on rounding.
    const std::vector<ConditionCase> cases = {
        {"Trigger", "If", 0, [](Animator& a) { a.SetTrigger("p"); }, true},
        {"Trigger", "If", 0, [](Animator&) {}, false},
        {"Bool", "If", 0, boolean(true), true},
        {"Bool", "If", 0, boolean(false), false},
        {"Bool", "IfNot", 0, boolean(false), true},
        {"Bool", "IfNot", 0, boolean(true), false},
        {"Bool", "Equals", 1, boolean(true), true},
        {"Bool", "Equals", 0, boolean(true), false},
        {"Bool", "NotEqual", 1, boolean(false), true},
        {"Int", "Equals", 3, whole(3), true},
        {"Int", "Equals", 3, whole(4), false},
        {"Int", "NotEqual", 3, whole(4), true},
        {"Int", "NotEqual", 3, whole(3), false},
        {"Int", "Greater", 3, whole(4), true},
        {"Int", "Greater", 3, whole(3), false},
        {"Int", "Less", 3, whole(2), true},
        {"Int", "Less", 3, whole(3), false},
        {"Int", "Less", 0, whole(-1), true},
        {"Float", "Greater", 0.5f, number(0.75f), true},
        {"Float", "Greater", 0.5f, number(0.5f), false},
        {"Float", "Less", 0.5f, number(0.25f), true},
        {"Float", "Less", 0.5f, number(0.5f), false},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(std::string(c.Type) + " " + c.Mode + " " + std::to_string(c.Threshold));
        // Each case gets its own object. The animators of earlier cases stay in the scene and go
        // on running, but cannot touch the one being looked at.
        GameObject& holder = GameObject::Create("Holder");
        Animator& animator = Play(AToB(std::string(R"({ "Name": "p", "Type": ")") + c.Type + R"(" })",
                                       std::string(R"({ "Parameter": "p", "Mode": ")") + c.Mode +
                                           R"(", "Threshold": )" + std::to_string(c.Threshold) + " }"),
                                  &holder);
        // The parameter exists only once the controller is set, so the setter has to come after
        // Play; set earlier, the value would have no parameter to go to.
        c.Set(animator);
        // One frame is enough for the outcome, as the way from A to B has neither a cross-fade nor
        // an exit time.
        rt.Frame();
        EXPECT_EQ(animator.CurrentStateName(), c.Taken ? "B" : "A");
    }
}

// ---------------------------------------------------------------------------
// Any state, exit time

constexpr const char* kAnyState = R"({
    "Parameters": [ { "Name": "dead", "Type": "Bool" }, { "Name": "hit", "Type": "Trigger" },
                    { "Name": "isRunning", "Type": "Bool" } ],
    "DefaultState": "Idle",
    "States": [ { "Name": "Idle", "Loop": true,
                  "Transitions": [ { "To": "Run", "Blend": 0,
                      "Conditions": [ { "Parameter": "isRunning", "Mode": "If" } ] } ] },
                { "Name": "Run", "Loop": true },
                { "Name": "Hit", "Duration": 1 },
                { "Name": "Death", "Duration": 1 } ],
    "AnyStateTransitions": [
        { "To": "Death", "Blend": 0, "Conditions": [ { "Parameter": "dead", "Mode": "If" } ] },
        { "To": "Hit", "Blend": 0, "CanTransitionToSelf": true,
          "Conditions": [ { "Parameter": "hit", "Mode": "If" }, { "Parameter": "dead", "Mode": "IfNot" } ] } ] })";

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEveryStateAndComeBeforeTheStatesOwn) {
    Animator& animator = Play(kAnyState);
    // Two transitions are open in the same frame: Idle to Run by its own condition and any state
    // to Death. Landing in Death shows which list is tested first.
    animator.SetBool("isRunning", true);
    animator.SetBool("dead", true);
    rt.Frame();
    EXPECT_EQ(animator.CurrentStateName(), "Death") << "the any-state transition is tested first";

    // Without CanTransitionToSelf the bool that stays true does not restart the state.
    rt.RunFrames(30);
    EXPECT_EQ(animator.CurrentStateName(), "Death");
    // The frame that takes the transition leaves the new state at time 0, so 30 further frames
    // make 0.5 of its 1 s. A restart on each frame while the bool is true would keep this near 0.
    EXPECT_NEAR(animator.NormalizedTime(), 30 * kFrame, 1e-4f);
}

TEST_F(AnimatorTest, AnAnyStateTransitionMayRestartItsStateWhenAllowed) {
    Animator& animator = Play(kAnyState);
    animator.SetTrigger("hit");
    // The first of the 20 frames enters Hit at time 0 and the other 19 advance it.
    rt.RunFrames(20);
    EXPECT_EQ(animator.CurrentStateName(), "Hit");
    EXPECT_NEAR(animator.NormalizedTime(), 19 * kFrame, 1e-4f);
    // This transition allows its own target as source, and the trigger was used up by the first
    // hit, so it has to be set again to restart the state.
    animator.SetTrigger("hit");
    rt.Frame();
    EXPECT_EQ(animator.CurrentStateName(), "Hit");
    EXPECT_NEAR(animator.NormalizedTime(), 0, 1e-6f) << "a second hit starts the state again";
}

TEST_F(AnimatorTest, AnExitTimeWaitsForTheSourceStatesNormalisedTime) {
    // A transition without conditions is allowed when it has an exit time; it is then taken as
    // soon as the state has played that far.
    Animator& animator = Play(R"({
        "States": [ { "Name": "Swing", "Duration": 0.5,
                      "Transitions": [ { "To": "Rest", "ExitTime": 0.8, "Blend": 0 } ] },
                    { "Name": "Rest", "Loop": true } ] })");
    rt.RunFrames(23);  // 0.383 s: 0.77 of the swing
    EXPECT_EQ(animator.CurrentStateName(), "Swing");
    // The exit lies at 0.8 of 0.5 s, which is frame 24 exactly. Looking at frames 23 and 25 keeps
    // the result free of rounding at the edge: 0.77 is before it and 0.83 after it.
    rt.RunFrames(2);  // 0.417 s: past 0.8
    EXPECT_EQ(animator.CurrentStateName(), "Rest");
}

TEST_F(AnimatorTest, ALoopingStateOffersItsExitOncePerCycle) {
    // The exit at half a cycle needs "stop"; set just after the half has passed, it waits a whole cycle.
    Animator& animator = Play(AToB(R"({ "Name": "stop", "Type": "Bool" })", R"({ "Parameter": "stop", "Mode": "If" })",
                                   R"(, "ExitTime": 0.5)"));
    rt.RunFrames(33);  // 0.55 of the first cycle
    // The condition becomes true just too late for this cycle. A plain test for a time past 0.5
    // would take the transition on the next frame.
    animator.SetBool("stop", true);
    rt.RunFrames(25);  // 0.97
    EXPECT_EQ(animator.CurrentStateName(), "A");
    // Runs over the end of the cycle: the new one stands at 0.13, still short of its half, so the
    // wrap itself must not open the exit either.
    rt.RunFrames(10);  // 1.13
    EXPECT_EQ(animator.CurrentStateName(), "A");
    rt.RunFrames(25);  // 1.55: the second cycle passed its half
    EXPECT_EQ(animator.CurrentStateName(), "B");
}

// ---------------------------------------------------------------------------
// Poses

TEST_F(AnimatorTest, ACrossFadeBlendsTheTwoPosesByTheTimeElapsed) {
    // A has no tracks, so a fade from A to B goes from the rest pose to the rest pose plus B's
    // offsets. B holds a single key per track and is therefore the same at all times, which leaves
    // the blend weight as the one thing that changes.
    Animator& animator = Play(R"({
        "Parameters": [ { "Name": "go", "Type": "Trigger" }, { "Name": "back", "Type": "Trigger" } ],
        "States": [ { "Name": "A", "Loop": true,
                      "Transitions": [ { "To": "B", "Blend": 0.5,
                          "Conditions": [ { "Parameter": "go", "Mode": "If" } ] } ] },
                    { "Name": "B", "Loop": true,
                      "Tracks": [ { "Path": "Body/ArmR", "Property": "Position", "Keys": [[0, 2, 0, 0]] },
                                  { "Path": "Body/ArmR", "Property": "Rotation", "Keys": [[0, 0, 90, 0]] } ],
                      "Transitions": [ { "To": "A", "Blend": 0,
                          "Conditions": [ { "Parameter": "back", "Mode": "If" } ] } ] } ] })");
    Engine::Transform& part = arm.GetTransform();
    animator.SetTrigger("go");
    rt.Frame();  // the cross-fade starts
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_EQ(animator.NextStateName(), "B");
    // Half of the fade has passed, so half of B counts: 1 of its 2 units on top of the rest x of
    // 0.3, and 45 of its 90 degrees.
    rt.RunFrames(15);  // 0.25 s of 0.5
    ExpectNear(part.LocalPosition(), {0.3f + 1.0f, 0.5f, 0});
    EXPECT_NEAR(AngleBetween(part.LocalRotation(), Engine::Math::Euler(0, 45, 0)), 0, 0.1f);

    // Not interrupted: a trigger set meanwhile waits for the cross-fade to end.
    animator.SetTrigger("back");
    // 29 of the 30 frames of the fade are done: x is 0.3 plus 2 x 29/30, about 2.23. The fade is
    // still on, and the trigger has to be both unused and kept.
    rt.RunFrames(14);
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_EQ(animator.NextStateName(), "B");
    EXPECT_TRUE(animator.GetBool("back"));
    ExpectNear(part.LocalPosition(), {0.3f + 2 * 29.0f / 30, 0.5f, 0});
    // The first of these frames completes the fade and B becomes the current state. Only then are
    // its own transitions tested, and since the way back has Blend 0, the arm is at rest within
    // the three frames.
    rt.RunFrames(3);  // the cross-fade ends, then "back" is taken
    EXPECT_EQ(animator.CurrentStateName(), "A");
    EXPECT_FALSE(animator.GetBool("back"));
    SCOPED_TRACE("a state without the track shows the rest pose");
    ExpectNear(part.LocalPosition(), {0.3f, 0.5f, 0});
}

TEST_F(AnimatorTest, KeysAreInterpolatedByTheirCurveOverTheStatesNormalisedTime) {
    struct CurveCase {
        const char* Curve;
        float Expected;  // x at a quarter of the state
    };
    // From 0 to 100 over the state: linear, eased (3f^2 - 2f^3), and held until the next key.
    for (const CurveCase& c : {CurveCase{"Linear", 25.0f}, CurveCase{"Smooth", 15.625f}, CurveCase{"Step", 0.0f}}) {
        SCOPED_TRACE(c.Curve);
        GameObject& holder = GameObject::Create("Holder");
        // Both parts rest at the origin, so the x read below is the value of the track alone.
        GameObject& child = AnimTest::Part(AnimTest::Part(holder, "Body", {0, 0, 0}), "ArmR", {0, 0, 0});
        Animator& animator = Play(std::string(R"({ "States": [ { "Name": "S", "Duration": 2,
            "Tracks": [ { "Path": "Body/ArmR", "Property": "Position", "Curve": ")") +
                                      c.Curve + R"(", "Keys": [[0, 0, 0, 0], [1, 100, 0, 0]] } ] } ] })",
                                  &holder);
        // Key times are fractions of the state: 0.5 s of a Duration of 2 stands at 0.25, not at
        // 0.5.
        rt.RunFrames(30);  // 0.5 s of 2
        EXPECT_NEAR(animator.NormalizedTime(), 0.25f, 1e-4f);
        EXPECT_NEAR(child.GetTransform().LocalPosition().x, c.Expected, 0.02f);
    }
}

TEST_F(AnimatorTest, PosesAreRelativeToTheRestPoseTakenAtTheFirstUpdate) {
    Engine::Transform& part = arm.GetTransform();
    // Changed before the first frame, so the turn and the size belong to the rest pose on which
    // the tracks build.
    part.SetLocalRotation(Engine::Math::Euler(0, 90, 0));
    part.SetLocalScale({2, 2, 2});
    Animator& animator = Play(R"({
        "Parameters": [ { "Name": "still", "Type": "Trigger" } ],
        "States": [ { "Name": "Posed", "Loop": true,
                      "Tracks": [ { "Path": "Body/ArmR", "Property": "Position", "Keys": [[0, 0, 1, 0]] },
                                  { "Path": "Body/ArmR", "Property": "Rotation", "Keys": [[0, 90, 0, 0]] },
                                  { "Path": "Body/ArmR", "Property": "Scale", "Keys": [[0, 0.5]] } ],
                      "Transitions": [ { "To": "Still", "Blend": 0,
                          "Conditions": [ { "Parameter": "still", "Mode": "If" } ] } ] },
                    { "Name": "Still", "Loop": true } ] })");
    rt.RunFrames(3);
    // The offset is added to the rest position as it is, 0.5 + 1 = 1.5; the part's own turn and
    // its scale of 2 do not bend or stretch it.
    ExpectNear(part.LocalPosition(), {0.3f, 1.5f, 0});
    // The order of the product matters: the track's rotation applies within the rest rotation, so
    // the part pitches about its own turned axis. The other way round gives a different pose.
    EXPECT_NEAR(AngleBetween(part.LocalRotation(), Engine::Math::Euler(0, 90, 0) * Engine::Math::Euler(90, 0, 0)), 0,
                0.05f);
    // A scale key may be a single number for all three axes, and it multiplies the rest scale: 2 x
    // 0.5 = 1.
    ExpectNear(part.LocalScale(), {1, 1, 1});
    // Posing again and again does not creep: the rest pose is kept, not re-read.
    rt.RunFrames(30);
    ExpectNear(part.LocalPosition(), {0.3f, 1.5f, 0});

    animator.SetTrigger("still");
    // The state without tracks takes over in this frame and must already show rest values for
    // position, rotation and scale, not what the last state left there.
    rt.Frame();
    ExpectNear(part.LocalPosition(), {0.3f, 0.5f, 0});
    EXPECT_NEAR(AngleBetween(part.LocalRotation(), Engine::Math::Euler(0, 90, 0)), 0, 0.05f);
    ExpectNear(part.LocalScale(), {2, 2, 2});
}

TEST_F(AnimatorTest, ActiveKeysShowAndHideAChildAndADestroyedChildIsSkipped) {
    // Made before the first update, so the club is there when the animator looks up the paths of
    // its tracks.
    GameObject& club = AnimTest::Part(arm, "Club", {0, 0, 0});
    Play(R"({ "States": [ { "Name": "S", "Duration": 1, "Loop": true,
        "Tracks": [ { "Path": "Body/ArmR/Club", "Property": "Active", "Keys": [[0, true], [0.5, false]] },
                    { "Path": "Body", "Property": "Position", "Curve": "Linear",
                        "Keys": [[0, 0, 0, 0], [1, 0, 1, 0]] } ] } ] })");
    // A third of the cycle, before the key at 0.5. An Active track switches at its keys and has
    // nothing in between.
    rt.RunFrames(20);
    EXPECT_TRUE(club.ActiveSelf());
    rt.RunFrames(20);  // 0.67 of the cycle
    EXPECT_FALSE(club.ActiveSelf());

    // The controller still has a track for the club. It must be passed over, while the other track
    // of the same state keeps being applied.
    Engine::Destroy(club);
    rt.RunFrames(30);  // the club is gone; the body goes on moving
    // 70 frames in all are 1.17 cycles. The loop has wrapped, so the body is 0.17 above its rest
    // height of 1.
    EXPECT_NEAR(body.GetTransform().LocalPosition().y, 1 + std::fmod(70 * kFrame, 1.0f), 1e-3f);
}

TEST_F(AnimatorTest, TheOffsetParameterShiftsTheCycleOfLoopingStates) {
    constexpr const char* kCycle = R"({
        "Parameters": [ { "Name": "Offset", "Type": "Float" } ],
        "States": [ { "Name": "Walk", "Duration": 1, "Loop": true,
                      "Tracks": [ { "Path": "Body", "Property": "Position", "Curve": "Linear",
                                    "Keys": [[0, 0, 0, 0], [1, 1, 0, 0]] } ] } ] })";
    GameObject& other = GameObject::Create("Other");
    GameObject& otherBody = AnimTest::Part(other, "Body", {0, 0, 0});
    Play(kCycle);
    // No state in the controller refers to this parameter; the animator picks it up by its name.
    // The first figure has the same controller and leaves the default of 0, so it serves as the
    // measure.
    Play(kCycle, &other).SetFloat("Offset", 0.75f);
    // Set before the first update, so this becomes the body's rest position and the x below is the
    // track's value alone.
    body.GetTransform().SetLocalPosition({0, 0, 0});
    rt.RunFrames(30);  // half a cycle
    EXPECT_NEAR(body.GetTransform().LocalPosition().x, 0.5f, 1e-3f);
    EXPECT_NEAR(otherBody.GetTransform().LocalPosition().x, 0.25f, 1e-3f) << "0.5 + 0.75 wraps to 0.25";
}

TEST_F(AnimatorTest, AStateSpeedParameterScalesHowFastTheStatePlays) {
    Animator& animator = Play(R"({
        "Parameters": [ { "Name": "pace", "Type": "Float", "Default": 1 } ],
        "States": [ { "Name": "Run", "Duration": 1, "Loop": true, "Speed": 2, "SpeedParameter": "pace" } ] })");
    // The state's own speed and the parameter multiply: 0.25 s x 2 x 1 = 0.5 of the 1 s cycle.
    rt.RunFrames(15);
    EXPECT_NEAR(animator.NormalizedTime(), 0.5f, 1e-4f);
    animator.SetFloat("pace", 0.5f);
    // The animator's own speed is a third factor. 2 x 0.5 x 0.5 gives half speed, so 60 frames add
    // 0.5 to the 0.5 already played.
    animator.Speed = 0.5f;
    rt.RunFrames(60);
    // The normalised time of a looping state counts on past whole cycles; after one full cycle it
    // reads 1, not 0.
    EXPECT_NEAR(animator.NormalizedTime(), 1.0f, 1e-4f);
}

// ---------------------------------------------------------------------------
// Controller swap, enable

TEST_F(AnimatorTest, SwappingTheControllerKeepsSharedParametersAndRestartsInTheNewDefaultState) {
    Animator& animator = Play(R"({
        "Parameters": [ { "Name": "Offset", "Type": "Float" }, { "Name": "isRunning", "Type": "Bool" },
                        { "Name": "level", "Type": "Int" }, { "Name": "old", "Type": "Float" } ],
        "States": [ { "Name": "Idle", "Loop": true,
                      "Tracks": [ { "Path": "Body", "Property": "Position", "Keys": [[0, 0, 5, 0]] } ] } ] })");
    animator.SetFloat("Offset", 0.4f);
    animator.SetBool("isRunning", true);
    animator.SetInteger("level", 3);
    rt.RunFrames(10);
    // The rest height of 1 plus the track's 5. The swap below has to take this offset away again.
    ExpectNear(body.GetTransform().LocalPosition(), {0, 6, 0});

    // The new controller shares two parameters by name and kind, has one under the same name with
    // another kind, lacks one and adds one. Its default state is listed second, so starting in the
    // first state would show.
    auto armed = MakeController(R"({
        "Parameters": [ { "Name": "Offset", "Type": "Float" }, { "Name": "isRunning", "Type": "Bool" },
                        { "Name": "level", "Type": "Float", "Default": 0.5 }, { "Name": "fire", "Type": "Trigger" } ],
        "DefaultState": "Aim",
        "States": [ { "Name": "Walk", "Loop": true }, { "Name": "Aim", "Loop": true,
                      "Tracks": [ { "Path": "Body/ArmR", "Property": "Rotation", "Keys": [[0, -90, 0, 0]] } ] } ] })",
                                "Armed");
    animator.SetRuntimeAnimatorController(armed);
    EXPECT_EQ(animator.RuntimeAnimatorController(), armed);
    // These values are read before any frame has run: the swap itself, not the next update, has to
    // set the state, the time and the parameters.
    EXPECT_EQ(animator.CurrentStateName(), "Aim");
    EXPECT_EQ(animator.NormalizedTime(), 0);
    EXPECT_EQ(animator.GetFloat("Offset"), 0.4f);
    EXPECT_TRUE(animator.GetBool("isRunning"));
    EXPECT_EQ(animator.GetFloat("level"), 0.5f) << "same name, other kind: the new default";
    {
        SCOPED_TRACE("the old controller's pose is undone at once");
        ExpectNear(body.GetTransform().LocalPosition(), {0, 1, 0});
    }

    rt.Frame();
    // The new state has no track for the body, so it stays at rest. Had the rest pose been taken
    // again from the posed figure, it would be at 6.
    ExpectNear(body.GetTransform().LocalPosition(), {0, 1, 0});
    EXPECT_NEAR(AngleBetween(arm.GetTransform().LocalRotation(), Engine::Math::Euler(-90, 0, 0)), 0, 0.05f);
}

TEST_F(AnimatorTest, ADisabledAnimatorHoldsItsPoseAndItsTime) {
    Animator& animator = Play(R"({ "States": [ { "Name": "Wave", "Duration": 1, "Loop": true,
        "Tracks": [ { "Path": "Body", "Property": "Position", "Curve": "Linear",
            "Keys": [[0, 0, 0, 0], [1, 1, 0, 0]] } ] } ] })");
    rt.RunFrames(12);
    // 12 frames of the 1 s cycle put the body at x = 0.2, in the middle of its way, where a jump
    // back to the rest pose or a further step would be seen.
    const Vector3 held = body.GetTransform().LocalPosition();
    animator.SetEnabled(false);
    rt.RunFrames(30);
    ExpectNear(body.GetTransform().LocalPosition(), held, 1e-6f);
    EXPECT_NEAR(animator.NormalizedTime(), 12 * kFrame, 1e-5f);

    animator.SetEnabled(true);
    rt.Frame();
    // The count goes from 12 to 13: the clock goes on from where it was held, although 30 frames
    // have passed meanwhile.
    EXPECT_NEAR(animator.NormalizedTime(), 13 * kFrame, 1e-5f) << "time missed while disabled is not made up";
    // Here the component stays enabled and its object is switched off instead; the clock must stop
    // in the same way.
    figure.SetActive(false);
    rt.RunFrames(10);
    EXPECT_NEAR(animator.NormalizedTime(), 13 * kFrame, 1e-5f) << "an inactive object holds too";
}

// ---------------------------------------------------------------------------
// Mistakes

TEST_F(AnimatorTest, AnUnknownOrMistypedParameterIsIgnoredWithOneWarningPerName) {
    // Both animators use this one controller, so the second figure shows whether a mistake already
    // reported is reported again for another user of it.
    auto shared = MakeController(R"({ "Parameters": [ { "Name": "hp", "Type": "Float", "Default": 1 } ],
                                      "States": [ { "Name": "Idle" } ] })");
    GameObject& second = GameObject::Create("Second");
    Engine::LogCapture log;
    for (GameObject* owner : {&figure, &second}) {
        Animator& animator = owner->AddComponent<Animator>();
        animator.SetRuntimeAnimatorController(shared);
        for (int frame = 0; frame < 3; ++frame) {
            // The first call names a parameter that does not exist, the second treats a Float as
            // an Int. Each is made six times, three frames on two animators, and may leave one
            // line in the log.
            animator.SetBool("isRuning", true);
            animator.SetInteger("hp", 0);
            rt.Frame();
        }
        EXPECT_EQ(animator.GetFloat("hp"), 1.0f) << "the mistyped call changed nothing";
    }
    EXPECT_EQ(log.Count("'isRuning'"), 1);
    EXPECT_EQ(log.Count("'hp'"), 1);
    EXPECT_TRUE(log.Contains("is a Float"));
    // These mistakes are warnings, not errors: the call is dropped and the animator goes on.
    EXPECT_EQ(log.Lines(Engine::LogLevel::Error).size(), 0u);

    // Without any controller the animator says so once.
    GameObject& bare = GameObject::Create("Bare");
    Animator& empty = bare.AddComponent<Animator>();
    // Two setters and one update without a controller may together give one message, and the state
    // name is then empty.
    empty.SetTrigger("chop");
    empty.SetFloat("Offset", 0.3f);
    rt.Frame();
    EXPECT_EQ(log.Count("has no controller"), 1);
    EXPECT_EQ(empty.CurrentStateName(), "");
}

struct BadData {
    const char* Json;
    // A piece of the expected error, looked for anywhere in it. Where it starts with a path such
    // as States[0], that is the place of the mistake within the controller.
    const char* Message;
};

TEST_F(AnimatorTest, BadControllerDataIsReportedWithItsPlaceAndLeftOut) {
    // Each text holds a single mistake, since exactly one error is expected. The names and values
    // around it are valid; in the key time case, for example, the times 1 and 2 look like seconds
    // in a state of 2 s, but as fractions the 2 is out of range.
    const std::vector<BadData> cases = {
        {R"({ "States": [ { "Name": "A", "Transitions": [ { "To": "Nowhere", "ExitTime": 1 } ] } ] })",
         "States[0] 'A'.Transitions[0]: no state named 'Nowhere'"},
        {R"({ "States": [ { "Name": "A", "Transitions": [ { "To": "A",
            "Conditions": [ { "Parameter": "ghost" } ] } ] } ] })",
         "Conditions[0]: no parameter named 'ghost'"},
        {R"({ "Parameters": [ { "Name": "hp", "Type": "Float" } ],
              "States": [ { "Name": "A", "Transitions": [ { "To": "A",
                  "Conditions": [ { "Parameter": "hp", "Mode": "Equals" } ] } ] } ] })",
         "'hp' is a Float; its Mode is Greater or Less, not Equals"},
        {R"({ "States": [ { "Name": "A", "Transitions": [ { "To": "A" } ] } ] })", "needs Conditions or an ExitTime"},
        {R"({ "States": [ { "Name": "A",
              "Tracks": [ { "Path": "Body", "Keys": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]] } ] } ] })",
         "Tracks[0]: keys must be in time order"},
        {R"({ "States": [ { "Name": "A",
              "Duration": 2,
              "Tracks": [ { "Path": "Body", "Keys": [[0, 0, 0, 0], [1, 1, 0, 0], [2, 0, 0, 0]] } ] } ] })",
         "outside 0..1; key times are fractions of the state's Duration"},
        {R"({ "States": [ { "Name": "A", "Tracks": [ { "Path": "", "Keys": [[0, 0, 0, 0]] } ] } ] })",
         "a track needs the Path of a child"},
        {R"({ "States": [ { "Name": "A", "Duration": 0 } ] })", "Duration: a state lasts more than 0 seconds"},
        {R"({ "DefaultState": "Sleep", "States": [ { "Name": "A" } ] })", "DefaultState: no state named 'Sleep'"},
        {R"({ "States": [ { "Name": "A", "Tracks": [ { "Path": "Body", "Driver": "hp", "Keys": [[0, 1]] } ] } ] })",
         "no parameter named 'hp' to drive the track"},
        {R"({ "Parameters": [ { "Name": "x", "Type": "Bool" }, { "Name": "x", "Type": "Float" } ],
              "States": [ { "Name": "A" } ] })",
         "a second parameter named 'x'"},
        {R"({ "States": [] })", "has no States"},
    };
    for (const BadData& c : cases) {
        SCOPED_TRACE(c.Json);
        // A new capture for each case, opened before the controller is made, so the count covers
        // reading, building and playing it and nothing from earlier cases.
        Engine::LogCapture log;
        // MakeController itself expects no errors from reading, so each text has to be well
        // formed; the mistakes come to light when Build() checks how the parts fit together.
        auto controller = MakeController(c.Json, "Bad");
        EXPECT_FALSE(controller->Build());
        const auto errors = log.Lines(Engine::LogLevel::Error);
        // Must be an ASSERT, because the checks after it look into the first error and would read
        // past an empty list.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("animator controller 'Bad'"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.Message), std::string::npos) << errors[0];
        // What is left plays without failing.
        GameObject& holder = GameObject::Create("Holder");
        AnimTest::Part(holder, "Body", {0, 0, 0});
        Animator& animator = holder.AddComponent<Animator>();
        // The controller has already been built, with the bad part left out. Neither attaching it
        // nor running frames may report the mistake again, and this includes the case with no
        // states at all.
        animator.SetRuntimeAnimatorController(controller);
        rt.RunFrames(3);
        EXPECT_EQ(log.Lines(Engine::LogLevel::Error).size(), 1u) << "reported once, not per frame";
    }
}

}  // namespace
