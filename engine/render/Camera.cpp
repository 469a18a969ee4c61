// Cameras, the list of enabled ones and the choice of the main camera.
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

namespace Engine {
namespace {
// Holds plain pointers it does not own; being a function's static, it exists before the first
// camera registers.
std::vector<Camera*>& EnabledList() {
    static std::vector<Camera*> list;
    return list;
}
}  // namespace

// Also covers a camera destroyed while still enabled, whose pointer would otherwise dangle in the
// list.
Camera::~Camera() { std::erase(EnabledList(), this); }

void Camera::OnEnable() {
    // Enabling twice keeps the first place, which Main's fallback depends on.
    if (std::find(EnabledList().begin(), EnabledList().end(), this) == EnabledList().end()) EnabledList().push_back(this);
}

void Camera::OnDisable() { std::erase(EnabledList(), this); }

// A view into the live list: enabling or disabling a camera may invalidate it.
std::span<Camera* const> Camera::EnabledCameras() { return EnabledList(); }

Camera* Camera::Main() {
    for (Camera* camera : EnabledList())
        if (camera->GetGameObject().CompareTag("MainCamera")) return camera;
    return EnabledList().empty() ? nullptr : EnabledList().front();
}

CameraView Camera::View() const {
    CameraView view;
    view.Position = GetTransform().Position();
    view.Rotation = GetTransform().Rotation();
    view.FieldOfView = FieldOfView;
    view.NearClipPlane = NearClipPlane;
    view.FarClipPlane = FarClipPlane;
    view.ScreenSize = Input::ScreenSize();
    return view;
}

}  // namespace Engine
