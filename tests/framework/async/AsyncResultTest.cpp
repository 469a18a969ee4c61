// AsyncResult<T>: a one-shot result, awaited before or after it is given.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/AsyncResult.h"

namespace {

using Velkor::Helpers::AsyncResult;

// Steps the runtime frame by frame and checks in which frame a task waiting on an AsyncResult<T>
// continues. A test takes the task from GetResult directly or through the fixture's Await
// coroutine, which notes the frame number when it resumes. Complete is called either between
// frames or, by way of UpdateHook, from inside the Update of a chosen frame.
class UpdateHook : public Engine::Component {
public:
    // Frame counts start at 0 here, so -1 matches no frame and the hook stays idle until a test
    // sets it.
    std::int64_t OnFrame = -1;
    std::function<void()> Action;
    void Update() override {
        // The equality limits the action to one frame, and the second check avoids calling an
        // empty std::function, which would throw.
        if (Engine::Time::FrameCount() == OnFrame && Action) Action();
    }
};

class AsyncResultTest : public ::testing::Test {
protected:
    // Declared first because members are initialised in order: the scene and the hook object below
    // are created inside this runtime.
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("AsyncResult");
    UpdateHook& hook = Engine::GameObject::Create("hook").AddComponent<UpdateHook>();
    std::int64_t resumedIn = -1;

    // The coroutine keeps the reference while it is suspended. The frame number is taken after
    // co_await, so resumedIn stays -1 for as long as the task waits.
    template <class T>
    Engine::Task<T> Await(AsyncResult<T>& result) {
        T value = co_await result.GetResult();
        resumedIn = Engine::Time::FrameCount();
        co_return value;
    }
};

TEST_F(AsyncResultTest, StartsNotReadyWithTheEmptyValue) {
    AsyncResult<std::string> result;
    EXPECT_FALSE(result.IsReady);
    Engine::Task<std::string> task = result.GetResult();
    runtime.RunFrames(3);
    EXPECT_FALSE(task.IsCompleted());
    result.IsReady = true;  // a direct write: the stored value is the empty one
    runtime.Frame();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), "");
}

TEST_F(AsyncResultTest, AwaitedBeforeCompleteResumesOnTheFirstFrameAfterComplete) {
    enum class Where { BetweenFrames, InUpdate };
    for (const Where where : {Where::BetweenFrames, Where::InUpdate}) {
        AsyncResult<int> result;
        // Cleared so that the frame number of the first round cannot be mistaken for this one's.
        resumedIn = -1;
        Engine::Task<int> task = Await(result);
        runtime.RunFrames(2);
        EXPECT_FALSE(task.IsCompleted());
        // In the first round two frames have run, Complete comes at count 2 and the task resumes
        // in frame 3. The second round starts waiting at 3, reaches 5, completes inside frame 6
        // and resumes in frame 7.
        std::int64_t completedIn = Engine::Time::FrameCount();
        if (where == Where::BetweenFrames) {
            result.Complete(42);
        } else {
            hook.OnFrame = completedIn = Engine::Time::FrameCount() + 1;
            hook.Action = [&] { result.Complete(42); };
            runtime.Frame();
            // Completing during Update does not resume the awaiter within that same frame.
            EXPECT_FALSE(task.IsCompleted());
        }
        runtime.Frame();
        ASSERT_TRUE(task.IsCompleted()) << static_cast<int>(where);
        EXPECT_EQ(task.Result(), 42);
        EXPECT_EQ(resumedIn, completedIn + 1) << static_cast<int>(where);
    }
}

TEST_F(AsyncResultTest, AwaitedAfterCompleteCompletesAtOnceWithTheStoredValue) {
    AsyncResult<int> result;
    result.Complete(7);
    Engine::Task<int> task = Await(result);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 7);
    // No frame has run, so 0 instead of -1 shows that Await went through co_await without
    // suspending.
    EXPECT_EQ(resumedIn, 0);
}

TEST_F(AsyncResultTest, CompletingAgainReplacesTheResult) {
    AsyncResult<int> result;
    result.Complete(1);
    result.Complete(2);
    EXPECT_TRUE(result.IsReady);
    // A ready result gives a task that is already complete, so its value can be read without
    // running a frame.
    EXPECT_EQ(result.GetResult().Result(), 2);
}

TEST_F(AsyncResultTest, ClearingIsReadyMakesTheNextAwaitWaitAgain) {
    AsyncResult<int> result;
    result.Complete(1);
    result.IsReady = false;
    Engine::Task<int> task = result.GetResult();
    runtime.Frame();
    EXPECT_FALSE(task.IsCompleted());
    result.Complete(3);
    runtime.Frame();
    EXPECT_EQ(task.Result(), 3);
}

TEST_F(AsyncResultTest, AResultDestroyedWhileAwaitedFailsTheTaskInsteadOfReadingIt) {
    auto result = std::make_unique<AsyncResult<int>>();
    Engine::Task<int> task = result->GetResult();
    runtime.Frame();
    // The task still waits on this object. The next frame has to notice that it is gone and fault
    // the task, and Result() then throws the failure.
    result.reset();
    runtime.Frame();
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW((void)task.Result(), std::logic_error);
}

}  // namespace
