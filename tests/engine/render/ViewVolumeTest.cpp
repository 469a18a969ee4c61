// The two view volumes the renderer leaves things out by: the camera's frustum
// (objects outside it are not drawn) and the sun's shadow box fitted around the
// camera's view (everything in view within the shadow distance must be inside it,
// or shadows go missing at the screen's edges).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/CameraView.h"
#include "engine/render/Frustum.h"
#include "engine/render/ShadowMap.h"

namespace {

using Engine::CameraView;
using Engine::Vector3;

// The camera is both pitched and turned, so none of the volume's sides lines up with a world axis
// and a mix-up of axes cannot cancel out.
CameraView TiltedView(Engine::Vector2 screen) {
    CameraView view;
    view.Position = {4, 14, -13};
    view.Rotation = Engine::Math::Euler(47, 20, 0);
    view.FieldOfView = 42;
    view.NearClipPlane = 0.3f;
    view.FarClipPlane = 200;
    view.ScreenSize = screen;
    return view;
}

TEST(ViewVolume, TheFrustumKeepsWhatTheCameraSeesAndDropsWhatLiesBeyondAnyEdge) {
    const CameraView view = TiltedView({1280, 720});
    // The view matrix is applied first and the projection second, so the frustum can be asked
    // about spheres in world space.
    const Engine::Frustum frustum(view.ProjectionMatrix() * view.ViewMatrix());
    const Vector3 forward = view.Rotation * Engine::Math::Forward;
    const Vector3 right = view.Rotation * Engine::Math::Right;
    const Vector3 up = view.Rotation * Engine::Math::Up;
    struct Case {
        const char* Where;
        Vector3 Centre;
        float Radius;
        bool Seen;
    };
    const float d = 20;
    // Half the field of view is 21 degrees, which at distance 20 gives a half height of about 7.7
    // and a half width of about 13.7. The side planes are slanted: a centre 2 units past the right
    // edge is only about 1.65 from the plane, still more than the radius of 1.
    const float halfHeight = d * std::tan(21.0f * Engine::Math::Deg2Rad), halfWidth = halfHeight * 1280.0f / 720.0f;
    const Case cases[] = {
        {"ahead", view.Position + forward * d, 1, true},
        {"behind", view.Position - forward * 5.0f, 1, false},
        {"behind but big enough to reach in", view.Position - forward * 2.0f, 3, true},
        {"past the right edge", view.Position + forward * d + right * (halfWidth + 2), 1, false},
        {"straddling the right edge", view.Position + forward * d + right * (halfWidth + 0.5f), 1, true},
        {"past the left edge", view.Position + forward * d - right * (halfWidth + 2), 1, false},
        {"above the top", view.Position + forward * d + up * (halfHeight + 2), 1, false},
        {"below the bottom", view.Position + forward * d - up * (halfHeight + 2), 1, false},
        {"beyond the far plane", view.Position + forward * 205.0f, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(frustum.Intersects(c.Centre, c.Radius), c.Seen) << c.Where;
}

TEST(ViewVolume, TheShadowBoxHoldsTheViewUpToTheShadowDistanceAndCastersTowardsTheSun) {
    for (const Engine::Vector2 screen : {Engine::Vector2(1280, 720), Engine::Vector2(720, 1280)}) {
        // The second sun shines straight down, parallel to the world's up axis, where a view built
        // around that axis would have no sideways direction.
        for (const Vector3 sun : {Engine::Math::Euler(50, -35, 0) * Engine::Math::Forward, Vector3(0, -1, 0)}) {
            SCOPED_TRACE(::testing::Message() << screen.x << " wide, sun " << sun.x << "," << sun.y << "," << sun.z);
            const CameraView view = TiltedView(screen);
            const int size = 2048;
            // Filled in by FitViewProjection; starting from zero, the first check below fails if
            // it is not written.
            float texel = 0;
            const glm::mat4 box = Engine::ShadowMap::FitViewProjection(view, sun, 40, size, texel);
            EXPECT_GT(texel, 0.0f);
            EXPECT_LT(texel, 0.05f);
            // Clip space is 2 wide from -1 to 1, so one of 2048 texels takes up 2 / 2048. Depth
            // gets no such allowance below.
            const float slack = 2.0f / size;  // the box moves in whole texels
            for (Engine::Vector2 pixel : {Engine::Vector2(0, 0), screen, Engine::Vector2(0, screen.y), screen * 0.5f}) {
                const Engine::Ray ray = view.ScreenPointToRay(pixel);
                const float alongForward = glm::dot(ray.Direction, view.Rotation * Engine::Math::Forward);
                for (float depth : {0.3f, 10.0f, 40.0f}) {
                    // Depth is measured along the camera's forward axis, but the ray leaves at an
                    // angle, so the remaining depth is divided by the cosine. The ray is taken to
                    // start on the near plane, hence the 0.3 taken off: depth 10 is 9.7 along the
                    // central ray and about 12.3 along a corner ray of the wide screen.
                    const Vector3 point = ray.Origin + ray.Direction * ((depth - 0.3f) / alongForward);
                    // The sun vector points the way the light travels, so subtracting it leads
                    // back towards the sun.
                    for (const Vector3 probe : {point, point - sun * 40.0f}) {  // a caster up towards the sun
                        const Engine::Vector4 clip = box * Engine::Vector4(probe, 1.0f);
                        EXPECT_LE(std::abs(clip.x / clip.w), 1.0f + slack);
                        EXPECT_LE(std::abs(clip.y / clip.w), 1.0f + slack);
                        EXPECT_LE(std::abs(clip.z / clip.w), 1.0f);
                    }
                }
            }
        }
    }
}

}  // namespace
