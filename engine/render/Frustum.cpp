// Frustum planes taken from the rows of a view-projection matrix.
#include "engine/render/Frustum.h"

namespace Engine {

// Keeps six inward-facing planes, each the matrix's fourth row plus or minus another row, and
// rejects a sphere lying wholly behind one of them.
Frustum::Frustum(const glm::mat4& m) {
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vector4 x = row(0), y = row(1), z = row(2), w = row(3);
    const Vector4 planes[6] = {w + x, w - x, w + y, w - y, w + z, w - z};
    for (int i = 0; i < 6; ++i) {
        const float length = glm::length(Vector3(planes[i]));
        // Unit normals turn the dot product in Intersects into a distance comparable with a
        // radius.
        _planes[i] = length > 0 ? planes[i] / length : planes[i];
    }
}

bool Frustum::Intersects(const Vector3& centre, float radius) const {
    for (const Vector4& plane : _planes)
        if (glm::dot(Vector3(plane), centre) + plane.w < -radius) return false;
    return true;
}

}  // namespace Engine
