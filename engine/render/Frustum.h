// The six planes of a view-projection matrix, for leaving out what a view cannot
// see. Internal to the renderer.
#pragma once

#include <glm/mat4x4.hpp>

#include "engine/math/Math.h"

namespace Engine {

class Frustum {
public:
    explicit Frustum(const glm::mat4& viewProjection);
    /// False only when the sphere lies wholly outside one of the planes.
    bool Intersects(const Vector3& centre, float radius) const;

private:
    Vector4 _planes[6];
};

}  // namespace Engine
