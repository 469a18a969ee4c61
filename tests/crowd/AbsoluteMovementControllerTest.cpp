// The world-space joystick walker on scripted headless frames of 1/60 s: input
// tolerance, immediate starts and delayed stop reports, acceleration and coasting,
// turning before advancing, the speed tilt, the fixed height.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "crowd/AbsoluteMovementController.h"
#include "crowd/CustomJoystick.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

using Engine::Vector3;
using Velkor::Movement::AbsoluteMovementController;
using Velkor::Movement::MoveState;

constexpr float kStep = 1.0f / 60.0f;

class MovementTest : public ::testing::Test {
protected:
    MovementTest() {
        Engine::Debug::SetEchoToStderr(false);
        walker = &Engine::GameObject::Create("Walker");
        stick = &walker->AddComponent<Velkor::Movement::CustomJoystick>();
        mover = &walker->AddComponent<AbsoluteMovementController>();
        mover->Joystick = stick;
        mover->MaxSpeed = 3;
        mover->RotationSpeed = 1000;  // turns at once unless a test says otherwise
        mover->OnMoveStateChanged = [this](MoveState from, MoveState to) { reports.emplace_back(from, to); };
    }
    ~MovementTest() override { Engine::Debug::SetEchoToStderr(true); }

    void Steer(float h, float v) {
        stick->SetHorizontal(h);
        stick->SetVertical(v);
    }
    Vector3 At() const { return walker->GetTransform().Position(); }

    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Movement");
    Engine::GameObject* walker = nullptr;
    Velkor::Movement::CustomJoystick* stick = nullptr;
    AbsoluteMovementController* mover = nullptr;
    std::vector<std::pair<MoveState, MoveState>> reports;
};

using Report = std::pair<MoveState, MoveState>;
const Report kStart{MoveState::STOP, MoveState::MOVE};
const Report kStop{MoveState::MOVE, MoveState::STOP};

TEST_F(MovementTest, DeflectionBelowToleranceIsNoInputAndTheToleranceItselfIs) {
    Steer(0.0099f, 0);
    runtime.RunFrames(3);
    EXPECT_EQ(mover->GetMoveState(), MoveState::STOP);
    EXPECT_EQ(At(), Vector3(0));

    Steer(0.01f, 0);
    runtime.Frame();
    EXPECT_EQ(mover->GetMoveState(), MoveState::MOVE);
    EXPECT_NEAR(At().x, 3 * kStep, 1e-4f);  // full speed without acceleration: the stick's length is not used
    EXPECT_EQ(reports, std::vector<Report>{kStart});
}

TEST_F(MovementTest, StopIsReportedAfterTheSmoothingTimeUnlessTheStickMovesAgain) {
    Engine::LogCapture log;
    Steer(0, 1);
    runtime.RunFrames(10);
    Steer(0, 0);
    runtime.Frame();
    EXPECT_EQ(mover->speed, 0);
    EXPECT_EQ(mover->GetMoveState(), MoveState::STOP);
    EXPECT_EQ(reports, std::vector<Report>{kStart});
    runtime.RunFrames(13);  // 0.233 s
    EXPECT_EQ(reports.size(), 1u);
    runtime.RunFrames(3);   // past 0.25 s
    EXPECT_EQ(reports, (std::vector<Report>{kStart, kStop}));
    EXPECT_EQ(log.Count("MOVE -> STOP"), 1);
    EXPECT_EQ(log.Count("STOP -> MOVE"), 1);

    // A short stop: dropped, while the new start is still reported.
    Steer(0, 1);
    runtime.Frame();
    Steer(0, 0);
    runtime.RunFrames(5);
    Steer(0, 1);
    runtime.RunFrames(30);
    EXPECT_EQ(reports, (std::vector<Report>{kStart, kStop, kStart, kStart}));
}

TEST_F(MovementTest, WithAccelerationTheObjectCoastsOnItsHeadingAndThenStands) {
    mover->Acceleration = true;
    mover->Drag = 1;
    Steer(1, 0);
    runtime.RunFrames(60);
    EXPECT_NEAR(mover->speed, 1.0f, 0.02f);
    const float steered = At().x;
    EXPECT_NEAR(steered, 0.5f, 0.02f);  // speed ramps from 0 to 1 over the second

    Steer(0, 0);
    runtime.Frame();
    EXPECT_EQ(mover->GetMoveState(), MoveState::MOVE);
    runtime.RunFrames(40);
    EXPECT_EQ(mover->speed, 0);
    EXPECT_EQ(mover->GetMoveState(), MoveState::STOP);
    EXPECT_NEAR(At().x - steered, 0.25f, 0.03f);  // 1 -> 0 at 2 per second: a quarter unit
    EXPECT_NEAR(At().z, 0.0f, 1e-4f);

    walker->GetTransform().SetPosition({1, 7, 1});
    runtime.RunFrames(10);  // idle at zero speed: standing, height untouched
    EXPECT_EQ(At(), Vector3(1, 7, 1));
}

TEST_F(MovementTest, FacingAwayTheObjectTurnsFirstAndBarelyAdvances) {
    mover->RotationSpeed = 1;
    walker->GetTransform().SetForward({0, 0, -1});
    Steer(0, 1);
    runtime.Frame();
    EXPECT_LT(glm::length(At()), 3 * kStep * 0.01f);

    // Facing the stick already: the full step.
    walker->GetTransform().SetPosition(Vector3(0));
    walker->GetTransform().SetForward({0, 0, 1});
    runtime.Frame();
    EXPECT_NEAR(At().z, 3 * kStep, 1e-5f);
}

TEST_F(MovementTest, EveryMovingStepEndsAtTheDefaultHeight) {
    mover->DefaultY = 0.5f;
    walker->GetTransform().SetPosition({0, 5, 0});
    runtime.Frame();  // standing: the height is left alone
    EXPECT_EQ(At().y, 5.0f);
    Steer(1, 1);
    runtime.Frame();
    EXPECT_EQ(At().y, 0.5f);
}

TEST_F(MovementTest, FollowingSoldierScalesTheSpeedByTheDeflection) {
    mover->FollowingSoldier = true;
    Steer(0.5f, 0);
    runtime.RunFrames(60);
    EXPECT_NEAR(At().x, 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(mover->speed, 1.5f);
}

TEST_F(MovementTest, SpeedTiltStaysWhenLettingGoWithoutAccelerationAndFadesWithIt) {
    mover->RotateByX = true;
    mover->MaxRotationX = 20;
    mover->RotationSpeed = 0;  // keep the tilt visible: no turning back toward the heading
    Steer(0, 1);
    runtime.Frame();
    EXPECT_NEAR(walker->GetTransform().EulerAngles().x, 20.0f, 0.01f);
    Steer(0, 0);
    runtime.RunFrames(3);
    EXPECT_NEAR(walker->GetTransform().EulerAngles().x, 20.0f, 0.01f);

    mover->Acceleration = true;
    mover->Drag = 30;
    Steer(0, 1);
    runtime.RunFrames(10);
    Steer(0, 0);
    runtime.RunFrames(30);
    EXPECT_EQ(mover->speed, 0);
    EXPECT_NEAR(walker->GetTransform().EulerAngles().x, 0.0f, 0.01f);
}

TEST_F(MovementTest, StopOfAnObjectInsideAnInactiveParentIsNeverReported) {
    Engine::GameObject& parent = Engine::GameObject::Create("Parent");
    walker->GetTransform().SetParent(&parent.GetTransform());
    runtime.Frame();
    mover->SetState(MoveState::MOVE);
    parent.SetActive(false);  // the walker is still active itself
    EXPECT_EQ(reports, std::vector<Report>{kStart});  // disabling asked for a stop: no timer can run
    runtime.RunFrames(60);
    EXPECT_EQ(reports, std::vector<Report>{kStart});

    // An object that is itself inactive reports its stop at once.
    parent.SetActive(true);
    runtime.Frame();
    mover->SetState(MoveState::MOVE);
    walker->SetActive(false);
    EXPECT_EQ(reports, (std::vector<Report>{kStart, kStart, kStop}));
}

}  // namespace
