// Cameras headless: world points to screen pixels and back, for landscape and
// portrait screens and a camera turned in space, and the choice of the main camera.
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace {

using Engine::Camera;
using Engine::Vector2;
using Engine::Vector3;

// Checks the camera's projection from several sides: against points built by hand from the field
// of view, against its own inverse ray, and against the matrices used for drawing. The fixture
// gives one camera a tilted pose away from the origin, and each projecting test first sets the
// screen size through Input, from which the camera takes its aspect. Screen points count pixels
// from the top left with y downwards, and their z is the distance along the forward axis. The
// choice of the main camera is tested by changing tags and enabled states step by step.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public ::testing::Test {
protected:
    // Declared first, so that it exists before the scene, object and camera are made and is
    // destroyed after the references to them.
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    Engine::GameObject& object = Engine::GameObject::Create("Main Camera");
    Camera& camera = object.AddComponent<Camera>();

    void SetUp() override {
        object.GetTransform().SetPosition({3, 9, -7});
        // Turned about two axes, so that a mix-up of world and camera axes shows in the results.
        object.GetTransform().SetRotation(Engine::Math::Euler(40, 25, 0));
        camera.FieldOfView = 50;
    }
    Vector3 Forward() const { return object.GetTransform().Forward(); }
    Vector3 Up() const { return object.GetTransform().Up(); }
    Vector3 Right() const { return object.GetTransform().Right(); }
};

TEST_F(CameraTest, WorldToScreenPutsTheAxisInTheMiddleTheViewEdgesOnTheScreenEdgesAndZAsDistance) {
    for (const Vector2 screen : {Vector2(1280, 720), Vector2(720, 1280)}) {
        SCOPED_TRACE(screen.x);
        Engine::Input::SetScreenSize(screen);
        // Half of the 50 degrees set in SetUp, measured vertically. At 12 units the view reaches
        // 12 * 0.466 = 5.6 up and, at 1280 x 720, 5.6 * 1.78 = 9.9 to the side; in portrait the
        // height stays and the width shrinks to 3.1.
        const float tanHalf = std::tan(25.0f * Engine::Math::Deg2Rad);
        const float aspect = screen.x / screen.y;
        const Vector3 eye = object.GetTransform().Position();
        struct Case {
            Vector3 World;
            Vector3 Screen;
        };
        const float d = 12;
        const Case cases[] = {
            {eye + Forward() * d, {screen.x / 2, screen.y / 2, d}},
            {eye + Forward() * d + Up() * (d * tanHalf), {screen.x / 2, 0, d}},
            {eye + Forward() * d - Up() * (d * tanHalf), {screen.x / 2, screen.y, d}},
            {eye + Forward() * d + Right() * (d * tanHalf * aspect), {screen.x, screen.y / 2, d}},
            {eye + Forward() * 2.0f - Right() * (2.0f * tanHalf * aspect) + Up() * (2.0f * tanHalf),
             {0, 0, 2}},
        };
        for (const Case& c : cases) ExpectNear(camera.WorldToScreenPoint(c.World), c.Screen, 1e-2f);
        // A point off to the side keeps its distance along the forward axis, not the straight line.
        EXPECT_NEAR(camera.WorldToScreenPoint(eye + Forward() * 5.0f + Right() * 30.0f).z, 5.0f, 1e-4f);
    }
}

TEST_F(CameraTest, PointsBehindTheCameraOrInItsPlaneHaveNoPositiveDepth) {
    Engine::Input::SetScreenSize({800, 600});
    const Vector3 eye = object.GetTransform().Position();
    EXPECT_NEAR(camera.WorldToScreenPoint(eye - Forward() * 5.0f).z, -5.0f, 1e-4f);
    EXPECT_LT(camera.WorldToScreenPoint(eye - Forward() * 0.5f + Right() * 3.0f).z, 0.0f);
    // At zero depth the perspective division has no finite result, yet x and y must stay finite.
    // Depth is compared with 1e-5 because rounding in the turned pose can leave it slightly above
    // zero.
    const Vector3 inPlane = camera.WorldToScreenPoint(eye + Right() * 2.0f);
    EXPECT_LE(inPlane.z, 1e-5f);
    EXPECT_TRUE(std::isfinite(inPlane.x) && std::isfinite(inPlane.y));
}

TEST_F(CameraTest, ScreenPointToRayStartsOnTheNearPlaneAndProjectsBackToItsPixel) {
    camera.NearClipPlane = 0.5f;
    for (const Vector2 screen : {Vector2(1280, 720), Vector2(600, 1000)}) {
        Engine::Input::SetScreenSize(screen);
        // The pixel (123, 456) lies inside both screens; the rest are corners and the middle,
        // where a flipped or shifted axis would show.
        for (const Vector2 pixel : {Vector2(0, 0), screen * 0.5f, screen, Vector2(123, 456), Vector2(screen.x, 0)}) {
            SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y << " at " << pixel.x << "," << pixel.y);
            const Engine::Ray ray = camera.ScreenPointToRay(pixel);
            EXPECT_NEAR(glm::length(ray.Direction), 1.0f, 1e-5f);
            // The depth is 0.5 at the corners too: the origin lies on the near plane, not on a
            // sphere of that radius around the eye.
            ExpectNear(camera.WorldToScreenPoint(ray.Origin), {pixel.x, pixel.y, 0.5f}, 1e-2f);
            for (float distance : {3.0f, 40.0f}) {
                const Vector3 projected = camera.WorldToScreenPoint(ray.GetPoint(distance));
                EXPECT_NEAR(projected.x, pixel.x, 2e-2f);
                EXPECT_NEAR(projected.y, pixel.y, 2e-2f);
                EXPECT_GT(projected.z, 0.5f);
            }
        }
    }
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstEnabledOne) {
    Engine::GameObject& other = Engine::GameObject::Create("Other");
    Camera& second = other.AddComponent<Camera>();
    // Neither camera is tagged yet, whatever the object's name says, so the first one made wins.
    EXPECT_EQ(Camera::Main(), &camera);
    other.SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &second);
    second.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &camera);
    // An inactive object rules out its camera although the component itself is enabled. With the
    // second one disabled as well, none is left and Main gives null.
    object.SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    second.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &second);
}

TEST(CameraView, TheDefaultViewLooksAtTheOriginFromAboveAtAnAngle) {
    const Engine::CameraView view = Engine::CameraView::Default({1000, 500});
    // The origin lies on the forward axis, so it lands in the middle and its depth equals the
    // camera's whole distance from it.
    ExpectNear(view.WorldToScreenPoint({0, 0, 0}), {500, 250, glm::length(view.Position)}, 1e-2f);
    EXPECT_GT(view.Position.y, 0.0f);
    const Vector3 forward = view.Rotation * Engine::Math::Forward;
    // The y of a unit vector is the sine of its pitch: the bounds allow roughly 17 to 72 degrees
    // downwards.
    EXPECT_LT(forward.y, -0.3f);  // looking down
    EXPECT_GT(forward.y, -0.95f);  // but not straight down
}

// Interface widgets anchored with WorldToScreenPoint must sit where the renderer
// draws the point: its matrices and the projection agree, left-right included.
TEST_F(CameraTest, TheDrawingMatricesPutPointsWhereWorldToScreenPointSays) {
    Engine::Input::SetScreenSize({900, 1600});
    const Engine::CameraView view = camera.View();
    const glm::mat4 viewProjection = view.ProjectionMatrix() * view.ViewMatrix();
    const Vector3 eye = object.GetTransform().Position();
    for (const Vector3 world : {eye + Forward() * 10.0f, eye + Forward() * 6.0f + Right() * 1.5f - Up() * 2.0f,
                                Vector3(0, 0, 0), Vector3(4, 0, 5)}) {
        const Engine::Vector4 clip = viewProjection * Engine::Vector4(world, 1.0f);
        // Dividing by w means something only for points in front of the camera, so the test stops
        // here otherwise.
        ASSERT_GT(clip.w, 0.0f);
        const Vector3 ndc = Vector3(clip) / clip.w;
        const Vector3 expected = camera.WorldToScreenPoint(world);
        EXPECT_NEAR((ndc.x + 1) * 0.5f * 900, expected.x, 1e-2f);
        // Normalised y points up while screen y points down, hence the flip: 1 becomes pixel 0 and
        // -1 becomes 1600.
        EXPECT_NEAR((1 - ndc.y) * 0.5f * 1600, expected.y, 1e-2f);
        EXPECT_NEAR(clip.w, expected.z, 1e-3f);  // OpenGL's w is the distance along the forward axis
    }
}

}  // namespace
