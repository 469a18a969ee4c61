// Internal: turns triangle soup into Detour navigation mesh data with Recast.
// Not for game code; NavMeshSurface.h is the public side.
#pragma once

#include <string>
#include <vector>

namespace Engine::Detail {

struct BakeSettings {
    float CellSize = 0.3f;      // world units, horizontal voxel size
    float CellHeight = 0.1f;    // world units, vertical voxel size
    float AgentRadius = 0.5f;
    float AgentHeight = 2.0f;
    float MaxClimb = 0.4f;
    float MaxSlope = 45.0f;     // degrees
};

/// Geometry to bake. Walkable triangles are kept when not steeper than MaxSlope;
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

struct BakeOutput {
    unsigned char* Data = nullptr;  // Detour tile data, allocated with dtAlloc; the caller frees it
    int Size = 0;
    int Polygons = 0;
};

/// Builds one Detour tile. False with `error` filled when the input gives no mesh.
bool BakeNavMeshData(const BakeInput& input, const BakeSettings& settings, BakeOutput& output, std::string& error);

}  // namespace Engine::Detail
