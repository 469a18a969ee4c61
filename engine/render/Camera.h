// Camera: a perspective view from its object (looking along the object's +z),
// with what it shows beyond the objects: a sky gradient from ClearColor at the
// horizon to SkyColor overhead, and distance fog towards ClearColor.
//
// Camera::Main() is the camera the renderer draws with and the one the virtual
// follow camera moves: the first enabled camera tagged "MainCamera", else the
// first enabled camera (in the order they were enabled), else none.
// The projections use the screen size of Input::ScreenSize(), so they work headless.
#pragma once

#include <span>

#include "engine/core/Component.h"
#include "engine/render/CameraView.h"

namespace Engine {

class Camera : public Component {
public:
    /// Vertical field of view in degrees.
    float FieldOfView = 60.0f;
    /// Distances of the clip planes in world units (near > 0, far > near).
    float NearClipPlane = 0.3f;
    float FarClipPlane = 500.0f;
    /// The sky at the horizon, the fog's colour and the clear colour.
    Engine::Color ClearColor{0.72f, 0.86f, 0.97f, 1};
    /// The sky straight overhead (equal to ClearColor: a plain background).
    Engine::Color SkyColor{0.36f, 0.62f, 0.92f, 1};
    /// Fog from FogStart to full at FogEnd, world units from the camera; none when FogEnd <= FogStart.
    float FogStart = 60.0f;
    float FogEnd = 220.0f;

    template <class B>
    static void Describe(B& type) {
        type.Field("FieldOfView", &Camera::FieldOfView).Range(1, 179)
            .Field("NearClipPlane", &Camera::NearClipPlane).Range(0.001, 100000)
            .Field("FarClipPlane", &Camera::FarClipPlane).Range(0.01, 1000000)
            .Field("ClearColor", &Camera::ClearColor)
            .Field("SkyColor", &Camera::SkyColor)
            .Field("FogStart", &Camera::FogStart)
            .Field("FogEnd", &Camera::FogEnd);
    }

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The main camera (see above), or null.
    static Camera* Main();
    /// Enabled cameras in the order they were enabled.
    static std::span<Camera* const> EnabledCameras();

    /// This camera's view now, for a screen of Input::ScreenSize().
    CameraView View() const;
    /// x, y in pixels from the top left of the screen; z the distance in front of the
    /// camera along its forward axis (negative: behind the camera, not on screen).
    Vector3 WorldToScreenPoint(const Vector3& world) const { return View().WorldToScreenPoint(world); }
    /// The ray from the near plane through the screen pixel `screen`.
    Ray ScreenPointToRay(Vector2 screen) const { return View().ScreenPointToRay(screen); }
};

}  // namespace Engine
