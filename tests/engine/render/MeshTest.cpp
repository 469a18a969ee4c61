// The procedural primitives: closed surfaces wound outwards, the sizes asked for,
// heights from 0 to 1 for the fill cut, and flat against soft shading.
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace {

using Engine::MeshData;
using Engine::MeshShape;
using Engine::PrimitiveType;
using Engine::Vector3;

// These tests build meshes from a table of shapes and check the geometry itself, without drawing
// anything. Two of them walk the whole table, one for edges and winding and one for bounds and
// heights, and both measure the built triangles against values worked out here from the requested
// size. The other two use shapes of their own, to compare flat with soft shading and to try sizes
// and segment counts that make no sense. The helpers above the tests supply the expected extent,
// the face normals and the position keys used to match edges.
struct Case {
    const char* Name;
    MeshShape Shape;
    bool Closed;
};

// A shape is its type, its full size along each axis, its number of segments and whether it is
// softly shaded. The plane is the one open surface, so it is left out of the edge matching.
const Case kCases[] = {
    {"box", {PrimitiveType::Box, {2, 1, 0.5f}, 0, false}, true},
    {"flat sphere", {PrimitiveType::Sphere, {1, 1, 1}, 10, false}, true},
    {"soft ellipsoid", {PrimitiveType::Sphere, {2, 0.8f, 1.2f}, 12, true}, true},
    {"capsule", {PrimitiveType::Capsule, {0.6f, 2, 0.6f}, 10, true}, true},
    {"squeezed capsule", {PrimitiveType::Capsule, {0.8f, 1.8f, 0.5f}, 8, false}, true},
    {"capsule shorter than wide", {PrimitiveType::Capsule, {1, 0.4f, 1}, 8, false}, true},
    {"cylinder", {PrimitiveType::Cylinder, {0.4f, 1.5f, 0.4f}, 7, false}, true},
    {"soft cylinder", {PrimitiveType::Cylinder, {1, 3, 2}, 16, true}, true},
    {"cone", {PrimitiveType::Cone, {1.8f, 1.6f, 1.8f}, 8, false}, true},
    {"soft cone", {PrimitiveType::Cone, {1, 2, 1}, 5, true}, true},
    {"plane", {PrimitiveType::Plane, {10, 1, 4}, 3, false}, false},
};

// The extent of the shape along each axis (a capsule shorter than wide is a sphere).
Vector3 ExpectedHalfExtent(const MeshShape& shape) {
    Vector3 half = shape.Size * 0.5f;
    // A plane has no thickness, so the 1 given as its height in the table is ignored.
    if (shape.Type == PrimitiveType::Plane) half.y = 0;
    // For the capsule of size 1, 0.4, 1 the halves are 0.5, 0.2, 0.5, and the height is raised to
    // 0.5.
    if (shape.Type == PrimitiveType::Capsule) half.y = std::max(half.y, std::max(half.x, half.z));
    return half;
}

Vector3 FaceNormal(const MeshData& mesh, std::size_t triangle) {
    const Vector3 a = mesh.Vertices[mesh.Indices[triangle * 3]].Position;
    const Vector3 b = mesh.Vertices[mesh.Indices[triangle * 3 + 1]].Position;
    const Vector3 c = mesh.Vertices[mesh.Indices[triangle * 3 + 2]].Position;
    // The result is left unnormalised: its length is twice the triangle's area, so a zero length
    // reveals a triangle that has collapsed. Its direction follows the winding, and swapping two
    // corners would turn it round.
    return glm::cross(b - a, c - a);
}

// Positions on a fine grid, so that seam and pole copies of a corner count as one.
std::tuple<long, long, long> Key(const Vector3& p) {
    // One grid step is 0.0001, so 0.5 and 0.50001 both become 5000. Comparing raw floats would
    // leave gaps at seams, where the same corner is computed twice.
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

TEST(ProceduralMesh, PrimitivesAreClosedAndWoundOutwards) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        const MeshData mesh = Engine::BuildMesh(c.Shape);
        ASSERT_GT(mesh.TriangleCount(), 0u);
        ASSERT_EQ(mesh.Indices.size() % 3, 0u);
        // The closed shapes are all convex, so a triangle faces outwards when its normal agrees
        // with the direction from this centre to its middle.
        const Vector3 centre = (mesh.BoundsMin + mesh.BoundsMax) * 0.5f;
        // Each directed edge once, and its reverse once: no holes, no flipped triangles.
        std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
        for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
            const Vector3 normal = FaceNormal(mesh, t);
            ASSERT_GT(glm::length(normal), 0.0f) << "triangle " << t << " has no area";
            const Vector3 a = mesh.Vertices[mesh.Indices[t * 3]].Position;
            const Vector3 b = mesh.Vertices[mesh.Indices[t * 3 + 1]].Position;
            const Vector3 d = mesh.Vertices[mesh.Indices[t * 3 + 2]].Position;
            if (c.Closed)
                EXPECT_GT(glm::dot(normal, (a + b + d) / 3.0f - centre), 0.0f) << "triangle " << t << " faces inwards";
            else
                EXPECT_GT(normal.y, 0.0f) << "the plane faces down at triangle " << t;
            // Edges are stored with their direction. Two neighbours that wind the same way walk
            // their common edge in opposite directions, so a triangle that adds A to B needs
            // another that adds B to A.
            ++edges[{Key(a), Key(b)}];
            ++edges[{Key(b), Key(d)}];
            ++edges[{Key(d), Key(a)}];
        }
        // The edges along the border of the plane belong to one triangle only and have no reverse.
        if (!c.Closed) continue;
        for (const auto& [edge, count] : edges) {
            EXPECT_EQ(count, 1) << "an edge is walked the same way twice";
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "an edge has no triangle on its other side";
        }
    }
}

TEST(ProceduralMesh, BoundsMatchTheSizeAndHeightsRunFromBottomToTop) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        const MeshData mesh = Engine::BuildMesh(c.Shape);
        const Vector3 half = ExpectedHalfExtent(c.Shape);
        // Round shapes are polygons inside their circle: a corner sits at +x, and
        // elsewhere they reach at least cos(pi / sides) of the radius.
        const int sides = c.Shape.Segments > 0 ? c.Shape.Segments : 10;
        // The five-sided cone of width 1 shows why: its corner at +x reaches 0.5, but on the other
        // side a flat edge reaches only 0.5 * cos(36°), about 0.405. The small amount taken off
        // leaves room for rounding.
        const float inner = c.Shape.Type == PrimitiveType::Box || c.Shape.Type == PrimitiveType::Plane
                                ? 1.0f
                                : std::cos(Engine::Math::Pi / static_cast<float>(sides)) - 1e-4f;
        EXPECT_NEAR(mesh.BoundsMax.x, half.x, 1e-4f);
        EXPECT_GE(mesh.BoundsMin.x, -half.x - 1e-4f);
        EXPECT_LE(mesh.BoundsMin.x, -half.x * inner);
        EXPECT_NEAR(mesh.BoundsMax.y, half.y, 1e-4f);
        EXPECT_NEAR(mesh.BoundsMin.y, -half.y, 1e-4f);
        EXPECT_LE(mesh.BoundsMax.z, half.z + 1e-4f);
        EXPECT_GE(mesh.BoundsMax.z, half.z * inner);
        // Both start at the opposite end of the range, so that the vertices must pull them to the
        // true lowest and highest values.
        float lowest = 1, highest = 0;
        for (const Engine::Vertex& vertex : mesh.Vertices) {
            EXPECT_NEAR(glm::length(vertex.Normal), 1.0f, 1e-4f);
            lowest = std::min(lowest, vertex.Height);
            highest = std::max(highest, vertex.Height);
            // Height runs linearly from 0 at the bottom to 1 at the top: on the cylinder 1.5 high,
            // y = 0 gives 0.75 / 1.5 = 0.5. The plane has no height to divide by and stays at 0
            // throughout.
            const float expected = half.y > 0 ? (vertex.Position.y + half.y) / (2 * half.y) : 0.0f;
            EXPECT_NEAR(vertex.Height, expected, 1e-4f);
        }
        EXPECT_FLOAT_EQ(lowest, 0.0f);
        EXPECT_FLOAT_EQ(highest, c.Shape.Type == PrimitiveType::Plane ? 0.0f : 1.0f);
    }
}

TEST(ProceduralMesh, FlatShadingGivesEveryCornerItsFaceNormalAndSoftShadingSharesCorners) {
    for (PrimitiveType type : {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder, PrimitiveType::Cone}) {
        SCOPED_TRACE(static_cast<int>(type));
        const MeshData flat = Engine::BuildMesh({type, Vector3(1.5f), 8, false});
        const MeshData soft = Engine::BuildMesh({type, Vector3(1.5f), 8, true});
        // With flat shading no vertex is used twice, since corners that meet at one point need
        // different normals. Soft shading reuses vertices but must keep the same triangles.
        EXPECT_EQ(flat.Vertices.size(), flat.Indices.size());
        EXPECT_LT(soft.Vertices.size(), soft.Indices.size());
        EXPECT_EQ(flat.TriangleCount(), soft.TriangleCount());
        for (std::size_t t = 0; t < flat.TriangleCount(); ++t) {
            // A dot product above 0.9999 allows less than one degree between the stored normal and
            // the face.
            const Vector3 face = glm::normalize(FaceNormal(flat, t));
            for (int corner = 0; corner < 3; ++corner)
                EXPECT_GT(glm::dot(flat.Vertices[flat.Indices[t * 3 + corner]].Normal, face), 0.9999f);
        }
    }
}

TEST(ProceduralMesh, DegenerateSizesAndSegmentCountsStillMakeAFiniteMesh) {
    // The shapes cover zero and negative sizes, and segment counts that are too small, negative or
    // very large.
    const MeshShape shapes[] = {
        {PrimitiveType::Sphere, Vector3(0), 1, true},
        {PrimitiveType::Capsule, Vector3(-1, 0, 2), 1000, false},
        {PrimitiveType::Cone, Vector3(0, 1, 0), -5, false},
        {PrimitiveType::Plane, Vector3(1), 500, false},
    };
    for (const MeshShape& shape : shapes) {
        const MeshData mesh = Engine::BuildMesh(shape);
        EXPECT_GT(mesh.TriangleCount(), 0u);
        for (const Engine::Vertex& vertex : mesh.Vertices) {
            EXPECT_TRUE(std::isfinite(vertex.Position.x) && std::isfinite(vertex.Position.y) && std::isfinite(vertex.Position.z));
            // A normal scaled to length 1 from a zero vector would be NaN, which is the likely
            // result of a collapsed triangle.
            EXPECT_TRUE(std::isfinite(vertex.Normal.x) && std::isfinite(vertex.Normal.y) && std::isfinite(vertex.Normal.z));
        }
    }
}

}  // namespace
