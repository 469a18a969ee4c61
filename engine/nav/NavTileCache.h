// Internal: the tiled navigation mesh and the obstacles carved into it, on Detour's
// tile cache. The ground of every tile is rasterised once, at the bake; each
// NavMeshObstacle is one or a few tile-cache boxes, and adding, moving or removing
// one rebuilds only the tiles its boxes touch.
//
// Budget: Step rebuilds at most the given number of tiles; what is left waits for
// the next Step, and the mesh stays usable in between (the other tiles keep their
// polygons, agents keep walking). Changes are handed to Detour in batches that fit
// its queues (64 requests, 64 tiles), so no touched tile is ever dropped.
//
// Game code never sees this; NavMeshSurface.h and NavMeshAgent.h are the public side.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/nav/NavMeshBaker.h"

class dtNavMesh;
class dtTileCache;
struct dtTileCacheAlloc;

namespace Engine {
class NavMeshObstacle;
}

namespace Engine::Detail {

class NavTileCache {
public:
    NavTileCache();
    ~NavTileCache();
    NavTileCache(const NavTileCache&) = delete;
    NavTileCache& operator=(const NavTileCache&) = delete;

    /// Bakes every tile of the ground with `obstacles` carved in. False with `error`
    /// filled when the ground gives no mesh; the cache is then empty.
    bool Build(const BakeInput& ground, const BakeSettings& settings, const std::vector<NavMeshObstacle*>& obstacles,
               std::string& error);
    /// Takes `obstacle` again where it now stands: its old boxes go, its new ones come.
    void Queue(NavMeshObstacle& obstacle);
    /// Takes `obstacle` out of the mesh (it is disabled or destroyed); drops it from the queue.
    void Forget(NavMeshObstacle& obstacle);
    /// Rebuilds at most `tileBudget` tiles of the queued changes. Returns the tiles built.
    int Step(int tileBudget);
    /// True when every change is built into the mesh.
    bool UpToDate() const { return _detourUpToDate && _queued.empty() && _removals.empty(); }

    dtNavMesh* Mesh() const { return _mesh; }
    /// Polygons over every tile of the mesh.
    int PolygonCount() const;
    const TileGrid& Grid() const { return _grid; }

private:
    struct Box {
        Vector3 Center{0};
        Vector3 HalfExtents{0};  // grown by the agent radius on x and z
        float Yaw = 0;           // radians about +y; 0 for an axis-aligned box
        bool Oriented = false;
    };
    class Compressor;
    class MeshProcess;

    void Release();
    void Shapes(const NavMeshObstacle& obstacle, std::vector<Box>& boxes) const;
    /// Hands queued changes to Detour while they fit its queues; false when none was handed.
    bool Submit();
    /// Runs Detour until it has built every change handed to it (no budget: the bake only).
    void Drain();
    bool Touch(const float* bmin, const float* bmax);

    BakeSettings _settings;
    TileGrid _grid;
    dtNavMesh* _mesh = nullptr;
    dtTileCache* _cache = nullptr;
    std::unique_ptr<dtTileCacheAlloc> _alloc;
    std::unique_ptr<Compressor> _compressor;
    std::unique_ptr<MeshProcess> _process;
    std::vector<NavMeshObstacle*> _queued;   // obstacles to put in (again), in the order they changed
    std::vector<unsigned int> _removals;     // tile-cache boxes to take out
    bool _detourUpToDate = true;
    bool _warnedFull = false;
    bool _warnedBuild = false;
    // Scratch of one Submit: the distinct tiles touched so far and the requests made.
    std::vector<unsigned int> _touched;
    std::vector<Box> _boxes;
    int _requests = 0;
};

}  // namespace Engine::Detail
