// The merging of static renderers into batches per area and look.
#include "engine/render/StaticBatch.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {
namespace {

// What a member was merged with; any difference asks for a rebuild.
struct Member {
    // Not owned. Release sets it to null, and a null entry forces a rebuild.
    MeshRenderer* Renderer = nullptr;
    // Compared by address only, never read through.
    const Material* MaterialSeen = nullptr;
    MeshShape Shape;
    bool CastShadows = true;
    bool Plain = false;
    Color ColorSeen;  // of a plain material: it is in the merged vertices
};

// A material with no properties and no keywords is only its colour, which the
// merge writes into the vertices; any other is drawn with its live values.
bool IsPlain(const Material& material) { return material.Floats().empty() && material.Keywords().empty(); }

// One shared instance, so plain parts of different colours compare equal by material pointer and
// can join one group.
const std::shared_ptr<Material>& PlainMaterial() {
    static const std::shared_ptr<Material> plain = std::make_shared<Material>("Static batch (colours in the vertices)");
    return plain;
}

// Whether a small part standing at `position` is drawn at `density`: a hash of the
// position, so that the choice is the same at every rebuild and in every run.
bool KeptAt(const Vector3& position, float density) {
    if (density >= 1.0f) return true;
    std::uint32_t hash = 2166136261u;
    for (float coordinate : {position.x, position.y, position.z}) {
        // Positions count in hundredths of a unit, so noise smaller than that rarely changes the
        // choice: 1.234 and 1.2341 both give 123.
        const auto step = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(coordinate * 100.0f)));
        hash = (hash ^ step) * 16777619u;
    }
    hash ^= hash >> 15;
    hash *= 0x2c1b3c6du;
    hash ^= hash >> 12;
    // The low 16 bits become a fraction from 0 up to but not including 1. At density 0.25 the
    // values below 16384 are kept, and at 0 none. As a position's fraction is fixed, raising the
    // density only adds parts and never swaps them.
    return static_cast<float>(hash & 0xffffu) / 65536.0f < density;
}

// Floor and not a plain cast, which would round towards zero and join the areas on both sides of
// an axis into one.
std::pair<int, int> AreaOf(const Vector3& position) {
    return {static_cast<int>(std::floor(position.x / StaticBatch::kAreaSize)),
            static_cast<int>(std::floor(position.z / StaticBatch::kAreaSize))};
}

struct BatchState {
    std::vector<StaticBatch::Group> Groups;
    std::vector<Member> Members;
    std::uint64_t Version = 0;
    float PropDensity = 1.0f;
    int ThinnedOut = 0;
    // Set from the start, so the first Rebuild does its work.
    bool Changed = true;
};

// The one state all the methods share, built at first use.
BatchState& State() {
    static BatchState state;
    return state;
}

// Finds new, removed and altered static renderers by comparing them with the member list. World
// matrices are not compared: after moving a static renderer, call MarkChanged.
bool NeedsRebuild(const BatchState& state) {
    if (state.Changed) return true;
    std::size_t statics = 0;
    for (const MeshRenderer* renderer : MeshRenderer::EnabledRenderers()) {
        if (!renderer->Static) continue;
        ++statics;
        if (!StaticBatch::IsBatched(*renderer)) return true;
    }
    // Each enabled static renderer has a slot by now, so a differing count means that some member
    // was disabled since the merge.
    if (statics != state.Members.size()) return true;
    for (const Member& member : state.Members) {
        if (!member.Renderer) return true;
        const MeshRenderer& renderer = *member.Renderer;
        const Material& material = *renderer.MaterialPointer();
        if (!renderer.Static || &material != member.MaterialSeen || !(renderer.Shape() == member.Shape) ||
            renderer.CastShadows != member.CastShadows || IsPlain(material) != member.Plain ||
            (member.Plain && !(material.Color == member.ColorSeen)))
            return true;
    }
    return false;
}

void Append(MeshData& into, const MeshData& mesh, const glm::mat4& world, std::uint32_t color) {
    // The inverse transpose keeps normals square to the surface under uneven scale.
    const glm::mat3 normals = glm::inverseTranspose(glm::mat3(world));
    // Taken before the vertices are added: with 24 already in the mesh, the new part's index 3
    // becomes 27.
    const auto base = static_cast<std::uint32_t>(into.Vertices.size());
    for (Vertex vertex : mesh.Vertices) {
        vertex.Position = Vector3(world * Vector4(vertex.Position, 1.0f));
        vertex.Normal = Math::Normalized(normals * vertex.Normal);
        vertex.Color = color;
        into.Vertices.push_back(vertex);
    }
    for (std::uint32_t index : mesh.Indices) into.Indices.push_back(base + index);
}

}  // namespace

// MeshRenderer::_batchSlot is the renderer's index in the member list, or -1.
int StaticBatch::Combine(GameObject& root) {
    std::vector<MeshRenderer*> renderers;
    root.GetComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* renderer : renderers) renderer->Static = true;
    MarkChanged();
    return static_cast<int>(renderers.size());
}

void StaticBatch::MarkChanged() { State().Changed = true; }

void StaticBatch::SetPropDensity(float density) {
    BatchState& state = State();
    density = Math::Clamp01(density);
    // Setting the same density again costs no rebuild.
    if (density == state.PropDensity) return;
    state.PropDensity = density;
    state.Changed = true;
}

float StaticBatch::PropDensity() { return State().PropDensity; }

void StaticBatch::Release(MeshRenderer& renderer) {
    BatchState& state = State();
    // The entry is emptied and not erased, since erasing would shift the slots of the members
    // after it. A renderer must be released before it is destroyed, because the member list keeps
    // plain pointers that Rebuild follows.
    if (IsBatched(renderer)) state.Members[static_cast<std::size_t>(renderer._batchSlot)].Renderer = nullptr;
    renderer._batchSlot = -1;
    state.Changed = true;
}

// The slot alone is not enough: the entry must also point back at this renderer, so an outdated
// slot number does not pass.
bool StaticBatch::IsBatched(const MeshRenderer& renderer) {
    const BatchState& state = State();
    return renderer._batchSlot >= 0 && static_cast<std::size_t>(renderer._batchSlot) < state.Members.size() &&
           state.Members[static_cast<std::size_t>(renderer._batchSlot)].Renderer == &renderer;
}

StaticBatchStats StaticBatch::Rebuild() {
    BatchState& state = State();
    if (!NeedsRebuild(state)) return Stats();
    // Old members lose their slots before the list is cleared, so a renderer that has since been
    // disabled or is no longer static does not keep one.
    for (const Member& member : state.Members)
        if (member.Renderer) member.Renderer->_batchSlot = -1;
    state.Members.clear();
    state.Groups.clear();
    state.ThinnedOut = 0;

    std::deque<std::pair<MeshShape, MeshData>> meshes;  // few distinct shapes: a list will do (a deque keeps references)
    auto meshOf = [&](const MeshShape& shape) -> const MeshData& {
        for (const auto& [known, mesh] : meshes)
            if (known == shape) return mesh;
        meshes.emplace_back(shape, BuildMesh(shape));
        return meshes.back().second;
    };
    std::vector<std::pair<int, int>> areas;  // of each group, as the groups are
    std::vector<bool> coarser;               // whether a group's coarse mesh has fewer triangles
    for (MeshRenderer* renderer : MeshRenderer::EnabledRenderers()) {
        if (!renderer->Static) continue;
        const std::shared_ptr<Material>& material = renderer->MaterialPointer();
        const bool plain = IsPlain(*material);
        const std::shared_ptr<Material>& drawnWith = plain ? PlainMaterial() : material;
        const glm::mat4 world = renderer->WorldMatrix();
        const MeshData& mesh = meshOf(renderer->Shape());
        // Half the diagonal of the bounds times the largest axis scale: a unit cube scaled by (2,
        // 1, 1) gives 0.866 * 2 = 1.73. This never underestimates the part's size under uneven
        // scale.
        const float radius = glm::length(mesh.BoundsMax - mesh.BoundsMin) * 0.5f *
                             std::max({glm::length(Vector3(world[0])), glm::length(Vector3(world[1])),
                                       glm::length(Vector3(world[2]))});
        renderer->_batchSlot = static_cast<int>(state.Members.size());
        // Recorded before the thinning test, so a part left out still counts as batched. Otherwise
        // NeedsRebuild would find it without a slot and ask for a rebuild every time.
        state.Members.push_back({renderer, material.get(), renderer->Shape(), renderer->CastShadows, plain, material->Color});
        if (radius < kDetailRadius && !KeptAt(Vector3(world[3]), state.PropDensity)) {
            ++state.ThinnedOut;
            continue;
        }
        // From afar a round detail takes fewer sides; the coarse mesh is kept only if some part has.
        MeshShape coarseShape = renderer->Shape();
        // A segment count of 0 is taken as 10 sides.
        const int sides = std::clamp(coarseShape.Segments > 0 ? coarseShape.Segments : 10, 3, 64);
        const bool round = coarseShape.Type != PrimitiveType::Box && coarseShape.Type != PrimitiveType::Plane;
        // Halves the sides but not below 4: 10 become 5, and 5 become 4. Parts with 3 or 4 sides
        // stay as they are.
        if (round && radius < kDetailRadius && sides > 4) coarseShape.Segments = std::max(4, sides / 2);
        const std::pair<int, int> area = AreaOf(Vector3(world[3]));
        std::size_t group = 0;
        // Parts share a group only with the same material object, the same shadow casting and the
        // same area. The areas and coarser lists run parallel to Groups and must grow with it.
        while (group < state.Groups.size() &&
               !(state.Groups[group].Material == drawnWith && state.Groups[group].CastShadows == renderer->CastShadows &&
                 areas[group] == area))
            ++group;
        if (group == state.Groups.size()) {
            state.Groups.push_back({drawnWith, renderer->CastShadows, {}, {}, 0.0f});
            areas.push_back(area);
            coarser.push_back(false);
        }
        // White leaves the colour to the material, since the lit shader multiplies the two.
        const std::uint32_t color = plain ? PackColor(material->Color) : 0xffffffffu;
        Append(state.Groups[group].Mesh, mesh, world, color);
        const bool fewer = !(coarseShape == renderer->Shape());
        // Each part goes into the coarse mesh too, in full detail if it has no simpler shape, so
        // that the coarse mesh can stand in for the whole group.
        Append(state.Groups[group].Coarse, fewer ? meshOf(coarseShape) : meshOf(renderer->Shape()), world, color);
        if (fewer) {
            coarser[group] = true;
            // The largest radius among the simplified parts of the group.
            state.Groups[group].CoarseDetailRadius = std::max(state.Groups[group].CoarseDetailRadius, radius);
        }
    }
    for (std::size_t i = 0; i < state.Groups.size(); ++i)
        if (!coarser[i]) state.Groups[i].Coarse = {};
    for (Group& group : state.Groups) {
        if (group.Mesh.Vertices.empty()) continue;
        // Starts from a real vertex, as starting from zero would stretch the box to the world
        // origin. The coarse mesh takes the bounds of the full one, so both give the same box.
        Vector3 low = group.Mesh.Vertices.front().Position, high = low;
        for (const Vertex& vertex : group.Mesh.Vertices) {
            low = glm::min(low, vertex.Position);
            high = glm::max(high, vertex.Position);
        }
        group.Mesh.BoundsMin = group.Coarse.BoundsMin = low;
        group.Mesh.BoundsMax = group.Coarse.BoundsMax = high;
    }
    state.Changed = false;
    // Moves on only when the groups were really rebuilt, so a caller can compare it with the last
    // value it saw to know whether its copy is out of date.
    ++state.Version;
    return Stats();
}

const std::vector<StaticBatch::Group>& StaticBatch::Groups() { return State().Groups; }

StaticBatchStats StaticBatch::Stats() {
    const BatchState& state = State();
    StaticBatchStats stats;
    stats.Batches = static_cast<int>(state.Groups.size());
    // Includes the parts left out by density, which ThinnedOut counts separately. The vertex total
    // covers the full meshes and not the coarse ones.
    stats.Renderers = static_cast<int>(state.Members.size());
    stats.ThinnedOut = state.ThinnedOut;
    for (const Group& group : state.Groups) stats.Vertices += group.Mesh.Vertices.size();
    return stats;
}

std::uint64_t StaticBatch::Version() { return State().Version; }

}  // namespace Engine
