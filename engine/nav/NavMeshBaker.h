// Internal: rasterises the walkable ground of one navigation tile with Recast into
// tile-cache layers (one per floor level the tile holds). Obstacles are not part of
// it: the tile cache marks them on the layers when it builds the tile's polygons.
// Not for game code; NavMeshSurface.h is the public side.
#pragma once

#include <string>
#include <vector>

struct dtTileCacheCompressor;

namespace Engine::Detail {

struct BakeSettings {
    float CellSize = 0.3f;      // world units, horizontal voxel size
    float CellHeight = 0.1f;    // world units, vertical voxel size
    float AgentRadius = 0.5f;
    float AgentHeight = 2.0f;
    float MaxClimb = 0.4f;
    float MaxSlope = 45.0f;     // degrees
};

/// The ground to bake. Walkable triangles are kept when not steeper than MaxSlope;
/// blocking ones mark everything they cover (up to their top) unwalkable.
struct BakeInput {
    std::vector<float> Vertices;   // (x, y, z) per vertex, world units
    std::vector<int> Triangles;    // three vertex indices per triangle
    std::vector<bool> Blocking;    // one per triangle
    float BoundsMin[3] = {0, 0, 0};  // baked volume; x and z usually the ground's
    float BoundsMax[3] = {0, 0, 0};

    void AddTriangle(int a, int b, int c, bool blocking);
    int AddVertex(float x, float y, float z);
};

/// Where tile (0, 0) starts and how large a tile is.
struct TileGrid {
    float Origin[3] = {0, 0, 0};  // world units: the low corner of tile (0, 0)
    int TileCells = 32;           // cells along each side of a tile [Limits: 8..240]
    int TilesX = 0;               // tiles along x
    int TilesZ = 0;               // tiles along z
};

/// One layer packed for dtTileCache::addTile (allocated with dtAlloc; the cache frees it).
struct TileLayer {
    unsigned char* Data = nullptr;
    int Size = 0;
};

/// Rasterises tile (`tileX`, `tileZ`) of `grid` and appends its layers (at most
/// `maxLayers`) to `layers`. A tile without walkable ground gives no layer and
/// succeeds. False with `error` filled when Recast fails (out of memory).
bool BuildTileLayers(const BakeInput& input, const BakeSettings& settings, const TileGrid& grid, int tileX, int tileZ,
                     int maxLayers, dtTileCacheCompressor& compressor, std::vector<TileLayer>& layers,
                     std::string& error);

}  // namespace Engine::Detail
