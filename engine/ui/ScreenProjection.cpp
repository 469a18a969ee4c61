// World-to-screen projection of points (see ScreenProjection.h).
#include "engine/ui/ScreenProjection.h"

#include <cmath>

namespace Engine {

Vector3 WorldToScreenPoint(const glm::mat4& view, const glm::mat4& projection, const Vector3& world, Vector2 screenSize) {
    const glm::vec4 eye = view * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projection * eye;
    // A point in the camera's plane has no projection; keep it finite and far off.
    const float w = std::abs(clip.w) > 1e-6f ? clip.w : (clip.w < 0 ? -1e-6f : 1e-6f);
    const float x = (clip.x / w * 0.5f + 0.5f) * screenSize.x;
    const float y = (0.5f - clip.y / w * 0.5f) * screenSize.y;
    return {x, y, -eye.z};
}

}  // namespace Engine
