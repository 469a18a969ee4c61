// Recast pipeline for one tile's ground: rasterise, filter, erode by the agent
// radius, then split the walkable cells into height layers and pack each for the
// tile cache. The tile's border (the erosion radius and a margin) is rasterised
// too, so that the ground's edges are eroded the same on both sides of a seam.
#include "engine/nav/NavMeshBaker.h"

#include <DetourAlloc.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>

namespace Engine::Detail {
namespace {

// Turns one tile's triangles into packed layers in a single pass through BuildTileLayers, reading
// the arrays that BakeInput's two Add methods fill. Each stage feeds the next: triangle areas,
// solid height field, compact height field, layer set, packed bytes. The deleters here let
// unique_ptr own the Recast objects, so a return at any stage frees them. The packed bytes have no
// such owner and pass to the caller through `layers`.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct LayerSetFree {
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

}  // namespace

// Returns the new vertex's index for use in AddTriangle: with two vertices stored, the third makes
// nine floats, and 9 / 3 - 1 = 2.
int BakeInput::AddVertex(float x, float y, float z) {
    Vertices.push_back(x);
    Vertices.push_back(y);
    Vertices.push_back(z);
    return static_cast<int>(Vertices.size() / 3) - 1;
}

// The arrays must grow together: triangle t has its corners at 3t to 3t + 2 and its flag at t. The
// indices are not checked here.
void BakeInput::AddTriangle(int a, int b, int c, bool blocking) {
    Triangles.push_back(a);
    Triangles.push_back(b);
    Triangles.push_back(c);
    Blocking.push_back(blocking);
}

// On failure, layers packed earlier in the call stay in `layers`, and the caller must free their
// data with dtFree.
bool BuildTileLayers(const BakeInput& input, const BakeSettings& settings, const TileGrid& grid, int tileX, int tileZ,
                     int maxLayers, dtTileCacheCompressor& compressor, std::vector<TileLayer>& layers,
                     std::string& error) {
    const int vertexCount = static_cast<int>(input.Vertices.size() / 3);
    const int triangleCount = static_cast<int>(input.Triangles.size() / 3);
    if (triangleCount == 0) return true;

    // False turns Recast's logging and timers off, so `error` is the only report of a failure.
    rcContext context(false);
    const float cs = settings.CellSize;
    const float ch = settings.CellHeight;
    // Height and radius round up and climb rounds down, so voxel rounding never grants more than
    // the settings allow. By default a radius of 0.5 over 0.3 cells gives 2 cells.
    const int walkableHeight = static_cast<int>(std::ceil(settings.AgentHeight / ch));
    const int walkableClimb = static_cast<int>(std::floor(settings.MaxClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(settings.AgentRadius / cs));
    // With the default radius of 2 cells the border is 5, so a 32-cell tile is rasterised as 42 by
    // 42 cells.
    const int border = walkableRadius + 3;
    const int size = grid.TileCells + 2 * border;
    const float tileWorld = static_cast<float>(grid.TileCells) * cs;
    // The volume starts a border before the tile's own corner. With the defaults, tile 1 covers
    // 9.6 to 19.2 from the origin but is rasterised from 8.1 to 20.7.
    float bmin[3] = {grid.Origin[0] + static_cast<float>(tileX) * tileWorld - static_cast<float>(border) * cs,
                     input.BoundsMin[1],
                     grid.Origin[2] + static_cast<float>(tileZ) * tileWorld - static_cast<float>(border) * cs};
    float bmax[3] = {bmin[0] + static_cast<float>(size) * cs, input.BoundsMax[1],
                     bmin[2] + static_cast<float>(size) * cs};

    // Walkable triangles by slope; blocking ones always null.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), RC_NULL_AREA);
    // The y part of a unit normal is the cosine of the slope, so 45 degrees asks for at least
    // about 0.707.
    const float walkableY = std::cos(settings.MaxSlope * 3.14159265f / 180.0f);
    for (int t = 0; t < triangleCount; ++t) {
        // A blocking triangle keeps its null area but is still rasterised, which is how it covers
        // the ground.
        if (input.Blocking[static_cast<std::size_t>(t)]) continue;
        const float* v0 = &input.Vertices[static_cast<std::size_t>(input.Triangles[3 * t]) * 3];
        const float* v1 = &input.Vertices[static_cast<std::size_t>(input.Triangles[3 * t + 1]) * 3];
        const float* v2 = &input.Vertices[static_cast<std::size_t>(input.Triangles[3 * t + 2]) * 3];
        const float e0[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
        const float e1[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
        float n[3];
        rcVcross(n, e0, e1);
        // A triangle without area has length 0; the test below checks that before dividing, and
        // the triangle stays null.
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Either winding counts: a designer's mirrored transform must not hide the ground.
        if (length > 0 && std::fabs(n[1]) / length >= walkableY) areas[static_cast<std::size_t>(t)] = RC_WALKABLE_AREA;
    }

    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, size, size, bmin, bmax, cs, ch)) {
        error = "out of memory for the height field";
        return false;
    }
    if (!rcRasterizeTriangles(&context, input.Vertices.data(), vertexCount, input.Triangles.data(), areas.data(),
                              triangleCount, *solid, walkableClimb)) {
        error = "rasterising failed";
        return false;
    }
    // This filter can make a null span walkable when it lies within a climb above a walkable one.
    // It runs first, since after the ledge filter it could bring back spans that one had removed.
    rcFilterLowHangingWalkableObstacles(&context, walkableClimb, *solid);
    rcFilterLedgeSpans(&context, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, walkableHeight, walkableClimb, *solid, *compact)) {
        error = "building the compact height field failed";
        return false;
    }
    // The compact field holds its own data, so the solid one is freed before the layers need
    // memory.
    solid.reset();
    if (compact->spanCount == 0) return true;  // nothing walkable in this tile
    std::unique_ptr<rcHeightfieldLayerSet, LayerSetFree> set(rcAllocHeightfieldLayerSet());
    // Erosion must come before the split, as the layers copy the areas it leaves. Passing `border`
    // cuts the margin off again, so each layer covers just the tile's own cells.
    if (!rcErodeWalkableArea(&context, walkableRadius, *compact) || !set ||
        !rcBuildHeightfieldLayers(&context, *compact, border, walkableHeight, *set)) {
        error = "building the height layers failed";
        return false;
    }

    // Layers beyond `maxLayers` are dropped without an error.
    for (int i = 0; i < set->nlayers && i < maxLayers; ++i) {
        const rcHeightfieldLayer& layer = set->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tileX;
        // Detour's tile y is the grid's z.
        header.ty = tileZ;
        header.tlayer = i;
        for (int k = 0; k < 3; ++k) {
            header.bmin[k] = layer.bmin[k];
            header.bmax[k] = layer.bmax[k];
        }
        // A layer is TileCells wide, so the grid's limit of 240 fits in a byte.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        TileLayer packed;
        // The packed data is a separate allocation, so it outlives the layer set freed on return.
        if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons,
                                                 &packed.Data, &packed.Size))) {
            error = "packing a tile layer failed (out of memory)";
            return false;
        }
        layers.push_back(packed);
    }
    return true;
}

}  // namespace Engine::Detail
