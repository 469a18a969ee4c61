// Sampling of a cubic Bézier curve (ropes and thrown arcs): one point by de
// Casteljau's repeated interpolation, or a fixed run of eleven points.
#pragma once

#include <vector>

#include "engine/math/Math.h"

namespace Velkor::Helpers {

class BezierCurve {
public:
    using Vector3 = Engine::Vector3;

    /// The point at parameter `t` of the curve with control points A, B, C, D
    /// (t = 0 gives A, t = 1 gives D; t is not clamped).
    static Vector3 DeCasteljausAlgorithm(Vector3 A, Vector3 B, Vector3 C, Vector3 D, float t);

    /// Replaces the content of `allRopeSections` with eleven points: the curve at
    /// t = 0, 0.1, ..., 0.9 (single-precision steps) and then D itself.
    static void GetBezierCurve(Vector3 A, Vector3 B, Vector3 C, Vector3 D, std::vector<Vector3>& allRopeSections);
};

}  // namespace Velkor::Helpers
