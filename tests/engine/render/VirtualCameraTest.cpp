// The follow rig on scripted frames: the first frame puts the camera in place,
// then each axis closes its gap at its own damping, the same at any frame rate;
// the rig with the highest priority drives the camera; lost targets and a missing
// camera are harmless.
#include "engine/render/VirtualCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"

namespace {

using Engine::Vector3;
using Engine::VirtualCamera;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// What is left of a standing gap after `seconds` when `damping` seconds close 99 % of it.
float Left(float gap, float damping, float seconds) { return damping > 0 ? gap * std::pow(0.01f, seconds / damping) : 0.0f; }

class VirtualCameraTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    Engine::GameObject& cameraObject = Engine::GameObject::Create("Main Camera");
    Engine::GameObject& chief = Engine::GameObject::Create("Chief");
    Engine::GameObject& rigObject = Engine::GameObject::Create("Rig");
    VirtualCamera& rig = rigObject.AddComponent<VirtualCamera>();
    Engine::Transform& camera = cameraObject.GetTransform();

    void SetUp() override {
        cameraObject.SetTag("MainCamera");
        cameraObject.AddComponent<Engine::Camera>();
        chief.GetTransform().SetPosition({2, 0, 3});
        rig.SetFollow(&chief.GetTransform());
        rig.SetLookAt(&chief.GetTransform());
        rig.FollowOffset = {0, 10, -8};
        rig.Damping = {1, 1, 1};
    }
    void ExpectLookingAtChief() {
        const Vector3 towards = glm::normalize(chief.GetTransform().Position() - camera.Position());
        EXPECT_GT(glm::dot(camera.Forward(), towards), 0.99999f);
    }
};

TEST_F(VirtualCameraTest, TheFirstFramePutsTheCameraInPlaceLookingAtTheTarget) {
    camera.SetPosition({-50, 3, 40});
    runtime.Frame();
    ExpectNear(camera.Position(), {2, 10, -5}, 1e-5f);
    ExpectLookingAtChief();
    EXPECT_TRUE(rig.IsLive());
}

TEST_F(VirtualCameraTest, EachAxisClosesItsGapAtItsOwnDamping) {
    rig.Damping = {0, 2, 0.5f};
    runtime.Frame();
    chief.GetTransform().SetPosition({6, 4, 7});  // a gap of 4 on every axis
    runtime.RunFrames(30);                        // half a second
    const Vector3 goal{6, 14, -1};
    const Vector3 gap = goal - camera.Position();
    EXPECT_NEAR(gap.x, Left(4, 0, 0.5f), 1e-4f);
    EXPECT_NEAR(gap.y, Left(4, 2, 0.5f), 1e-3f);
    EXPECT_NEAR(gap.z, Left(4, 0.5f, 0.5f), 1e-3f);  // 99 % of it closed
    ExpectLookingAtChief();
    runtime.RunFrames(600);
    ExpectNear(camera.Position(), goal, 1e-3f);
}

TEST_F(VirtualCameraTest, DampingIsTheSameAtAnyFrameRate) {
    Vector3 reached[2];
    for (int run = 0; run < 2; ++run) {
        chief.GetTransform().SetPosition({2, 0, 3});
        rig.Snap();
        runtime.Frame();
        chief.GetTransform().SetPosition({12, 0, 3});
        if (run == 0)
            for (int i = 0; i < 60; ++i) runtime.Frame(1.0 / 60.0);
        else
            for (int i = 0; i < 20; ++i) runtime.Frame(1.0 / 20.0);
        reached[run] = camera.Position();
    }
    ExpectNear(reached[0], reached[1], 1e-3f);
    EXPECT_NEAR(12 - reached[0].x, Left(10, 1, 1), 1e-3f);
}

TEST_F(VirtualCameraTest, TheRigWithTheHighestPriorityDrivesTheCamera) {
    Engine::GameObject& boar = Engine::GameObject::Create("Boar");
    boar.GetTransform().SetPosition({-20, 0, 0});
    Engine::GameObject& otherObject = Engine::GameObject::Create("Hunt Rig");
    VirtualCamera& hunt = otherObject.AddComponent<VirtualCamera>();
    hunt.SetFollow(&boar.GetTransform());
    hunt.FollowOffset = {0, 5, -5};
    hunt.Priority = rig.Priority - 1;
    runtime.Frame();
    ExpectNear(camera.Position(), {2, 10, -5}, 1e-5f);

    hunt.Priority = rig.Priority + 1;
    runtime.Frame();  // a rig that takes over cuts to its place
    EXPECT_TRUE(hunt.IsLive());
    ExpectNear(camera.Position(), {-20, 5, -5}, 1e-5f);

    otherObject.SetActive(false);
    runtime.Frame();
    EXPECT_EQ(VirtualCamera::Live(), &rig);
    ExpectNear(camera.Position(), {2, 10, -5}, 1e-5f);
}

TEST_F(VirtualCameraTest, ALostTargetOrAMissingCameraLeavesEverythingWhereItIs) {
    runtime.Frame();
    const Vector3 placed = camera.Position();
    Engine::Destroy(chief);
    runtime.RunFrames(10);
    EXPECT_EQ(rig.Follow(), nullptr);
    EXPECT_EQ(rig.LookAt(), nullptr);
    ExpectNear(camera.Position(), placed, 1e-6f);

    // Pointed at the next chief, the rig glides the camera there.
    Engine::GameObject& next = Engine::GameObject::Create("Next Chief");
    next.GetTransform().SetPosition({0, 0, 0});
    rig.SetFollow(&next.GetTransform());
    runtime.RunFrames(600);
    ExpectNear(camera.Position(), {0, 10, -8}, 1e-3f);

    cameraObject.SetActive(false);
    runtime.RunFrames(3);  // no camera to drive: nothing to do, nothing fails
}

}  // namespace
