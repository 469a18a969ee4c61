// Static batching: the static renderers (MeshRenderer::Static) of one area of the
// ground (kAreaSize by kAreaSize world units, by where each object stands) that
// share a look and a shadow setting are merged into one mesh in world space, drawn
// with one draw call, so that a forest of 300 trees costs a draw call per area it
// covers rather than one per tree part, and the areas out of view are left out.
// The look: renderers whose materials are only a colour (no properties, no
// keywords) share one batch, their colours written into the merged vertices; a
// material with properties (a fill, a glow) has batches of its own, drawn with its
// current values.
//
// The batches are rebuilt (all of them, in one go) when the set of static
// renderers changes: one is enabled, disabled or destroyed, changes its material
// pointer (MaterialInstance, SetSharedMaterial), its shape or its shadow setting,
// or is flagged static, or a plain material's colour changes (or it gains properties). The renderer asks for that before drawing each frame;
// tests and tools may call Rebuild themselves. A rebuild allocates and costs about
// 70 ns of CPU per merged vertex, the coarse copies included (15 ms for the 216,000
// vertices of the 300-tree forest with berries in bench/RenderBench.cpp), plus the
// upload; the check of a frame in which nothing changed costs ~10 us for a
// thousand static renderers and allocates nothing.
// Merged objects keep their pose of the moment they were merged (see MeshRenderer.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class GameObject;
class MeshRenderer;

struct StaticBatchStats {
    int Batches = 0;
    /// Static renderers taken in, the ones the prop density left out among them.
    int Renderers = 0;
    int ThinnedOut = 0;
    std::size_t Vertices = 0;
};

class StaticBatch {
public:
    /// The edge of the square areas batches are split into, in world units.
    static constexpr float kAreaSize = 24.0f;

    /// One merged mesh: every member drawn with `Material` (a white one for the
    /// plain materials' batches, whose colours are in the vertices).
    struct Group {
        std::shared_ptr<Engine::Material> Material;
        bool CastShadows = true;
        MeshData Mesh;  // world space
        /// The same with the round details (parts under kDetailRadius) at half their
        /// sides (at least 4), for a view from afar; empty when no part has fewer then.
        MeshData Coarse;
        /// The largest of the parts drawn with fewer sides in `Coarse` (radius of its bounds, world units).
        float CoarseDetailRadius = 0;
    };

    /// Flags every MeshRenderer under `root` (itself included, inactive ones too)
    /// static; returns how many. They are merged at the next rebuild.
    static int Combine(GameObject& root);

    /// Static parts smaller than this (the radius of their bounds, in world units)
    /// are the small props' details (berries, pebbles, blades of grass) that the
    /// prop density thins.
    static constexpr float kDetailRadius = 0.3f;
    /// The share of small static parts drawn, in [0, 1] (1: all, the default). Which
    /// ones stay is fixed by where they stand, so the same ones show every time.
    static void SetPropDensity(float density);
    static float PropDensity();

    /// Rebuilds the batches if the static renderers changed since the last time.
    static StaticBatchStats Rebuild();
    /// The batches as of the last rebuild.
    static const std::vector<Group>& Groups();
    static StaticBatchStats Stats();
    /// Changes with every rebuild (the renderer re-uploads then).
    static std::uint64_t Version();
    /// True when `renderer` is drawn as part of a batch, or left out by the prop
    /// density (so not drawn on its own).
    static bool IsBatched(const MeshRenderer& renderer);

    /// Notes that the static renderers changed (MeshRenderer calls it).
    static void MarkChanged();
    /// Takes a renderer that is being disabled or destroyed out of the batches (MeshRenderer calls it).
    static void Release(MeshRenderer& renderer);
};

}  // namespace Engine
