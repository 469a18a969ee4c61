// Procedural low-poly meshes built in code: box, sphere, capsule, cylinder, cone
// and plane, flat shaded (one normal per face, the faceted toy look) or soft
// shaded (normals averaged over the surface). Meshes are plain CPU data; the
// renderer uploads them, the static batcher merges them.
//
// Every primitive is centred on its object's origin (the plane lies in y = 0) and
// sized by `Size` in world units before the object's scale:
//   Box       full extents x, y, z
//   Sphere    diameters along x, y, z (an ellipsoid when they differ)
//   Capsule   along y: total height Size.y, radius max(Size.x, Size.z) / 2,
//             squeezed in x or z when those differ
//   Cylinder  along y: height Size.y, diameters Size.x and Size.z
//   Cone      along y: base (diameters Size.x, Size.z) at the bottom, apex at the top
//   Plane     Size.x by Size.z, facing +y (Size.y is unused)
// Triangles wind counter-clockwise seen from outside (right-hand rule about the
// outward normal).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/FieldTraits.h"
#include "engine/math/Math.h"

namespace Engine {

enum class PrimitiveType : std::uint8_t { Box, Sphere, Capsule, Cylinder, Cone, Plane };

/// One corner of a triangle. `Height` is the corner's height in its own mesh from
/// 0 at the bottom to 1 at the top (the fill cut of materials reads it; merging
/// keeps it per object). `Color` multiplies the material colour (RGBA, 8 bits each,
/// red in the lowest byte); white for meshes, the particle colour for particles.
struct Vertex {
    Vector3 Position{0};
    Vector3 Normal{0, 1, 0};
    float Height = 0;
    std::uint32_t Color = 0xffffffffu;
};

struct MeshData {
    std::vector<Vertex> Vertices;
    std::vector<std::uint32_t> Indices;  // three per triangle
    Vector3 BoundsMin{0};
    Vector3 BoundsMax{0};

    std::size_t TriangleCount() const { return Indices.size() / 3; }
};

/// What a mesh is made of; equal shapes make equal meshes (the renderer caches them).
struct MeshShape {
    PrimitiveType Type = PrimitiveType::Box;
    Vector3 Size{1};
    /// Sides around a round primitive (3..64); 0 takes the primitive's default.
    int Segments = 0;
    /// Soft shading instead of flat facets.
    bool Smooth = false;
    bool operator==(const MeshShape&) const = default;
};

/// Builds the mesh of `shape`. Sizes below 0.001 are raised to it; segment counts are clamped.
MeshData BuildMesh(const MeshShape& shape);

/// Packs a colour into a vertex colour.
std::uint32_t PackColor(const Color& color);

}  // namespace Engine

ENGINE_ENUM_NAMES(Engine::PrimitiveType, "Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane");
