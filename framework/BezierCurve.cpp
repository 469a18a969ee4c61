// Cubic Bézier sampling by de Casteljau's repeated interpolation.
#include "framework/BezierCurve.h"

namespace Velkor::Helpers {

BezierCurve::Vector3 BezierCurve::DeCasteljausAlgorithm(Vector3 A, Vector3 B, Vector3 C, Vector3 D, float t) {
    const float u = 1.0f - t;
    const Vector3 ab = u * A + t * B;
    const Vector3 bc = u * B + t * C;
    const Vector3 cd = u * C + t * D;
    const Vector3 abc = u * ab + t * bc;
    const Vector3 bcd = u * bc + t * cd;
    return u * abc + t * bcd;
}

void BezierCurve::GetBezierCurve(Vector3 A, Vector3 B, Vector3 C, Vector3 D, std::vector<Vector3>& allRopeSections) {
    allRopeSections.clear();
    // The step is summed in single precision on purpose: ten steps of 0.1f make
    // 1.0000001, so the loop stops after t = 0.9 and the exact end point is added below.
    float t = 0;
    do {
        allRopeSections.push_back(DeCasteljausAlgorithm(A, B, C, D, t));
        t += 0.1f;
    } while (t <= 1.0f);
    allRopeSections.push_back(D);
}

}  // namespace Velkor::Helpers
