// FingerDragCamera: moves its camera so that the ground follows a finger drag. Each
// frame (after the updates) the free fingers' centre is cast on the ground plane at
// its last and at its current screen point, and the camera moves by the difference
// (times Sensitivity), so the spot under the finger stays under it. Fingers held by
// a widget are not free; with IgnoreStartedOverGui set, neither are fingers that
// went down over the interface. The screen-to-ground cast uses the camera's pose,
// FieldOfView (vertical, degrees) and the input layer's screen size.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class FingerDragCamera : public Component {
public:
    bool IgnoreStartedOverGui = false;
    float Sensitivity = 1;
    float FieldOfView = 60;
    /// Height of the ground plane the drag is measured on.
    float GroundHeight = 0;

    void LateUpdate() override;

    /// The point of the ground plane seen at a screen point, if the ray meets it.
    std::optional<Vector3> ScreenToGround(Vector2 screenPoint) const;

    template <class B>
    static void Describe(B& type) {
        type.Field("IgnoreStartedOverGui", &FingerDragCamera::IgnoreStartedOverGui)
            .Field("Sensitivity", &FingerDragCamera::Sensitivity)
            .Field("FieldOfView", &FingerDragCamera::FieldOfView)
            .Field("GroundHeight", &FingerDragCamera::GroundHeight);
    }

private:
    /// The centre of the counted fingers now and a frame ago; false when none moved.
    bool FingerCentres(Vector2& last, Vector2& now) const;
};

}  // namespace Engine
