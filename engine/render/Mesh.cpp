// The primitive builders: each makes a soft-shaded indexed mesh with analytic
// normals; flat shading then gives every triangle corners of its own.
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// BuildMesh raises each size to at least this, so the divisions by half extents in Revolve and the
// sphere case never meet a zero.
constexpr float kMinimumSize = 0.001f;

// One ring of a surface of revolution about y: radius (in units of the xz radius),
// height, and the outward normal in the (radius, height) plane.
struct Row {
    float Radius;
    float Y;
    float NormalRadius;
    float NormalY;
};

class Builder {
public:
    // The height is stored as 0 here and filled in by ComputeBoundsAndHeights. The returned index
    // stays valid until Finish.
    std::uint32_t Add(const Vector3& position, const Vector3& normal) {
        _mesh.Vertices.push_back({position, normal, 0.0f, 0xffffffffu});
        return static_cast<std::uint32_t>(_mesh.Vertices.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        _mesh.Indices.insert(_mesh.Indices.end(), {a, b, c});
    }
    /// Corners in order around the quad (either way round: winding is fixed afterwards).
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    /// Rows from bottom to top, `segments` around, the xz radius scaled by `scaleX`, `scaleZ`.
    void Revolve(const std::vector<Row>& rows, int segments, float scaleX, float scaleZ) {
        // Indices are counted from here, so shapes can be added one after another into the same
        // mesh.
        const auto first = static_cast<std::uint32_t>(_mesh.Vertices.size());
        // Each ring repeats its first vertex at the end, so the quads below can use low + 1
        // without wrapping round.
        const auto stride = static_cast<std::uint32_t>(segments + 1);
        for (const Row& row : rows) {
            for (int j = 0; j <= segments; ++j) {
                // The modulo gives the repeated vertex the angle 0 instead of a full turn, whose
                // rounded sine and cosine could leave a hairline gap at the seam.
                const float angle = 2.0f * Math::Pi * static_cast<float>(j % segments) / static_cast<float>(segments);
                const float c = std::cos(angle), s = std::sin(angle);
                // Positions are multiplied by the scale but normals divided by it, which keeps
                // them perpendicular to a stretched surface. On a cylinder wall with scaleX 2 and
                // scaleZ 1, the normal at 45 degrees becomes (0.447, 0, 0.894), not (0.707, 0,
                // 0.707).
                Add({row.Radius * c * scaleX, row.Y, row.Radius * s * scaleZ},
                    Math::Normalized({row.NormalRadius * c / scaleX, row.NormalY, row.NormalRadius * s / scaleZ}));
            }
        }
        // Written as i + 1 < size because size - 1 would wrap round for an empty list of rows.
        for (std::uint32_t i = 0; i + 1 < rows.size(); ++i) {
            for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
                // With 3 segments the stride is 4, so the first quad joins vertices 0, 1, 5 and 4.
                const std::uint32_t low = first + i * stride + j, high = low + stride;
                Quad(low, low + 1, high + 1, high);
            }
        }
    }

    /// A flat disc at height `y` facing up (`up`) or down, radius 1 scaled in x and z.
    void Cap(float y, bool up, int segments, float scaleX, float scaleZ) {
        const Vector3 normal{0, up ? 1.0f : -1.0f, 0};
        // The cap has vertices of its own rather than sharing the wall's, so the rim stays a hard
        // edge even with soft shading.
        const std::uint32_t centre = Add({0, y, 0}, normal);
        const auto ring = static_cast<std::uint32_t>(_mesh.Vertices.size());
        for (int j = 0; j < segments; ++j) {
            const float angle = 2.0f * Math::Pi * static_cast<float>(j) / static_cast<float>(segments);
            Add({std::cos(angle) * scaleX, y, std::sin(angle) * scaleZ}, normal);
        }
        // This ring has no repeated vertex, so the modulo closes the fan: with 10 segments the
        // last triangle uses ring + 9 and ring + 0.
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j)
            Triangle(centre, ring + j, ring + (j + 1) % static_cast<std::uint32_t>(segments));
    }

    // The order matters: Flatten takes its normals from the corner order that FixWinding settles,
    // and it makes new vertices whose heights must then be computed. The mesh is moved out, so a
    // builder serves for one mesh.
    MeshData Finish(bool flat) {
        FixWinding();
        if (flat) Flatten();
        ComputeBoundsAndHeights();
        return std::move(_mesh);
    }

    MeshData& Mesh() { return _mesh; }

private:
    // Turns every triangle so that its face points the way its corner normals do,
    // and drops triangles without area (the collapsed corners at poles and apexes).
    void FixWinding() {
        std::vector<std::uint32_t> kept;
        kept.reserve(_mesh.Indices.size());
        for (std::size_t t = 0; t + 2 < _mesh.Indices.size(); t += 3) {
            std::uint32_t a = _mesh.Indices[t], b = _mesh.Indices[t + 1], c = _mesh.Indices[t + 2];
            const Vertex &va = _mesh.Vertices[a], &vb = _mesh.Vertices[b], &vc = _mesh.Vertices[c];
            const Vector3 face = glm::cross(vb.Position - va.Position, vc.Position - va.Position);
            // This compares the squared length of the cross product, so it drops triangles whose
            // doubled area is under 1e-7. A bare test for zero would miss slivers at the poles,
            // where the rounded cosine is tiny but not 0.
            if (glm::dot(face, face) < 1e-14f) continue;
            // Swapping two corners reverses the face. BuildBox spans its +x and -x faces with the
            // same axes, so both come out facing +x and the second one is turned here.
            if (glm::dot(face, va.Normal + vb.Normal + vc.Normal) < 0) std::swap(b, c);
            kept.insert(kept.end(), {a, b, c});
        }
        // Only indices are dropped; the vertices stay where they are, so the kept indices remain
        // right.
        _mesh.Indices = std::move(kept);
    }

    // Gives each triangle three new vertices with the face normal, so a quad goes from 4 shared
    // vertices to 6. The cross product can't be zero here because FixWinding has removed triangles
    // without area.
    void Flatten() {
        MeshData flat;
        flat.Vertices.reserve(_mesh.Indices.size());
        flat.Indices.reserve(_mesh.Indices.size());
        for (std::size_t t = 0; t + 2 < _mesh.Indices.size(); t += 3) {
            const Vector3 a = _mesh.Vertices[_mesh.Indices[t]].Position;
            const Vector3 b = _mesh.Vertices[_mesh.Indices[t + 1]].Position;
            const Vector3 c = _mesh.Vertices[_mesh.Indices[t + 2]].Position;
            const Vector3 normal = Math::Normalized(glm::cross(b - a, c - a));
            for (const Vector3& corner : {a, b, c}) {
                flat.Indices.push_back(static_cast<std::uint32_t>(flat.Vertices.size()));
                flat.Vertices.push_back({corner, normal, 0.0f, 0xffffffffu});
            }
        }
        _mesh = std::move(flat);
    }

    void ComputeBoundsAndHeights() {
        // An empty mesh keeps its zero bounds; front() below needs at least one vertex.
        if (_mesh.Vertices.empty()) return;
        Vector3 low = _mesh.Vertices.front().Position, high = low;
        for (const Vertex& vertex : _mesh.Vertices) {
            low = glm::min(low, vertex.Position);
            high = glm::max(high, vertex.Position);
        }
        _mesh.BoundsMin = low;
        _mesh.BoundsMax = high;
        const float span = high.y - low.y;
        // Maps y onto 0 to 1: in a cylinder 2 high, y = -1, 0 and 1 give 0, 0.5 and 1. A plane has
        // no span, so its vertices get 0 instead of a division by zero.
        for (Vertex& vertex : _mesh.Vertices) vertex.Height = span > 1e-6f ? (vertex.Position.y - low.y) / span : 0.0f;
    }

    MeshData _mesh;
};

void BuildBox(Builder& builder, const Vector3& half) {
    // Each face: its normal, and two axes spanning it.
    const Vector3 axes[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    // Corners are the normal plus or minus both axes, times the half extents. For size (2, 4, 6)
    // the first corner of the +x face is (1, -2, -3). Faces share no vertices, which makes 24 in
    // all.
    for (const auto& face : axes) {
        const Vector3 n = face[0], u = face[1], v = face[2];
        const std::uint32_t a = builder.Add((n - u - v) * half, n);
        const std::uint32_t b = builder.Add((n + u - v) * half, n);
        const std::uint32_t c = builder.Add((n + u + v) * half, n);
        const std::uint32_t d = builder.Add((n - u + v) * half, n);
        builder.Quad(a, b, c, d);
    }
}

// Lays a grid of (cells + 1) squared shared vertices centred on the origin: 2 cells over a width
// of 4 put them at x = -2, 0 and 2. `cells` must be at least 1, which BuildMesh ensures.
void BuildPlane(Builder& builder, const Vector3& size, int cells) {
    const auto stride = static_cast<std::uint32_t>(cells + 1);
    const auto first = static_cast<std::uint32_t>(builder.Mesh().Vertices.size());
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j)
            builder.Add({(static_cast<float>(j) / cells - 0.5f) * size.x, 0, (static_cast<float>(i) / cells - 0.5f) * size.z},
                        {0, 1, 0});
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(cells); ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(cells); ++j) {
            const std::uint32_t low = first + i * stride + j;
            builder.Quad(low, low + 1, low + stride + 1, low + stride);
        }
}

// Returns rings + 1 rows, both end angles included, so `rings` must be above 0. Angles are
// measured from the equator: -Pi / 2 is the bottom pole. Cosine and sine serve as both the offset
// and the normal.
std::vector<Row> SphereRows(int rings, float radius, float centreY, float fromAngle, float toAngle) {
    std::vector<Row> rows;
    for (int i = 0; i <= rings; ++i) {
        const float angle = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(rings);
        const float c = std::cos(angle), s = std::sin(angle);
        rows.push_back({radius * c, centreY + radius * s, c, s});
    }
    return rows;
}

}  // namespace

std::uint32_t PackColor(const Color& color) {
    // Clamping comes first so that a value above 1 can't spill into the next channel's byte. 0.5
    // becomes 127.5 and rounds to 128.
    auto byte = [](float value) { return static_cast<std::uint32_t>(std::lround(Math::Clamp01(value) * 255.0f)); };
    return byte(color.R) | byte(color.G) << 8 | byte(color.B) << 16 | byte(color.A) << 24;
}

MeshData BuildMesh(const MeshShape& shape) {
    const Vector3 size = glm::max(shape.Size, Vector3(kMinimumSize));
    // Zero or a negative count means 10; 1 and 2 are raised to 3, the fewest sides that enclose a
    // volume.
    const int segments = std::clamp(shape.Segments > 0 ? shape.Segments : 10, 3, 64);
    const float halfY = size.y * 0.5f;
    Builder builder;
    bool flat = !shape.Smooth;
    switch (shape.Type) {
        case PrimitiveType::Box:
            BuildBox(builder, size * 0.5f);
            flat = false;  // already one normal per face
            break;
        case PrimitiveType::Plane:
            // A plane defaults to a single cell, not to the 10 segments of round shapes.
            BuildPlane(builder, size, std::clamp(shape.Segments > 0 ? shape.Segments : 1, 1, 64));
            // All its normals already point up, so flattening would only add vertices.
            flat = false;
            break;
        case PrimitiveType::Sphere: {
            // A unit sphere stretched to the three diameters: y is scaled here, x and z by Revolve.
            // An even number of rings, so that one of them is the equator (the full width).
            int rings = (segments + 1) / 2;
            // 10 segments give 5 rings, raised to 6; 8 give 4, which stays.
            rings += rings % 2;
            std::vector<Row> rows = SphereRows(rings, 1.0f, 0.0f, -Math::Pi / 2, Math::Pi / 2);
            for (Row& row : rows) {
                row.Y *= halfY;
                // The normal is divided by the y stretch here, as Revolve does for x and z.
                const float ny = row.NormalY / halfY;
                const float nr = row.NormalRadius;
                const float length = std::sqrt(ny * ny + nr * nr);
                row.NormalY = ny / length;
                row.NormalRadius = nr / length;
            }
            builder.Revolve(rows, segments, size.x * 0.5f, size.z * 0.5f);
            break;
        }
        case PrimitiveType::Capsule: {
            const float radius = std::max(size.x, size.z) * 0.5f;
            // The half height can't be less than the radius: size (2, 1, 2) gives a ball 2 high
            // rather than overlapping halves.
            const float half = std::max(halfY, radius);
            const int rings = std::max(2, segments / 4);
            std::vector<Row> rows = SphereRows(rings, radius, -(half - radius), -Math::Pi / 2, 0.0f);
            const std::vector<Row> top = SphereRows(rings, radius, half - radius, 0.0f, Math::Pi / 2);
            // The quads between the two equator rows form the straight wall. When the height
            // equals the diameter those rows coincide, and FixWinding drops the empty triangles.
            rows.insert(rows.end(), top.begin(), top.end());
            // Radii in units of the xz radius; the normal follows that stretch.
            for (Row& row : rows) {
                row.Radius /= radius;
                // Revolve divides by the x and z half extents; this cancels that for a round
                // capsule, leaving only the squeeze.
                row.NormalRadius *= radius;
            }
            builder.Revolve(rows, segments, size.x * 0.5f, size.z * 0.5f);
            break;
        }
        case PrimitiveType::Cylinder:
            builder.Revolve({{1, -halfY, 1, 0}, {1, halfY, 1, 0}}, segments, size.x * 0.5f, size.z * 0.5f);
            builder.Cap(-halfY, false, segments, size.x * 0.5f, size.z * 0.5f);
            builder.Cap(halfY, true, segments, size.x * 0.5f, size.z * 0.5f);
            break;
        case PrimitiveType::Cone: {
            // The side's outward normal, for a unit base radius and the cone's height.
            const float length = std::sqrt(size.y * size.y + 1.0f);
            // The apex is a full ring of coincident vertices, each with the normal of its own
            // side, so soft shading has no single normal at the tip.
            builder.Revolve({{1, -halfY, size.y / length, 1 / length}, {0, halfY, size.y / length, 1 / length}}, segments,
                            size.x * 0.5f, size.z * 0.5f);
            builder.Cap(-halfY, false, segments, size.x * 0.5f, size.z * 0.5f);
            break;
        }
    }
    return builder.Finish(flat);
}

}  // namespace Engine
