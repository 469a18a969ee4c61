// CameraView: a perspective view as plain values (pose, field of view, clip
// planes, screen size), with the projections between the world and the screen.
// Camera builds one from its object; the renderer uses one for its default view
// when a scene has no camera.
//
// Conventions: the camera looks along its +z, +x is to the right of the screen and
// +y up. Screen points are in pixels from the top left (as Input's pointers), and a
// projected point's z is its distance in world units in front of the camera along
// the camera's forward axis: negative behind the camera.
#pragma once

#include <glm/mat4x4.hpp>

#include "engine/math/Math.h"

namespace Engine {

struct Ray {
    Vector3 Origin{0};
    /// Unit length.
    Vector3 Direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

struct CameraView {
    Vector3 Position{0};
    Quaternion Rotation = Math::Identity();
    /// Vertical field of view in degrees (clamped to [1, 179]).
    float FieldOfView = 60.0f;
    float NearClipPlane = 0.3f;
    float FarClipPlane = 500.0f;
    /// The screen in pixels; a zero or negative size is taken as 1280 x 720.
    Vector2 ScreenSize{1280, 720};

    /// The view the renderer falls back on: above the origin at an angle, looking at it.
    static CameraView Default(Vector2 screenSize);

    /// x, y: pixels from the screen's top left; z: distance along the forward axis
    /// (< 0 behind the camera, where x and y mean nothing).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// The ray from the near plane through the pixel `screen` (pixels from the top left).
    Ray ScreenPointToRay(Vector2 screen) const;

    float Aspect() const;
    /// World to eye space of OpenGL (looking down -z).
    glm::mat4 ViewMatrix() const;
    /// Eye space to clip space for this view's aspect.
    glm::mat4 ProjectionMatrix() const;
};

}  // namespace Engine
