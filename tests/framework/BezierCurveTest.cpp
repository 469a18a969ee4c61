// BezierCurve: de Casteljau's point against the Bernstein form of the same curve,
// and the eleven-point sampling with its single-precision step.
#include "framework/BezierCurve.h"

#include <gtest/gtest.h>

namespace {

using Engine::Vector3;
using Velkor::Helpers::BezierCurve;

class BezierCurveTest : public ::testing::Test {
protected:
    const Vector3 A{0, 0, 0}, B{1, 4, 0}, C{5, 4, -2}, D{6, 0, 3};

    // The same cubic written as Bernstein polynomials.
    Vector3 Bernstein(float t) const {
        const float u = 1 - t;
        return u * u * u * A + 3 * u * u * t * B + 3 * u * t * t * C + t * t * t * D;
    }
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(BezierCurveTest, PointMatchesTheBernsteinFormFromEndToEnd) {
    EXPECT_EQ(BezierCurve::DeCasteljausAlgorithm(A, B, C, D, 0), A);
    EXPECT_EQ(BezierCurve::DeCasteljausAlgorithm(A, B, C, D, 1), D);
    for (float t : {0.1f, 0.25f, 0.5f, 0.8f, -0.5f, 1.5f})
        ExpectNear(BezierCurve::DeCasteljausAlgorithm(A, B, C, D, t), Bernstein(t), 1e-4f);
}

TEST_F(BezierCurveTest, SamplingReplacesTheListWithTenStepsAndTheEndPoint) {
    std::vector<Vector3> sections(25, Vector3(99));
    BezierCurve::GetBezierCurve(A, B, C, D, sections);
    ASSERT_EQ(sections.size(), 11u);
    for (int i = 0; i < 10; ++i) ExpectNear(sections[static_cast<std::size_t>(i)], Bernstein(i / 10.0f), 1e-4f);
    EXPECT_EQ(sections[10], D);
    // The last step is the point at t = 0.9, not a second copy of the end point.
    EXPECT_GT(glm::length(sections[9] - D), 0.1f);
}

}  // namespace
