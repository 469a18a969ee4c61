// Tasks on the main loop: when they resume, how values and failures travel, what a
// completion source does, real-time delays, and what the Runtime's end does to them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Async.h"

namespace {

using Engine::Task;
using Engine::TaskCompletionSource;

std::int64_t Frame() { return Engine::Time::FrameCount(); }

// Runs a test's action in its Update, once, on a chosen frame.
class UpdateHook : public Engine::Component {
public:
    // Frame counts start at 0, so -1 matches no frame and the hook stays idle until a test sets
    // this.
    std::int64_t OnFrame = -1;
    // Stays set after its frame has passed, and the frame comparison alone stops a second call.
    // Tests capture locals by reference here, so the chosen frame must run while those locals are
    // alive.
    std::function<void()> Action;
    void Update() override {
        if (Frame() == OnFrame && Action) Action();
    }
};

class TaskTest : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers of scene and hook below need a live Runtime,
    // and members are built in declaration order.
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Tasks");
    UpdateHook& hook = Engine::GameObject::Create("hook").AddComponent<UpdateHook>();
    std::vector<std::int64_t> steps;  // the frame of each recorded step

    Task<void> YieldTwice() {
        steps.push_back(Frame());
        co_await Engine::Yield();
        steps.push_back(Frame());
        co_await Engine::Yield();
        steps.push_back(Frame());
    }
    // With frames 0 the loop never suspends, so the task has already ended when the call returns.
    Task<int> AfterFrames(int frames, int value) {
        for (int i = 0; i < frames; ++i) co_await Engine::Yield();
        co_return value;
    }
    // co_await binds tighter than +, so 1 is added to the awaited value, not to the task.
    Task<int> PlusOne(int frames, int value) { co_return co_await AfterFrames(frames, value) + 1; }
    Task<int> Doubled(int frames, int value) {
        // Gives (value + 1) * 2. The step is recorded after the await, so it shows the frame in
        // which the value came up through both inner tasks.
        const int result = co_await PlusOne(frames, value) * 2;
        steps.push_back(Frame());
        co_return result;
    }
    // The message is taken by value because the coroutine keeps its own copy across the waits. A
    // reference could dangle by the time of the throw.
    Task<int> Failing(int frames, std::string message) {
        for (int i = 0; i < frames; ++i) co_await Engine::Yield();
        throw std::runtime_error(message);
    }
    Task<std::string> Catching(int frames) {
        try {
            co_await Failing(frames, "broken spear");
        } catch (const std::runtime_error& error) {
            co_return std::string("caught ") + error.what();
        }
        // Reached when the await does not throw, so a lost failure shows up as a wrong string.
        co_return "nothing thrown";
    }
    // Has no catch: the exception rethrown by the await leaves this body too and is stored in this
    // task for its own awaiter.
    Task<int> Passing(int frames) { co_return co_await Failing(frames, "lost torch"); }
    // Records a step after the await has returned a value, so a failed await leaves steps
    // untouched. The value is initialised straight from the await and moved out by co_return,
    // which lets move-only types through.
    template <class T>
    Task<T> Awaiting(Task<T> task) {
        T value = co_await task;
        steps.push_back(Frame());
        co_return value;
    }
    // Separate from Awaiting because a void await gives no value to store in a variable.
    Task<void> AwaitingVoid(Task<void> task) {
        co_await task;
        steps.push_back(Frame());
    }
};

TEST_F(TaskTest, RunsToItsFirstWaitInsideTheCallThenOneStepPerFrame) {
    Task<void> task = YieldTwice();
    EXPECT_EQ(steps, (std::vector<std::int64_t>{0}));
    EXPECT_FALSE(task.IsCompleted());
    // Two frames would finish the task; the third shows that nothing more is recorded after its
    // end.
    runtime.RunFrames(3);
    EXPECT_EQ(steps, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

TEST_F(TaskTest, AYieldInsideAFrameResumesOnTheNextFrame) {
    std::optional<Task<void>> task;
    hook.OnFrame = 2;
    // The first step is recorded inside frame 2 itself. If a yield could resume within the same
    // frame, steps would begin 2, 2.
    hook.Action = [&] { task = YieldTwice(); };
    runtime.RunFrames(4);
    EXPECT_EQ(steps, (std::vector<std::int64_t>{2, 3, 4}));
}

TEST_F(TaskTest, AValueFlowsUpAChainInTheFrameTheInnermostTaskEnds) {
    struct Case {
        int Frames;
        int Value;
        int Expected;
    };
    // (3 + 1) * 2 = 8 and (-2 + 1) * 2 = -2. The case with 0 frames must end inside the call,
    // since RunFrames(0) runs nothing.
    for (const Case& c : {Case{0, 3, 8}, Case{1, 3, 8}, Case{4, -2, -2}}) {
        steps.clear();
        Task<int> task = Doubled(c.Frames, c.Value);
        // The cases share one Runtime, so frame numbers carry on: they start at 0, 0 and 1, and
        // the last one ends in frame 5.
        const std::int64_t start = Frame();
        runtime.RunFrames(c.Frames);
        ASSERT_TRUE(task.IsCompleted()) << c.Frames;
        EXPECT_EQ(task.Result(), c.Expected) << c.Frames;
        // No extra frame per level of the chain.
        EXPECT_EQ(steps, (std::vector<std::int64_t>{start + c.Frames})) << c.Frames;
    }
}

TEST_F(TaskTest, AFailureReachesTheAwaiter) {
    Task<std::string> caught = Catching(2);
    Task<int> passed = Passing(1);
    runtime.RunFrames(2);
    ASSERT_TRUE(caught.IsCompletedSuccessfully());
    EXPECT_EQ(caught.Result(), "caught broken spear");
    ASSERT_TRUE(passed.IsFaulted());
    // The inner try checks the message, then rethrows so that EXPECT_THROW can check the type.
    EXPECT_THROW(
        {
            try {
                (void)passed.Result();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "lost torch");
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(TaskTest, AFailureBeforeTheFirstWaitIsKeptInTheTask) {
    // The throw happens while the call is still running, yet it does not leave the call: the
    // caller gets a task that holds the exception.
    Task<int> task = Failing(0, "at once");
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_NE(task.Exception(), nullptr);
}

TEST_F(TaskTest, AwaitingAnEndedTaskGoesOnAtOnce) {
    Task<int> ended = AfterFrames(0, 5);
    ASSERT_TRUE(ended.IsCompleted());
    // No frame runs in this test, so the await must go straight on without suspending. Waiting on
    // a task that is still pending is different: it needs a later resume.
    Task<int> awaiting = Awaiting(ended);
    EXPECT_TRUE(awaiting.IsCompleted());
    EXPECT_EQ(awaiting.Result(), 5);
    EXPECT_EQ(steps, (std::vector<std::int64_t>{0}));
}

TEST_F(TaskTest, ManyAwaitersOfOneTaskAllGetItsValue) {
    Task<int> shared = AfterFrames(2, 9);
    // Passing the task by value copies the handle, not the work: both awaiters wait on the same
    // running coroutine.
    Task<int> first = Awaiting(shared);
    Task<int> second = Awaiting(shared);
    runtime.RunFrames(2);
    EXPECT_EQ(first.Result(), 9);
    EXPECT_EQ(second.Result(), 9);
}

TEST_F(TaskTest, AResultThatCannotBeCopiedGoesToItsAwaiter) {
    TaskCompletionSource<std::unique_ptr<int>> source;
    Task<std::unique_ptr<int>> awaiting = Awaiting(source.GetTask());
    // unique_ptr has no copy, so ownership has to move from the source to the awaiter's local and
    // on into the awaiter's own result.
    source.SetResult(std::make_unique<int>(4));
    runtime.Frame();
    ASSERT_TRUE(awaiting.IsCompleted());
    EXPECT_EQ(*awaiting.Result(), 4);
}

TEST_F(TaskTest, ResultOfAPendingOrEmptyTaskThrows) {
    Task<int> pending = AfterFrames(1, 1);
    // Reading too early throws instead of blocking. The frames that would finish the task run on
    // this same thread, so a blocking wait could never end.
    EXPECT_THROW((void)pending.Result(), std::logic_error);
    Task<int> empty;
    EXPECT_FALSE(empty);
    EXPECT_THROW((void)empty.Result(), std::logic_error);
    // Awaiting an empty task throws inside the awaiting coroutine, so the error ends up in that
    // task and not at the call.
    Task<int> awaitingEmpty = Awaiting(empty);
    EXPECT_TRUE(awaitingEmpty.IsFaulted());
}

TEST_F(TaskTest, ForgetWritesAnUnhandledFailureToTheExceptionLog) {
    Engine::LogCapture capture;
    Failing(1, "forgotten failure").Forget();  // fails later
    Failing(0, "failed already").Forget();    // failed inside the call
    AfterFrames(1, 2).Forget();               // succeeds: nothing written
    runtime.RunFrames(2);
    // Lines come in the order of failure, not of the calls: the second task fails before any frame
    // runs, the first one in frame 1.
    EXPECT_EQ(capture.Lines(Engine::LogLevel::Exception),
              (std::vector<std::string>{"failed already", "forgotten failure"}));
}

TEST_F(TaskTest, AnAwaitedFailureIsNotLogged) {
    Engine::LogCapture capture;
    Task<std::string> caught = Catching(1);
    runtime.RunFrames(1);
    EXPECT_TRUE(caught.IsCompletedSuccessfully());
    EXPECT_TRUE(capture.Lines(Engine::LogLevel::Exception).empty());
}

// ---- Completion sources -------------------------------------------------------

class TaskCompletionSourceTest : public TaskTest {};

TEST_F(TaskCompletionSourceTest, AResultGivenInsideAFrameResumesTheAwaiterOnTheNextFrame) {
    enum class Where { BetweenFrames, InUpdate, InATask };
    for (const Where where : {Where::BetweenFrames, Where::InUpdate, Where::InATask}) {
        steps.clear();
        TaskCompletionSource<int> source;
        Task<int> awaiting = Awaiting(source.GetTask());
        runtime.Frame();
        // The default fits BetweenFrames, where the result is set after this frame has ended. The
        // other two cases move it to the next frame.
        std::int64_t completedIn = Frame();  // between frames: after this frame
        // Declared outside the branches so that the completing task's handle lives until the
        // checks are done.
        std::optional<Task<void>> completer;
        if (where == Where::BetweenFrames) {
            source.SetResult(11);
        } else if (where == Where::InUpdate) {
            hook.OnFrame = completedIn = Frame() + 1;
            hook.Action = [&] { source.SetResult(11); };
        } else {
            completedIn = Frame() + 1;
            // The source is a parameter, not a capture. Captures live in the lambda object, a
            // temporary that is gone after this statement, while the coroutine is still suspended;
            // parameters are copied into the coroutine. The copy completes the same task as the
            // original.
            completer = [](TaskCompletionSource<int> s) -> Task<void> {
                co_await Engine::Yield();
                s.SetResult(11);
            }(source);
        }
        // Runs 0 frames for BetweenFrames and 1 for the others, stopping right after the result
        // was set and before the awaiter may resume. In the first pass the result is set after
        // frame 1 and the awaiter resumes in frame 2.
        runtime.RunFrames(static_cast<int>(completedIn - Frame()));
        ASSERT_TRUE(source.IsCompleted()) << static_cast<int>(where);
        EXPECT_FALSE(awaiting.IsCompleted()) << "resumed inside the completing call, case " << static_cast<int>(where);
        runtime.Frame();
        ASSERT_TRUE(awaiting.IsCompleted()) << static_cast<int>(where);
        EXPECT_EQ(awaiting.Result(), 11);
        EXPECT_EQ(steps, (std::vector<std::int64_t>{completedIn + 1})) << static_cast<int>(where);
    }
}

TEST_F(TaskCompletionSourceTest, AVoidSourceResumesItsAwaiter) {
    TaskCompletionSource<void> source;
    Task<void> awaiting = AwaitingVoid(source.GetTask());
    source.SetResult();
    EXPECT_FALSE(awaiting.IsCompleted());
    runtime.Frame();
    EXPECT_TRUE(awaiting.IsCompletedSuccessfully());
    EXPECT_FALSE(source.TrySetResult());
}

TEST_F(TaskCompletionSourceTest, OnlyTheFirstCompletionCounts) {
    TaskCompletionSource<int> source;
    EXPECT_TRUE(source.TrySetResult(1));
    EXPECT_FALSE(source.TrySetResult(2));
    EXPECT_FALSE(source.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
    // The Set forms throw on a second completion where the Try forms return false. In both, the
    // stored result stays 1.
    EXPECT_THROW(source.SetResult(3), std::logic_error);
    EXPECT_THROW(source.SetException(std::runtime_error("late")), std::logic_error);
    // The source's own task can be read with no frame run: completion is immediate, and what waits
    // for the next frame is the resuming of awaiters.
    EXPECT_EQ(source.GetTask().Result(), 1);
}

TEST_F(TaskCompletionSourceTest, AnExceptionReachesEveryAwaiter) {
    TaskCompletionSource<int> source;
    Task<int> first = Awaiting(source.GetTask());
    Task<int> second = Awaiting(source.GetTask());
    source.SetException(std::invalid_argument("no wood"));
    runtime.Frame();
    EXPECT_TRUE(first.IsFaulted());
    EXPECT_TRUE(second.IsFaulted());
    EXPECT_THROW((void)second.Result(), std::invalid_argument);
    // The await threw in both awaiters, so neither reached the line that records a step.
    EXPECT_TRUE(steps.empty());
}

TEST_F(TaskCompletionSourceTest, ANullExceptionIsRefused) {
    TaskCompletionSource<int> source;
    EXPECT_THROW(source.SetException(std::exception_ptr{}), std::invalid_argument);
    // A refused call leaves the source open, so it does not use up the single completion.
    EXPECT_FALSE(source.IsCompleted());
}

// ---- Real-time delay ----------------------------------------------------------------

TEST(AsyncDelayTest, CountsRealTimeEvenWhileTheTimeScaleIsZero) {
    struct Case {
        float Seconds;
        int Frames;  // frames of 0.25 s until the delay ends
    };
    const float nan = std::nanf("");
    // At 0.25 s a frame, 0.3 s needs 1.2 frames and so ends on the second. Zero, negative and NaN
    // delays still take one frame: they neither end inside the call nor hang.
    for (const Case& c : {Case{1.0f, 4}, Case{0.3f, 2}, Case{0.25f, 1}, Case{0.0f, 1}, Case{-1.0f, 1}, Case{nan, 1}}) {
        Engine::Runtime runtime(Engine::RuntimeSettings{true, 0.25f});
        Engine::Time::SetTimeScale(0);
        Task<void> delay = Engine::Delay(c.Seconds);
        // Checks the frames before the last one; for one-frame cases the loop body does not run.
        for (int frame = 1; frame < c.Frames; ++frame) {
            runtime.Frame();
            ASSERT_FALSE(delay.IsCompleted()) << c.Seconds << " s ended at frame " << frame;
        }
        runtime.Frame();
        EXPECT_TRUE(delay.IsCompletedSuccessfully()) << c.Seconds;
        // Game time has not moved, so the delay cannot have been counted on it.
        EXPECT_EQ(Engine::Time::GameTime(), 0.0f);
    }
}

// ---- Lifetime -----------------------------------------------------------------------

struct Flag {
    bool* Destroyed;
    // Runs when the coroutine holding the Flag is destroyed, even while suspended, so the
    // pointed-to bool must outlive that coroutine.
    ~Flag() { *Destroyed = true; }
};

Task<void> WaitingOn(Task<int> task, bool* destroyed, bool* resumed) {
    Flag flag{destroyed};
    (void)co_await task;
    *resumed = true;
}

TEST(AsyncLifetimeTest, APendingTaskIsDestroyedWithoutResumingWhenTheRuntimeEnds) {
    // The flags, the source and the task handle are declared outside the block because they are
    // used after the Runtime has gone.
    bool destroyed = false;
    bool resumed = false;
    TaskCompletionSource<int> source;
    std::optional<Task<void>> waiting;
    {
        Engine::Runtime runtime;
        waiting = WaitingOn(source.GetTask(), &destroyed, &resumed);
        Engine::Delay(100).Forget();
        runtime.RunFrames(2);
        // The two are WaitingOn and the forgotten delay, which counts although no handle to it is
        // kept.
        EXPECT_EQ(Engine::SuspendedTaskCount(), 2u);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(Engine::SuspendedTaskCount(), 0u);
    // Being destroyed is not completion: the handle can still be asked, and it reports a task that
    // never ended.
    EXPECT_FALSE(waiting->IsCompleted());

    // The source outlived its awaiter: completing it now wakes nothing, and a later
    // Runtime runs no stale task.
    Engine::Runtime next;
    source.SetResult(1);
    next.RunFrames(2);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(waiting->IsCompleted());
}

TEST(AsyncLifetimeTest, QuitDestroysPendingTasksAndLaterTasksStillRun) {
    Engine::Runtime runtime;
    bool destroyed = false;
    bool resumed = false;
    TaskCompletionSource<int> never;
    Task<void> waiting = WaitingOn(never.GetTask(), &destroyed, &resumed);
    // Pending tasks are destroyed inside this call, before another frame runs and while the
    // Runtime object still exists.
    runtime.Quit();
    EXPECT_TRUE(destroyed);
    // Started after Quit, it still ends on the next frame, so Quit clears the waiting tasks
    // without closing the loop to new ones.
    Task<void> later = Engine::Delay(0);
    runtime.Frame();
    EXPECT_TRUE(later.IsCompleted());
    EXPECT_FALSE(resumed);
}

}  // namespace
