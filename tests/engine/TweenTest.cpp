// Tweens on scripted headless frames (1/60 s each): progress and completion, easing,
// rotation modes, cancellation, destroyed targets, callbacks that make or kill tweens,
// and a fresh Runtime picking the tween system up again.
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace {

using Engine::Tween;
using Engine::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Measures the angle between two rotations, so that equal turns written differently, such as yaw
// -45 and yaw 315, count as the same.
float AngleTo(const Engine::Transform& transform, const Vector3& euler) {
    return Engine::Math::Angle(transform.Rotation(), Engine::Math::Euler(euler));
}

// The runtime and scene come before the object that is created in them. The callbacks capture the
// counter by reference and may add different amounts, so one total tells which of them ran.
class TweenTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    Engine::GameObject& object = Engine::GameObject::Create("Mover");
    Engine::Transform& transform = object.GetTransform();
    int completed = 0;
};

TEST_F(TweenTest, MoveAdvancesByGameTimeAndCompletesOnceAtTheEnd) {
    transform.SetPosition({0, 1, 0});
    Tween::Move(transform, {10, 1, -4}, 1.0f).OnComplete([&] { ++completed; });
    EXPECT_EQ(Tween::RunningCount(), 1);
    // 30 frames of 1/60 s are half of the second: x goes from 0 to 5, z from 0 to -2, and y stays
    // at 1 because start and end agree.
    runtime.RunFrames(30);
    ExpectNear(transform.Position(), {5, 1, -2}, 1e-3f);
    Engine::Time::SetTimeScale(0);  // game time stands: so does the tween
    runtime.RunFrames(30);
    ExpectNear(transform.Position(), {5, 1, -2}, 1e-3f);
    Engine::Time::SetTimeScale(1);
    // The 30 frames at time scale 0 do not count, so this brings the tween to 59 of its 60 frames;
    // the single frame after it must be the one that completes.
    runtime.RunFrames(29);
    EXPECT_EQ(completed, 0);
    runtime.Frame();
    EXPECT_EQ(completed, 1);
    // Compared exactly: the last frame has to land on the target itself, not on a sum of small
    // steps close to it.
    EXPECT_EQ(transform.Position(), Vector3(10, 1, -4));
    EXPECT_EQ(Tween::RunningCount(), 0);
    runtime.RunFrames(5);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, EaseShapesTheWayTravelled) {
    struct Case {
        Engine::Ease ease;
        float atQuarter;
    };
    // The values at a quarter of the time: 0.25 squared is 0.0625, one less 0.75 squared is
    // 0.4375, and the first half of InOutQuad gives 2 x 0.0625 = 0.125.
    const Case cases[] = {{Engine::Ease::Linear, 0.25f},
                          {Engine::Ease::InQuad, 0.0625f},
                          {Engine::Ease::OutQuad, 0.4375f},
                          {Engine::Ease::InOutQuad, 0.125f}};
    for (const Case& c : cases) {
        transform.SetPosition({0, 0, 0});
        Tween::Move(transform, {1, 0, 0}, 1.0f).SetEase(c.ease);
        runtime.RunFrames(15);
        EXPECT_NEAR(transform.Position().x, c.atQuarter, 1e-3f) << static_cast<int>(c.ease);
        // Three quarters of the tween are still to run; without this it would go on moving the
        // same transform during the next case.
        Tween::Kill(transform);
    }
}

TEST_F(TweenTest, RotateFastTakesTheShortWayAndBeyond360TakesTheWholeDifference) {
    struct Case {
        Engine::RotateMode mode;
        Vector3 from, to, halfway;
    };
    // Fast goes the short way round: from 10 to 350 is 20 degrees backwards through 0, and 270 is
    // reached as -90, so by way of -45. FastBeyond360 takes the plain difference: 10 to 350 is 340
    // degrees, with 180 in the middle. With two axes turning, halfway is half of each angle.
    const Case cases[] = {
        {Engine::RotateMode::Fast, {0, 10, 0}, {0, 350, 0}, {0, 0, 0}},
        {Engine::RotateMode::Fast, {0, 350, 0}, {0, 10, 0}, {0, 0, 0}},
        {Engine::RotateMode::Fast, {0, 0, 0}, {0, 270, 0}, {0, -45, 0}},
        {Engine::RotateMode::Fast, {0, 0, 0}, {60, 90, 0}, {30, 45, 0}},
        {Engine::RotateMode::FastBeyond360, {0, 10, 0}, {0, 350, 0}, {0, 180, 0}},
        {Engine::RotateMode::FastBeyond360, {0, 0, 0}, {0, 270, 0}, {0, 135, 0}},
    };
    for (const Case& c : cases) {
        transform.SetEulerAngles(c.from);
        Tween::Rotate(transform, c.to, 0.5f, c.mode);
        runtime.RunFrames(15);
        EXPECT_LT(AngleTo(transform, c.halfway), 0.5f) << c.to.y;
        // The tween lasts 30 frames and this makes 31, one more than needed, so that rounding in
        // the summed frame times cannot leave it unfinished.
        runtime.RunFrames(16);
        EXPECT_LT(AngleTo(transform, c.to), 0.01f) << c.to.y;
    }
    EXPECT_EQ(Tween::RunningCount(), 0);
}

TEST_F(TweenTest, ScaleTweensTheLocalScale) {
    Engine::GameObject& parent = Engine::GameObject::Create("Parent");
    parent.GetTransform().SetLocalScale({2, 2, 2});
    transform.SetParent(&parent.GetTransform(), false);
    // The parent's scale of 2 must not enter into it: the target is the local scale, so (3, 1, 0)
    // is reached as written. A 0 on one axis is allowed.
    Tween::Scale(transform, {3, 1, 0}, 0.25f);
    runtime.RunFrames(16);
    ExpectNear(transform.LocalScale(), {3, 1, 0});
}

TEST_F(TweenTest, KillStopsEveryTweenOfTheTargetWhereItIsWithoutCompleting) {
    Engine::GameObject& other = Engine::GameObject::Create("Other");
    Tween::Move(transform, {6, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    Tween::Rotate(transform, {0, 90, 0}, 1.0f).OnComplete([&] { ++completed; });
    // Adds 10 rather than 1, so a total of exactly 10 at the end shows that this tween completed
    // and neither of the killed ones did.
    Tween::Move(other.GetTransform(), {1, 0, 0}, 0.5f).OnComplete([&] { completed += 10; });
    runtime.RunFrames(10);
    const Vector3 stoppedAt = transform.Position();
    // Kill returns how many tweens it stopped: the move and the rotation, but not the one on the
    // other object. A second call finds none left.
    EXPECT_EQ(Tween::Kill(transform), 2);
    EXPECT_EQ(Tween::Kill(transform), 0);
    runtime.RunFrames(60);
    EXPECT_EQ(transform.Position(), stoppedAt);
    EXPECT_EQ(completed, 10);
    EXPECT_EQ(other.GetTransform().Position(), Vector3(1, 0, 0));
}

TEST_F(TweenTest, HandleKillsOnlyItsOwnTweenAndGoesQuietAfterTheEnd) {
    Engine::TweenHandle move = Tween::Move(transform, {1, 0, 0}, 0.5f);
    Engine::TweenHandle scale = Tween::Scale(transform, {2, 2, 2}, 0.1f).OnComplete([&] { ++completed; });
    EXPECT_TRUE(move.IsActive());
    // Killed before a single frame has run, so the object must still be at the origin at the end,
    // although the scale tween on the same target runs on.
    move.Kill();
    EXPECT_FALSE(move.IsActive());
    EXPECT_TRUE(scale.IsActive());
    runtime.RunFrames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(scale.IsActive());
    // After its end a handle still accepts calls, but they do nothing. If the late callback were
    // taken up or run at once, 100 would show in the count.
    scale.OnComplete([&] { completed += 100; }).SetEase(Engine::Ease::InQuad).Kill();  // ignored
    runtime.RunFrames(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(transform.Position(), Vector3(0));
}

TEST_F(TweenTest, ADestroyedTargetStopsItsTweensSilently) {
    Tween::Move(transform, {5, 0, 0}, 0.5f).OnComplete([&] { ++completed; });
    Tween::Scale(transform, {5, 5, 5}, 0.5f).OnComplete([&] { ++completed; });
    runtime.RunFrames(5);
    // The 5 frames before this put both tweens well under way. Afterwards they have to leave the
    // running count without calling back, since their target is gone.
    Engine::Destroy(object);
    runtime.RunFrames(60);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(Tween::RunningCount(), 0);
}

TEST_F(TweenTest, ZeroDurationEndsOnTheNextFrame) {
    // A negative duration is treated like 0.
    for (float duration : {0.0f, -1.0f}) {
        transform.SetPosition({0, 0, 0});
        Tween::Move(transform, {2, 0, 0}, duration).OnComplete([&] { ++completed; });
        // Starting a tween moves nothing by itself, not even with no duration; the jump to the
        // target and the callback belong to the next frame.
        EXPECT_EQ(transform.Position(), Vector3(0));
        runtime.Frame();
        EXPECT_EQ(transform.Position(), Vector3(2, 0, 0)) << duration;
    }
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenTest, CallbacksMayChainAndKillTweens) {
    Engine::GameObject& other = Engine::GameObject::Create("Other");
    Tween::Move(other.GetTransform(), {9, 0, 0}, 1.0f).OnComplete([&] { completed += 100; });
    // The callback changes the set of tweens while that set is being advanced: it stops one on
    // another object and starts a new one on its own target.
    Tween::Move(transform, {1, 0, 0}, 0.1f).OnComplete([&] {
        ++completed;
        Tween::Kill(other.GetTransform());
        Tween::Move(transform, {1, 3, 0}, 0.1f).OnComplete([&] { ++completed; });
    });
    runtime.RunFrames(6);
    EXPECT_EQ(completed, 1);
    // After 6 frames, or 0.1 s, the first move has ended and the long one was killed, so the one
    // still counted is the move made in the callback.
    EXPECT_EQ(Tween::RunningCount(), 1);
    runtime.RunFrames(6);
    EXPECT_EQ(completed, 2);
    // The chained move starts where the first one ended, so x stays at 1 while y rises to 3.
    EXPECT_EQ(transform.Position(), Vector3(1, 3, 0));
}

TEST(TweenRuntime, EachNewRuntimeTicksTheTweensMadeUnderIt) {
    std::optional<Engine::Runtime> runtime;  // the second one sits where the first was
    for (int round = 0; round < 2; ++round) {
        // Reusing the optional's storage gives the second runtime the address of the first. A
        // tween system that told runtimes apart by address would think itself still hooked up and
        // never tick in the second round.
        runtime.emplace();
        runtime->CreateScene("Round");
        Engine::Transform& transform = Engine::GameObject::Create("Mover").GetTransform();
        Tween::Move(transform, {4, 0, 0}, 0.25f);
        // Lasts 10 s, far longer than the 16 frames run, so one tween is still going when the
        // runtime ends and there is something to clear away.
        Tween::Move(Engine::GameObject::Create("Left behind").GetTransform(), {1, 0, 0}, 10.0f);
        runtime->RunFrames(16);
        EXPECT_EQ(transform.Position(), Vector3(4, 0, 0)) << "round " << round;
        EXPECT_EQ(Tween::RunningCount(), 1);
        runtime.reset();
        // Ending the runtime must drop the tweens made under it; a leftover would enter the next
        // round with a target that no longer exists.
        EXPECT_EQ(Tween::RunningCount(), 0) << "round " << round;
    }
}

}  // namespace
