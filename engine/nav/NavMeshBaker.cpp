// Recast pipeline for one tile: rasterise, filter, erode by the agent radius,
// watershed regions, contours, polygons and the height detail, then pack for Detour.
#include "engine/nav/NavMeshBaker.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>

namespace Engine::Detail {
namespace {

struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Polygon flag every walkable polygon carries; Detour's default filter accepts it.
constexpr unsigned short kWalkFlag = 1;

}  // namespace

int BakeInput::AddVertex(float x, float y, float z) {
    Vertices.push_back(x);
    Vertices.push_back(y);
    Vertices.push_back(z);
    return static_cast<int>(Vertices.size() / 3) - 1;
}

void BakeInput::AddTriangle(int a, int b, int c, bool blocking) {
    Triangles.push_back(a);
    Triangles.push_back(b);
    Triangles.push_back(c);
    Blocking.push_back(blocking);
}

bool BakeNavMeshData(const BakeInput& input, const BakeSettings& settings, BakeOutput& output, std::string& error) {
    output = {};
    const int vertexCount = static_cast<int>(input.Vertices.size() / 3);
    const int triangleCount = static_cast<int>(input.Triangles.size() / 3);
    if (triangleCount == 0) {
        error = "no walkable ground";
        return false;
    }

    rcContext context(false);
    rcConfig config{};
    config.cs = settings.CellSize;
    config.ch = settings.CellHeight;
    config.walkableSlopeAngle = settings.MaxSlope;
    config.walkableHeight = static_cast<int>(std::ceil(settings.AgentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(settings.MaxClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(settings.AgentRadius / config.cs));
    config.maxEdgeLen = static_cast<int>(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.detailSampleDist = config.cs * 6.0f;
    config.detailSampleMaxError = config.ch;
    for (int i = 0; i < 3; ++i) {
        config.bmin[i] = input.BoundsMin[i];
        config.bmax[i] = input.BoundsMax[i];
    }
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    if (config.width <= 0 || config.height <= 0) {
        error = "the ground has no area";
        return false;
    }
    // Recast indexes vertices of a tile in 16 bits and grids beyond a few thousand
    // cells a side take seconds; refuse instead of stalling the scene start.
    if (config.width > 4096 || config.height > 4096) {
        error = "the ground is too large for its cell size (more than 4096 cells a side); raise CellSize";
        return false;
    }

    // Walkable triangles by slope; blocking ones always null.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), RC_NULL_AREA);
    const float walkableY = std::cos(settings.MaxSlope * 3.14159265f / 180.0f);
    for (int t = 0; t < triangleCount; ++t) {
        if (input.Blocking[static_cast<std::size_t>(t)]) continue;
        const float* v0 = &input.Vertices[static_cast<std::size_t>(input.Triangles[3 * t]) * 3];
        const float* v1 = &input.Vertices[static_cast<std::size_t>(input.Triangles[3 * t + 1]) * 3];
        const float* v2 = &input.Vertices[static_cast<std::size_t>(input.Triangles[3 * t + 2]) * 3];
        const float e0[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
        const float e1[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
        float n[3];
        rcVcross(n, e0, e1);
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Either winding counts: a designer's mirrored transform must not hide the ground.
        if (length > 0 && std::fabs(n[1]) / length >= walkableY) areas[static_cast<std::size_t>(t)] = RC_WALKABLE_AREA;
    }

    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax,
                                       config.cs, config.ch)) {
        error = "out of memory for the height field";
        return false;
    }
    if (!rcRasterizeTriangles(&context, input.Vertices.data(), vertexCount, input.Triangles.data(), areas.data(),
                              triangleCount, *solid, config.walkableClimb)) {
        error = "rasterising failed";
        return false;
    }
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> compact(rcAllocCompactHeightfield());
    if (!compact ||
        !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact)) {
        error = "building the compact height field failed";
        return false;
    }
    solid.reset();
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact) || !rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea)) {
        error = "building the regions failed";
        return false;
    }

    std::unique_ptr<rcContourSet, ContoursFree> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours)) {
        error = "building the contours failed";
        return false;
    }
    std::unique_ptr<rcPolyMesh, PolyMeshFree> mesh(rcAllocPolyMesh());
    if (!mesh || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *mesh)) {
        error = "building the polygons failed";
        return false;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailFree> detail(rcAllocPolyMeshDetail());
    if (!detail ||
        !rcBuildPolyMeshDetail(&context, *mesh, *compact, config.detailSampleDist, config.detailSampleMaxError, *detail)) {
        error = "building the height detail failed";
        return false;
    }
    if (mesh->npolys == 0) {
        error = "nothing is walkable (the agent radius or the obstacles cover the ground)";
        return false;
    }

    for (int i = 0; i < mesh->npolys; ++i) {
        mesh->flags[i] = mesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
        mesh->areas[i] = 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = mesh->flags;
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = settings.AgentHeight;
    params.walkableRadius = settings.AgentRadius;
    params.walkableClimb = settings.MaxClimb;
    for (int i = 0; i < 3; ++i) {
        params.bmin[i] = mesh->bmin[i];
        params.bmax[i] = mesh->bmax[i];
    }
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &output.Data, &output.Size)) {
        error = "packing the mesh for Detour failed (too many vertices for one tile?)";
        return false;
    }
    output.Polygons = mesh->npolys;
    return true;
}

}  // namespace Engine::Detail
