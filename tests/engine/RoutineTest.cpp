// Routines across frames and delayed calls: when their steps run, and when they stop.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace {

using Engine::GameObject;

class Host : public Engine::Component {};

class RoutineTest : public ::testing::Test {
protected:
    // The four members down to host must keep this order, since each is made with the help of
    // those above it.
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    GameObject& object = GameObject::Create("host");
    Host& host = object.AddComponent<Host>();
    std::vector<std::int64_t> steps;  // the frame of each step

    // Notes the frame once before each wait and once after the last, so Counting(2) has three
    // steps. It writes into the fixture's own vector and so must not run after the fixture is
    // gone.
    Engine::Routine Counting(int waits) {
        for (int i = 0; i < waits; ++i) {
            steps.push_back(Engine::Time::FrameCount());
            co_await Engine::NextFrame();
        }
        steps.push_back(Engine::Time::FrameCount());
    }
    // Notes a frame after each wait but none at the start, so steps stays empty until the first
    // wait is over.
    Engine::Routine Waiting(float gameSeconds, float realSeconds) {
        co_await Engine::WaitForSeconds{gameSeconds};
        steps.push_back(Engine::Time::FrameCount());
        co_await Engine::WaitForSecondsRealtime{realSeconds};
        steps.push_back(Engine::Time::FrameCount());
    }
};

TEST_F(RoutineTest, TheFirstStepRunsInsideTheStartingCallAndEachLaterStepOncePerFrame) {
    host.StartCoroutine(Counting(2));
    // No frame has run yet, so the step taken inside StartCoroutine is noted as frame 0.
    EXPECT_EQ(steps, (std::vector<std::int64_t>{0}));
    runtime.RunFrames(3);
    EXPECT_EQ(steps, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(runtime.Routines().PendingCount(), 0u);
}

TEST_F(RoutineTest, GameTimeWaitsCountScaledTimeAndRealTimeWaitsDoNot) {
    // 0.3 s of game time is 18 frames of 1/60 s; then 0.5 s of real time while the
    // game stands still is another 30 frames.
    host.StartCoroutine(Waiting(0.3f, 0.5f));
    // 17 frames are about 0.283 s, just short of the 0.3 s asked for.
    runtime.RunFrames(17);
    EXPECT_TRUE(steps.empty());
    runtime.Frame();
    ASSERT_EQ(steps, (std::vector<std::int64_t>{18}));
    Engine::Time::SetTimeScale(0);
    runtime.RunFrames(30);
    // Frame 18 and 30 more make 48, although game time did not move in between.
    EXPECT_EQ(steps, (std::vector<std::int64_t>{18, 48}));
}

TEST_F(RoutineTest, AGameTimeWaitStandsStillWhileTheTimeScaleIsZero) {
    Engine::Time::SetTimeScale(0);
    host.StartCoroutine(Waiting(0.1f, 0));
    runtime.RunFrames(100);
    EXPECT_TRUE(steps.empty());
    Engine::Time::SetTimeScale(1);
    // 0.1 s is 6 frames. The single step also shows that a real-time wait of 0 seconds does not go
    // on within the same frame.
    runtime.RunFrames(6);
    EXPECT_EQ(steps.size(), 1u);
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheObjectStopsTheRoutineButDisablingTheComponentDoesNot) {
    struct Case {
        const char* Name;
        void (*Interrupt)(GameObject&, Host&);
        std::size_t StepsAfter;
    };
    // Counting(3) has four steps if left alone, which is what disabling gives. Deactivating leaves
    // just the one taken inside StartCoroutine. The lambdas capture nothing, so they can be stored
    // as plain function pointers.
    const Case cases[] = {
        {"disable", [](GameObject&, Host& h) { h.SetEnabled(false); }, 4},
        {"deactivate", [](GameObject& o, Host&) { o.SetActive(false); }, 1},
        // Destruction waits for the end of the frame, so the routine gets that frame's step.
        {"destroy", [](GameObject& o, Host&) { Engine::Destroy(o); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        GameObject& owner = GameObject::Create(c.Name);
        Host& component = owner.AddComponent<Host>();
        // All cases write to the same vector, so the previous case's steps have to go first.
        steps.clear();
        component.StartCoroutine(Counting(3));
        c.Interrupt(owner, component);
        runtime.RunFrames(5);
        EXPECT_EQ(steps.size(), c.StepsAfter);
    }
    EXPECT_EQ(runtime.Routines().PendingCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    Engine::LogCapture capture;
    object.SetActive(false);
    const Engine::RoutineHandle handle = host.StartCoroutine(Counting(1));
    EXPECT_FALSE(handle);
    // Calling Counting makes the routine but runs none of its body; that is left to
    // StartCoroutine, which here refuses before the first step.
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(capture.Contains("Coroutine couldn't be started because the game object 'host' is inactive!"));
}

TEST_F(RoutineTest, StopCoroutineEndsOneRoutineAndLeavesTheOthers) {
    const Engine::RoutineHandle first = host.StartCoroutine(Counting(5));
    host.StartCoroutine(Counting(5));
    // Stopped after its first step, which had already run inside StartCoroutine and still counts
    // below.
    host.StopCoroutine(first);
    runtime.RunFrames(2);
    EXPECT_EQ(steps.size(), 4u);  // two first steps, then two steps of the survivor
}

// A routine that deactivates its own object in the middle of its step.
class SelfStopper : public Engine::Component {
public:
    int After = 0;
    Engine::Routine Run() {
        co_await Engine::NextFrame();
        // This stops the routine from within its own step, so the routine's state must stay alive
        // until it reaches the next co_await.
        GetGameObject().SetActive(false);
        ++After;  // the step itself finishes
        co_await Engine::NextFrame();
        ++After;  // never reached
    }
};

TEST_F(RoutineTest, ARoutineThatDeactivatesItsObjectFinishesItsStepAndNeverRunsAgain) {
    SelfStopper& stopper = GameObject::Create("stopper").AddComponent<SelfStopper>();
    stopper.StartCoroutine(stopper.Run());
    runtime.RunFrames(4);
    // The object is inactive but not destroyed, so the component can still be read.
    EXPECT_EQ(stopper.After, 1);
    EXPECT_EQ(runtime.Routines().PendingCount(), 0u);
}

TEST_F(RoutineTest, AFailureInARoutineIsLoggedAndEndsOnlyThatRoutine) {
    Engine::LogCapture capture;
    // Captures nothing: a lambda's routine would reach captured values through the lambda object,
    // which would then have to outlive it.
    auto failing = []() -> Engine::Routine {
        co_await Engine::NextFrame();
        throw std::runtime_error("routine failed");
    };
    host.StartCoroutine(failing());
    host.StartCoroutine(Counting(2));
    runtime.RunFrames(3);
    EXPECT_TRUE(capture.Contains("routine failed"));
    // All three steps of Counting(2) run, so the failure did not hold up the routine started after
    // it.
    EXPECT_EQ(steps.size(), 3u);
}

TEST_F(RoutineTest, InvokeCallsOnceAfterTheDelayUnlessCancelledOrDestroyed) {
    int calls = 0;
    host.Invoke([&] { ++calls; }, 0.25f);  // 15 frames
    runtime.RunFrames(14);
    EXPECT_EQ(calls, 0);
    // The first of these ten is the fifteenth frame, when the call is due; the others show that it
    // is not repeated.
    runtime.RunFrames(10);
    EXPECT_EQ(calls, 1);

    host.Invoke([&] { ++calls; }, 0.1f);
    host.CancelInvoke();
    Host& doomed = GameObject::Create("doomed").AddComponent<Host>();
    doomed.Invoke([&] { ++calls; }, 0.1f);
    // The object goes at the end of the next frame, well before the 6 frames of its delay are
    // over, and takes the call with it.
    Engine::Destroy(doomed.GetGameObject());
    runtime.RunFrames(20);
    EXPECT_EQ(calls, 1);
}

}  // namespace
