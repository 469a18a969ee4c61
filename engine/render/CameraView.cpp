// Projections of a perspective view between world points and screen pixels.
#include "engine/render/CameraView.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Engine {
namespace {
Vector2 ValidScreen(Vector2 size) { return size.x > 0 && size.y > 0 ? size : Vector2(1280, 720); }
float HalfHeightAtUnitDistance(float fieldOfView) {
    return std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * Math::Deg2Rad);
}
}  // namespace

CameraView CameraView::Default(Vector2 screenSize) {
    CameraView view;
    view.Position = {0, 14, -14};
    view.Rotation = Math::LookRotation(-view.Position);
    view.FieldOfView = 50;
    view.ScreenSize = screenSize;
    return view;
}

float CameraView::Aspect() const {
    const Vector2 screen = ValidScreen(ScreenSize);
    return screen.x / screen.y;
}

Vector3 CameraView::WorldToScreenPoint(const Vector3& world) const {
    const Vector2 screen = ValidScreen(ScreenSize);
    const Vector3 local = glm::inverse(Rotation) * (world - Position);
    // A point in the camera's plane has no screen position; nudge it off the plane
    // so that the result stays finite (and is marked as not in front by z <= 0).
    const float depth = std::abs(local.z) < 1e-6f ? (local.z < 0 ? -1e-6f : 1e-6f) : local.z;
    const float halfHeight = HalfHeightAtUnitDistance(FieldOfView);
    const float x = local.x / (depth * halfHeight * Aspect());
    const float y = local.y / (depth * halfHeight);
    return {(x + 1.0f) * 0.5f * screen.x, (1.0f - y) * 0.5f * screen.y, local.z};
}

Ray CameraView::ScreenPointToRay(Vector2 point) const {
    const Vector2 screen = ValidScreen(ScreenSize);
    const float halfHeight = HalfHeightAtUnitDistance(FieldOfView);
    const float x = (point.x / screen.x * 2.0f - 1.0f) * halfHeight * Aspect();
    const float y = (1.0f - point.y / screen.y * 2.0f) * halfHeight;
    const Vector3 direction = Math::Normalized(Rotation * Vector3(x, y, 1.0f));
    // The near plane lies NearClipPlane along the forward axis, not along the ray.
    const float alongForward = glm::dot(direction, Rotation * Math::Forward);
    return {Position + direction * (NearClipPlane / alongForward), direction};
}

glm::mat4 CameraView::ViewMatrix() const {
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), Position) * glm::mat4_cast(Rotation);
    // Our cameras look along +z; OpenGL's eye looks along -z.
    return glm::scale(glm::mat4(1.0f), Vector3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 CameraView::ProjectionMatrix() const {
    const float nearPlane = std::max(NearClipPlane, 1e-3f);
    const float farPlane = std::max(FarClipPlane, nearPlane * 1.01f);
    return glm::perspective(std::clamp(FieldOfView, 1.0f, 179.0f) * Math::Deg2Rad, Aspect(), nearPlane, farPlane);
}

}  // namespace Engine
