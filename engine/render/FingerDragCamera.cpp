// Finger-drag camera movement.
#include "engine/render/FingerDragCamera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

namespace Engine {

// Turns a drag of one or more pointers into a sideways camera move. LateUpdate averages the
// counted pointers at their previous and current positions, casts both averages from the same
// camera pose onto the plane, and shifts the camera by the difference. Nothing is stored between
// frames, because each pointer's Delta gives its previous position. If either cast finds no
// ground, the camera stays put for that frame.
std::optional<Vector3> FingerDragCamera::ScreenToGround(Vector2 screenPoint) const {
    const Vector2 screen = Input::ScreenSize();
    if (screen.x <= 0 || screen.y <= 0) return std::nullopt;
    const Transform& transform = GetTransform();
    const float tangent = std::tan(FieldOfView * 0.5f * Math::Deg2Rad);
    const float aspect = screen.x / screen.y;
    const float x = (screenPoint.x / screen.x * 2 - 1) * tangent * aspect;
    const float y = (1 - screenPoint.y / screen.y * 2) * tangent;
    const Vector3 direction = transform.Forward() + transform.Right() * x + transform.Up() * y;
    const Vector3 origin = transform.Position();
    if (std::abs(direction.y) < 1e-6f) return std::nullopt;
    const float distance = (GroundHeight - origin.y) / direction.y;
    if (distance <= 0) return std::nullopt;
    return origin + direction * distance;
}

bool FingerDragCamera::FingerCentres(Vector2& last, Vector2& now) const {
    Vector2 sumLast{0}, sumNow{0};
    int count = 0;
    for (const Input::Pointer& pointer : Input::Pointers()) {
        if (pointer.OverUI && IgnoreStartedOverGui) continue;
        sumNow += pointer.Position;
        // Both sums run over the same pointers, so a finger landing or lifting does not make the
        // centre jump.
        sumLast += pointer.Position - pointer.Delta;
        ++count;
    }
    if (count == 0) return false;
    last = sumLast / static_cast<float>(count);
    now = sumNow / static_cast<float>(count);
    return last != now;
}

void FingerDragCamera::LateUpdate() {
    Vector2 last, now;
    if (!FingerCentres(last, now)) return;
    const std::optional<Vector3> from = ScreenToGround(last);
    const std::optional<Vector3> to = ScreenToGround(now);
    if (!from || !to) return;
    Transform& transform = GetTransform();
    // Start minus end: a ground point going from x = 2 to x = 5 moves the camera by -3 at
    // Sensitivity 1.
    transform.SetPosition(transform.Position() + (*from - *to) * Sensitivity);
}

}  // namespace Engine
