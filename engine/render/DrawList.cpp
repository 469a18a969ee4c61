// Culling, grouping by mesh and the instance data of a frame.
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Frustum.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/StaticBatch.h"

namespace Engine {
namespace {

// The first three columns are the scaled axes, so their lengths are the scales. Scales of 1, 3 and
// 2 give 3, which keeps a bounding sphere large enough when the axes are scaled unevenly.
float MaxScale(const glm::mat4& world) {
    return std::max({glm::length(Vector3(world[0])), glm::length(Vector3(world[1])), glm::length(Vector3(world[2]))});
}

bool IsRound(PrimitiveType type) {
    return type == PrimitiveType::Sphere || type == PrimitiveType::Capsule || type == PrimitiveType::Cylinder ||
           type == PrimitiveType::Cone;
}

// Sits just above the 32 bits that hold the mesh index, so sorting by key puts every uncut item
// before the cut ones and groups by mesh within each.
constexpr std::uint64_t kFillCutBit = 1ull << 32;

}  // namespace

std::size_t DrawList::ShapeHash::operator()(const MeshShape& shape) const {
    // The three floats of the size are hashed by their raw bits.
    std::uint32_t bits[3];
    std::memcpy(bits, &shape.Size, sizeof(bits));
    std::size_t hash = static_cast<std::size_t>(shape.Type) * 0x9e3779b1u ^
                       static_cast<std::size_t>(shape.Segments) << 8 ^ static_cast<std::size_t>(shape.Smooth);
    for (std::uint32_t b : bits) hash = hash * 1000003u ^ b;
    return hash;
}

// Moves the size out of the mesh and into the instance's matrix: spheres sized (2, 2, 2) and (5,
// 3, 1) share one unit mesh and so one command. A capsule keeps its own size, since uneven
// stretching would distort its round ends.
MeshShape DrawList::SharedShape(const MeshShape& shape, glm::mat4& sizing) {
    MeshShape shared = shape;
    if (shape.Type == PrimitiveType::Capsule) {
        sizing = glm::mat4(1.0f);
        return shared;
    }
    // The meshes are built with sizes of at least a thousandth; so are the instances.
    Vector3 size = glm::max(shape.Size, Vector3(0.001f));
    // Whatever y a plane's size holds, its sizing leaves that axis at 1.
    if (shape.Type == PrimitiveType::Plane) size.y = 1.0f;
    sizing = glm::scale(glm::mat4(1.0f), size);
    shared.Size = Vector3(1.0f);
    return shared;
}

InstanceData DrawList::InstanceOf(const Material& material, const glm::mat4& world, float fade) {
    InstanceData instance;
    instance.World = world;
    instance.Color = Vector4(material.Color.R, material.Color.G, material.Color.B, material.Color.A);
    instance.Emission = material.EmissionStrength();
    instance.Fill = material.FillFraction();
    // A NaN would pass through clamp unchanged; anything not finite is drawn whole instead.
    instance.Fade = std::isfinite(fade) ? std::clamp(fade, 0.0f, 1.0f) : 1.0f;
    return instance;
}

// Builds a mesh the first time its shape is asked for. Build does not clear the meshes between
// frames, so an index stays good; it looks entries up by index each time because a later call may
// add one.
int DrawList::MeshFor(const MeshShape& shape) {
    if (auto found = _meshIndex.find(shape); found != _meshIndex.end()) return found->second;
    MeshEntry entry;
    entry.Shape = shape;
    entry.Data = BuildMesh(shape);
    entry.Centre = (entry.Data.BoundsMin + entry.Data.BoundsMax) * 0.5f;
    // Half the box's diagonal, so the sphere covers the whole box: a 2 x 2 x 1 box has a diagonal
    // of 3 and a radius of 1.5.
    entry.Radius = glm::length(entry.Data.BoundsMax - entry.Data.BoundsMin) * 0.5f;
    entry.Triangles = entry.Data.TriangleCount();
    const int index = static_cast<int>(_meshes.size());
    _meshes.push_back(std::move(entry));
    _meshIndex.emplace(shape, index);
    return index;
}

void DrawList::Build(const CameraView& view, const glm::mat4* sunViewProjection, const DrawListSettings& settings) {
    _items.clear();
    _instances.clear();
    _nearest.clear();
    _main.clear();
    _shadow.clear();
    _counts = {};
    const glm::mat4 viewProjection = view.ProjectionMatrix() * view.ViewMatrix();
    const Frustum camera(viewProjection);
    // Without a sun this is just a valid stand-by; `shadows` keeps it from being consulted.
    const Frustum sun(sunViewProjection ? *sunViewProjection : viewProjection);
    const bool shadows = sunViewProjection != nullptr;
    const Vector3 forward = view.Rotation * Math::Forward;
    const float tanHalf = std::tan(std::clamp(view.FieldOfView, 1.0f, 179.0f) * 0.5f * Math::Deg2Rad);

    for (const MeshRenderer* renderer : MeshRenderer::EnabledRenderers()) {
        // Its triangles are drawn with its group further down; going on here would draw them
        // twice.
        if (StaticBatch::IsBatched(*renderer)) continue;
        glm::mat4 sizing;
        MeshShape shape = SharedShape(renderer->Shape(), sizing);
        const glm::mat4 world = renderer->WorldMatrix() * sizing;
        if (std::abs(glm::determinant(glm::mat3(world))) < 1e-15f) continue;  // scaled to nothing
        int mesh = MeshFor(shape);
        const Vector3 centre = Vector3(world * Vector4(_meshes[static_cast<std::size_t>(mesh)].Centre, 1.0f));
        const float radius = _meshes[static_cast<std::size_t>(mesh)].Radius * MaxScale(world);
        const bool inView = camera.Intersects(centre, radius);
        const bool inSunView = shadows && renderer->CastShadows && sun.Intersects(centre, radius);
        // Counts against the camera alone. An object outside the view may still go on to the sun's
        // pass, as its shadow can fall into view.
        if (!inView) ++_counts.ObjectsCulled;
        if (!inView && !inSunView) continue;
        const float depth = glm::dot(centre - view.Position, forward);
        // Small on screen: fewer sides look the same.
        const int segments = std::clamp(shape.Segments > 0 ? shape.Segments : 10, 3, 64);
        // With a field of view of 90 degrees tanHalf is 1, so a share of 0.05 at depth 40 makes
        // anything under radius 2 coarse. Then 20 sides become 10, and 9 become 6 rather than 4.
        // At or behind the camera's plane the limit is 0 and the full mesh stays.
        if (IsRound(shape.Type) && segments > 8 && settings.CoarseBelowScreenShare > 0 &&
            radius < settings.CoarseBelowScreenShare * std::max(depth, 0.0f) * tanHalf) {
            shape.Segments = std::max(6, segments / 2);
            mesh = MeshFor(shape);
        }
        // A faded renderer discards pixels as a cut one does: the same program.
        const bool fillCut = renderer->MaterialPointer()->FillFraction() < 1.0f || renderer->Fade < 1.0f;
        _items.push_back({(fillCut ? kFillCutBit : 0) | static_cast<std::uint32_t>(mesh), depth, renderer, world,
                          inView, inSunView});
    }
    // By program and mesh; near ones first within a mesh, so that the depth test spares what they hide.
    std::sort(_items.begin(), _items.end(),
              [](const Item& a, const Item& b) { return a.Key != b.Key ? a.Key < b.Key : a.Depth < b.Depth; });
    _nearest.resize(_items.size(), 0.0f);  // by first instance of a command of the camera's view
    // Must come before anything else adds instances: _nearest is indexed by instance and has one
    // slot per item, which is enough only while the numbering starts at 0.
    Emit(_main, false);
    // The meshes whose nearest copy is nearest first (each command's first instance is its nearest).
    std::sort(_main.begin(), _main.end(), [&](const DrawCommand& a, const DrawCommand& b) {
        // Reorders the commands alone; each still finds its instances through FirstInstance.
        return _nearest[static_cast<std::size_t>(a.FirstInstance)] <
               _nearest[static_cast<std::size_t>(b.FirstInstance)];
    });
    if (shadows) Emit(_shadow, true);

    // The static batches after the objects (the ground last of all is cheapest).
    const auto& groups = StaticBatch::Groups();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const StaticBatch::Group& group = groups[i];
        if (group.Mesh.Indices.empty()) continue;
        const Vector3 centre = (group.Mesh.BoundsMin + group.Mesh.BoundsMax) * 0.5f;
        const float radius = glm::length(group.Mesh.BoundsMax - group.Mesh.BoundsMin) * 0.5f;
        const bool fillCut = group.Material->FillFraction() < 1.0f;
        const bool hasCoarse = !group.Coarse.Indices.empty() && settings.CoarseBelowScreenShare > 0;
        // A batch's command has mesh -1 and its group's index, the reverse of what Emit writes.
        // The matrix is the identity because the group's bounds, and so its vertices, are already
        // in world space.
        auto add = [&](std::vector<DrawCommand>& commands, bool coarse) {
            const std::size_t triangles = (coarse ? group.Coarse : group.Mesh).TriangleCount();
            commands.push_back(
                {-1, static_cast<int>(i), fillCut, coarse, static_cast<int>(_instances.size()), 1, triangles});
            _instances.push_back(InstanceOf(*group.Material, glm::mat4(1.0f)));
            return triangles;
        };
        if (camera.Intersects(centre, radius)) {
            // The least depth of the batch's box decides: every detail is at least that far.
            const Vector3 half = (group.Mesh.BoundsMax - group.Mesh.BoundsMin) * 0.5f;
            // Takes the box's reach along the view axis off its centre's depth: a centre 50 ahead
            // with a half size of 10 along the axis gives 40.
            const float away = glm::dot(centre - view.Position, forward) - glm::dot(half, glm::abs(forward));
            const bool coarse = hasCoarse && group.CoarseDetailRadius <
                                                 settings.CoarseBelowScreenShare * std::max(away, 0.0f) * tanHalf;
            _counts.Triangles += add(_main, coarse);
            ++_counts.BatchesDrawn;
        } else {
            ++_counts.BatchesCulled;
        }
        // The sun's pass takes the coarse mesh at any distance when there is one, and its
        // triangles are left out of the counts.
        if (shadows && group.CastShadows && sun.Intersects(centre, radius)) add(_shadow, hasCoarse);
    }
    _counts.MainCommands = static_cast<int>(_main.size());
    _counts.ShadowCommands = static_cast<int>(_shadow.size());
}

// Turns each run of neighbouring items with the same key into one instanced command, so _items
// must be sorted first. Meshes 3, 3, 5 give a command with first instance 0 and count 2, then one
// with first instance 2 and count 1.
void DrawList::Emit(std::vector<DrawCommand>& commands, bool sunPass) {
    const std::size_t start = commands.size();
    for (const Item& item : _items) {
        if (!(sunPass ? item.InSunView : item.InView)) continue;
        const int mesh = static_cast<int>(item.Key & 0xffffffffu);
        const bool fillCut = (item.Key & kFillCutBit) != 0;
        // The check against `start` begins a new command for the first item and keeps back() from
        // being called on an empty list.
        if (commands.size() == start || commands.back().Mesh != mesh || commands.back().FillCut != fillCut) {
            if (!sunPass) _nearest[_instances.size()] = item.Depth;
            commands.push_back({mesh, -1, fillCut, false, static_cast<int>(_instances.size()), 0, 0});
        }
        DrawCommand& command = commands.back();
        ++command.InstanceCount;
        command.Triangles += _meshes[static_cast<std::size_t>(mesh)].Triangles;
        // The shadow stays whole: the sun's pass draws every instance unfaded.
        _instances.push_back(InstanceOf(*item.Renderer->MaterialPointer(), item.World,
                                        sunPass ? 1.0f : item.Renderer->Fade));
        // The totals describe the camera's view, so an object that is also in the sun's pass is
        // counted once.
        if (!sunPass) {
            ++_counts.ObjectsDrawn;
            _counts.Triangles += _meshes[static_cast<std::size_t>(mesh)].Triangles;
        }
    }
}

}  // namespace Engine
