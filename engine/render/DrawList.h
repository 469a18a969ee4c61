// DrawList: the CPU half of drawing a frame. It decides what the camera and the
// sun each see (renderers and static batches tested against the view's frustum),
// groups what is seen by mesh into instanced draws, picks a coarser mesh for small
// far round shapes, and lays out the per-instance data the GPU reads. It holds no
// OpenGL object, so tests and benchmarks run it without a window; the renderer
// uploads the instance data and issues one call per command.
//
// Meshes: renderers of one primitive type, segment count and shading share one
// mesh built at unit size; each instance's matrix carries the renderer's Size (a
// capsule's caps would stretch, so capsules keep a mesh per size). A mesh is built
// the first time a shape is seen and kept; `Meshes()[i].Uploaded` is for the
// renderer to mark the ones it has sent to the GPU.
//
// Budget: a steady frame allocates nothing (the item, instance and command lists
// keep their capacity); about 70 us of CPU for the camp's 1,100 renderers and 150 us
// for the hunting grounds' 5,500 (bench/RenderBench.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/math/Math.h"
#include "engine/render/CameraView.h"
#include "engine/render/Mesh.h"

namespace Engine {

class Material;
class MeshRenderer;

/// One drawn copy of a mesh as the shaders read it (vertex attributes 4 to 9,
/// advancing once per instance): 96 bytes.
struct InstanceData {
    glm::mat4 World{1.0f};
    /// The material's colour, RGBA in [0, 1].
    Vector4 Color{1.0f};
    /// How much the colour glows on top of the light (0: none).
    float Emission = 0;
    /// The drawn part of the mesh's height in [0, 1] (see Material.h).
    float Fill = 1;
    /// The share of the pixels drawn, in an even dither (MeshRenderer::Fade).
    float Fade = 1;
    float Unused = 0;
};
static_assert(sizeof(InstanceData) == 96, "the instance layout is read by the shaders");

/// One draw call: `InstanceCount` instances, from `FirstInstance` in Instances(),
/// of a cached mesh (`Mesh` >= 0) or of static batch `Batch` (`Mesh` == -1).
struct DrawCommand {
    int Mesh = -1;
    int Batch = -1;
    /// Drawn with the fill-cut shaders and both faces (a fill or a fade below 1).
    bool FillCut = false;
    /// A static batch's coarse mesh (StaticBatch::Group::Coarse) instead of its full one.
    bool Coarse = false;
    int FirstInstance = 0;
    int InstanceCount = 0;
    /// Triangles of every instance together.
    std::size_t Triangles = 0;
};

struct DrawListSettings {
    /// A round shape (sphere, capsule, cylinder, cone) of more than 8 sides whose
    /// bounding sphere covers less than this share of the screen's height is drawn
    /// with half its sides (at least 6); a static batch all of whose round details
    /// (StaticBatch::kDetailRadius) are that small draws its coarse mesh, and the
    /// shadow map always takes the coarse one. 0 turns the coarser meshes off.
    float CoarseBelowScreenShare = 0.035f;
};

class DrawList {
public:
    /// A mesh every renderer of one shape draws.
    struct MeshEntry {
        MeshShape Shape;
        MeshData Data;  // kept for the renderer's upload
        Vector3 Centre{0};
        float Radius = 0;
        std::size_t Triangles = 0;
        bool Uploaded = false;
    };

    /// What Build saw, for the statistics.
    struct Counts {
        int ObjectsDrawn = 0;
        int ObjectsCulled = 0;
        int BatchesDrawn = 0;
        int BatchesCulled = 0;
        /// Instanced draws (commands) of the camera's view and of the sun's.
        int MainCommands = 0;
        int ShadowCommands = 0;
        std::size_t Triangles = 0;
    };

    /// Builds the frame's commands for every enabled MeshRenderer and static batch
    /// (StaticBatch::Groups() as of the last rebuild) seen by `view`, and, when
    /// `sunViewProjection` is given, the shadow casters the sun's view holds.
    void Build(const CameraView& view, const glm::mat4* sunViewProjection, const DrawListSettings& settings = {});

    std::span<const DrawCommand> MainCommands() const { return _main; }
    std::span<const DrawCommand> ShadowCommands() const { return _shadow; }
    std::span<const InstanceData> Instances() const { return _instances; }
    std::vector<MeshEntry>& Meshes() { return _meshes; }
    const Counts& LastCounts() const { return _counts; }

    /// The instance data of `material` at `world`.
    static InstanceData InstanceOf(const Material& material, const glm::mat4& world, float fade = 1.0f);
    /// The shape of the mesh a renderer of `shape` draws, and the matrix that sizes it.
    static MeshShape SharedShape(const MeshShape& shape, glm::mat4& sizing);

private:
    struct Item {
        std::uint64_t Key;  // fill cut, mesh
        float Depth;
        const MeshRenderer* Renderer;
        glm::mat4 World;
        bool InView, InSunView;
    };
    struct ShapeHash {
        std::size_t operator()(const MeshShape& shape) const;
    };
    int MeshFor(const MeshShape& shape);
    void Emit(std::vector<DrawCommand>& commands, bool sunPass);

    std::vector<MeshEntry> _meshes;
    std::unordered_map<MeshShape, int, ShapeHash> _meshIndex;
    std::vector<Item> _items;
    std::vector<InstanceData> _instances;
    std::vector<float> _nearest;  // the depth of each main command's nearest instance, by its first instance
    std::vector<DrawCommand> _main, _shadow;
    Counts _counts;
};

}  // namespace Engine
