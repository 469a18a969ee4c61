// Tools' awaitable end of a tween.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "framework/Tools.h"
#include "framework/ToolsAsync.h"

namespace {

using Velkor::Common::Tools;
using Velkor::Common::ToolsAsync;

// Starts a tween, turns it into a task with IsComplete and counts frames until the task ends.
// Frames last 0.25 s, so a move of 1 s takes four of them and one of 0.5 s takes two. The task
// completes one frame after the tween does.
class AsyncIsCompleteTest : public ::testing::Test {
protected:
    Engine::Runtime runtime{Engine::RuntimeSettings{true, 0.25f}};
    Engine::Scene& scene = runtime.CreateScene("Tweens");
    Engine::GameObject& object = Engine::GameObject::Create("rock");
};

TEST_F(AsyncIsCompleteTest, GivesTheSameTweenWhenItFinishesAndTheEarlierCallbackNoLongerRuns) {
    bool earlier = false;
    // The callback is set before IsComplete, which takes over the completion slot: `earlier` must
    // still be false at the end.
    const Engine::TweenHandle tween =
        Engine::Tween::Move(object.GetTransform(), Engine::Vector3(1, 0, 0), 1.0f).OnComplete([&] { earlier = true; });
    Engine::Task<Engine::TweenHandle> task = ToolsAsync::IsComplete(tween);
    int frames = 0;
    // The limit of 10 ends the loop even if the tween never finishes.
    while (tween.IsActive() && frames < 10) {
        EXPECT_FALSE(task.IsCompleted());
        runtime.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    runtime.Frame();  // the completion source wakes its awaiter on the next frame
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result().Id(), tween.Id());
    EXPECT_FALSE(earlier);
    EXPECT_EQ(object.GetTransform().Position(), Engine::Vector3(1, 0, 0));
}

TEST_F(AsyncIsCompleteTest, AKilledTweenLeavesTheTaskWaiting) {
    const Engine::TweenHandle tween = Engine::Tween::Move(object.GetTransform(), Engine::Vector3(1, 0, 0), 0.5f);
    Engine::Task<Engine::TweenHandle> task = ToolsAsync::IsComplete(tween);
    runtime.Frame();
    tween.Kill();
    // Far more than the two frames the move needed, so the task is not just late: a kill does not
    // count as completion.
    runtime.RunFrames(10);
    EXPECT_FALSE(task.IsCompleted());
}

// The game waits for a tween through Tools, the library it belongs to.
TEST_F(AsyncIsCompleteTest, ToolsOffersTheWaitToTheGame) {
    const Engine::TweenHandle tween = Engine::Tween::Move(object.GetTransform(), Engine::Vector3(0, 2, 0), 0.5f);
    Engine::Task<Engine::TweenHandle> task = Tools::IsComplete(tween);
    // Two frames of 0.25 s finish the 0.5 s move, but the task is still waiting because its
    // wake-up comes a frame later.
    runtime.RunFrames(2);
    EXPECT_FALSE(task.IsCompleted());
    runtime.RunFrames(2);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result().Id(), tween.Id());
}

}  // namespace
