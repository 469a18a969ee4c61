// The tiled navigation mesh: baking every tile's ground, turning obstacles into
// tile-cache boxes, and handing their changes to Detour a batch at a time.
#include "engine/nav/NavTileCache.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshSurface.h"

namespace Engine::Detail {
namespace {

// Floor levels one tile may hold (the ground and what stands over it).
constexpr int kMaxLayers = 4;
// Detour's own queues: obstacle requests waiting, and tiles waiting to be built.
constexpr int kMaxRequests = 64;
constexpr int kMaxQueuedTiles = 64;
// Detour's polygon references hold 22 bits of tile and polygon index together.
constexpr int kRefBits = 22;
constexpr int kMaxTileBits = 12;
// Obstacle references keep 16 bits of index.
constexpr int kMaxObstacles = 65535;
// A box larger than this many tiles is cut into pieces (Detour marks at most 8 per box).
constexpr int kMaxTouchedPerBox = DT_MAX_TOUCHED_TILES;
constexpr int kMaxPiecesPerSide = 8;
constexpr unsigned short kWalkFlag = 1;  // every walkable polygon; Detour's default filter accepts it

int NextPowerOfTwo(int value) {
    int result = 1;
    while (result < value) result *= 2;
    return result;
}

int Log2(int powerOfTwo) {
    int bits = 0;
    while ((1 << bits) < powerOfTwo) ++bits;
    return bits;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The layers are a few kilobytes a tile; kept as they are, decompressing is a copy.
class NavTileCache::Compressor final : public dtTileCacheCompressor {
public:
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Flags each built polygon walkable, and during the bake notes which tiles are built.
class NavTileCache::MeshProcess final : public dtTileCacheMeshProcess {
public:
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            polyFlags[i] = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? kWalkFlag : 0;
            polyAreas[i] = 0;
        }
        if (Built.empty()) return;
        const int index = (params->tileY * TilesX + params->tileX) * kMaxLayers + params->tileLayer;
        if (index >= 0 && index < static_cast<int>(Built.size())) Built[static_cast<std::size_t>(index)] = true;
    }
    std::vector<bool> Built;  // per tile and layer, only while baking
    int TilesX = 0;
};

NavTileCache::NavTileCache()
    : _alloc(std::make_unique<dtTileCacheAlloc>()),
      _compressor(std::make_unique<Compressor>()),
      _process(std::make_unique<MeshProcess>()) {}

NavTileCache::~NavTileCache() { Release(); }

void NavTileCache::Release() {
    if (_cache) dtFreeTileCache(_cache);
    if (_mesh) dtFreeNavMesh(_mesh);
    _cache = nullptr;
    _mesh = nullptr;
    _queued.clear();
    _removals.clear();
    _detourUpToDate = true;
    _warnedFull = false;
}

bool NavTileCache::Build(const BakeInput& ground, const BakeSettings& settings,
                         const std::vector<NavMeshObstacle*>& obstacles, std::string& error) {
    Release();
    if (ground.Triangles.empty()) {
        error = "no walkable ground";
        return false;
    }
    _settings = settings;
    const float cs = settings.CellSize;
    const int cellsX = static_cast<int>(std::ceil((ground.BoundsMax[0] - ground.BoundsMin[0]) / cs));
    const int cellsZ = static_cast<int>(std::ceil((ground.BoundsMax[2] - ground.BoundsMin[2]) / cs));
    if (cellsX <= 0 || cellsZ <= 0) {
        error = "the ground has no area";
        return false;
    }
    // Grids beyond a few thousand cells a side take seconds; refuse instead of stalling the scene start.
    if (cellsX > 4096 || cellsZ > 4096) {
        error = "the ground is too large for its cell size (more than 4096 cells a side); raise CellSize";
        return false;
    }
    _grid = {};
    for (int i = 0; i < 3; ++i) _grid.Origin[i] = ground.BoundsMin[i];
    // Tiles of about ten units: small enough that a felled tree rebuilds little,
    // large enough that a big ground stays within the references' tile bits.
    _grid.TileCells = 32;
    for (;;) {
        _grid.TilesX = (cellsX + _grid.TileCells - 1) / _grid.TileCells;
        _grid.TilesZ = (cellsZ + _grid.TileCells - 1) / _grid.TileCells;
        if (_grid.TilesX * _grid.TilesZ * kMaxLayers <= (1 << kMaxTileBits) || _grid.TileCells >= 128) break;
        _grid.TileCells *= 2;
    }
    const int tileSlots = NextPowerOfTwo(_grid.TilesX * _grid.TilesZ * kMaxLayers);
    const int tileBits = Log2(tileSlots);
    if (tileBits > kMaxTileBits) {
        error = "the ground is too large for its cell size (too many tiles); raise CellSize";
        return false;
    }

    int pieces = 0;
    for (const NavMeshObstacle* obstacle : obstacles) {
        Shapes(*obstacle, _boxes);
        pieces += static_cast<int>(_boxes.size());
    }
    dtTileCacheParams cacheParams{};
    for (int i = 0; i < 3; ++i) cacheParams.orig[i] = _grid.Origin[i];
    cacheParams.cs = cs;
    cacheParams.ch = settings.CellHeight;
    cacheParams.width = _grid.TileCells;
    cacheParams.height = _grid.TileCells;
    cacheParams.walkableHeight = settings.AgentHeight;
    cacheParams.walkableRadius = settings.AgentRadius;
    cacheParams.walkableClimb = settings.MaxClimb;
    cacheParams.maxSimplificationError = 1.3f;
    cacheParams.maxTiles = _grid.TilesX * _grid.TilesZ * kMaxLayers;
    // Room for the buildings still to rise and the trees still to grow.
    cacheParams.maxObstacles = std::min(kMaxObstacles, std::max(1024, NextPowerOfTwo(4 * pieces)));
    _cache = dtAllocTileCache();
    if (!_cache || dtStatusFailed(_cache->init(&cacheParams, _alloc.get(), _compressor.get(), _process.get()))) {
        Release();
        error = "out of memory for the tile cache";
        return false;
    }
    dtNavMeshParams meshParams{};
    for (int i = 0; i < 3; ++i) meshParams.orig[i] = _grid.Origin[i];
    meshParams.tileWidth = static_cast<float>(_grid.TileCells) * cs;
    meshParams.tileHeight = meshParams.tileWidth;
    meshParams.maxTiles = tileSlots;
    meshParams.maxPolys = 1 << (kRefBits - tileBits);
    _mesh = dtAllocNavMesh();
    if (!_mesh || dtStatusFailed(_mesh->init(&meshParams))) {
        Release();
        error = "out of memory for the navigation mesh";
        return false;
    }

    std::vector<TileLayer> layers;
    for (int z = 0; z < _grid.TilesZ; ++z)
        for (int x = 0; x < _grid.TilesX; ++x) {
            layers.clear();
            if (!BuildTileLayers(ground, settings, _grid, x, z, kMaxLayers, *_compressor, layers, error)) {
                for (TileLayer& layer : layers) dtFree(layer.Data);
                Release();
                return false;
            }
            for (TileLayer& layer : layers)
                if (dtStatusFailed(_cache->addTile(layer.Data, layer.Size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
                    dtFree(layer.Data);
        }

    // The obstacles, a batch at a time; each batch builds the tiles it touches.
    _process->TilesX = _grid.TilesX;
    _process->Built.assign(static_cast<std::size_t>(cacheParams.maxTiles), false);
    for (NavMeshObstacle* obstacle : obstacles) Queue(*obstacle);
    while (Submit()) Drain();
    // Then every tile no obstacle touched.
    for (int i = 0; i < _cache->getTileCount(); ++i) {
        const dtCompressedTile* tile = _cache->getTile(i);
        if (!tile->header) continue;
        const int index = (tile->header->ty * _grid.TilesX + tile->header->tx) * kMaxLayers + tile->header->tlayer;
        if (_process->Built[static_cast<std::size_t>(index)]) continue;
        if (dtStatusFailed(_cache->buildNavMeshTile(_cache->getTileRef(tile), _mesh))) {
            _process->Built.clear();
            Release();
            error = "building a tile's polygons failed (out of memory)";
            return false;
        }
    }
    _process->Built.clear();
    if (PolygonCount() == 0) {
        Release();
        error = "nothing is walkable (the agent radius or the obstacles cover the ground)";
        return false;
    }
    return true;
}

void NavTileCache::Shapes(const NavMeshObstacle& obstacle, std::vector<Box>& boxes) const {
    boxes.clear();
    const Transform& transform = obstacle.GetTransform();
    const Quaternion rotation = transform.Rotation();
    const Vector3 xAxis = rotation * Vector3(1, 0, 0);
    const Vector3 yAxis = rotation * Vector3(0, 1, 0);
    Box box;
    if (yAxis.y > 0.9999f) {
        // Upright: a box turned about y, as Detour carves it.
        box.Center = transform.TransformPoint(obstacle.Center);
        box.HalfExtents = glm::abs(obstacle.Size) * glm::abs(transform.LossyScale()) * 0.5f;
        box.Yaw = std::atan2(-xAxis.z, xAxis.x);
        const float quarter = 1.5707963f;
        const float turns = std::round(box.Yaw / quarter);
        if (std::fabs(box.Yaw - turns * quarter) < 1e-3f) {
            // A quarter turn is still axis-aligned, with x and z swapped.
            if (static_cast<int>(turns) % 2 != 0) std::swap(box.HalfExtents.x, box.HalfExtents.z);
            box.Yaw = 0;
        }
        box.Oriented = box.Yaw != 0;
    } else {
        // Tilted: the axis-aligned box round its corners.
        Vector3 low(1e30f), high(-1e30f);
        const Vector3 half = glm::abs(obstacle.Size) * 0.5f;
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
            const Vector3 p = transform.TransformPoint(obstacle.Center + corner);
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        box.Center = (low + high) * 0.5f;
        box.HalfExtents = (high - low) * 0.5f;
    }
    if (!Finite(box.Center) || !Finite(box.HalfExtents) || box.HalfExtents.x <= 0 || box.HalfExtents.z <= 0) return;
    // The ground is eroded by the agent radius at its edges; an obstacle is grown by
    // it, so that an agent's centre keeps a radius away. Ground under the box with
    // less than an agent's height of room is blocked too, and so is its top.
    const float bottom = box.Center.y - box.HalfExtents.y - _settings.AgentHeight;
    const float top = box.Center.y + box.HalfExtents.y + _settings.MaxClimb;
    box.Center.y = (bottom + top) * 0.5f;
    box.HalfExtents.y = (top - bottom) * 0.5f;
    box.HalfExtents.x += _settings.AgentRadius;
    box.HalfExtents.z += _settings.AgentRadius;

    // Detour carves a box into at most 8 tiles: a larger one is cut into pieces of
    // at most half a tile a side (each then touches at most four tiles).
    const float tile = static_cast<float>(_grid.TileCells) * _settings.CellSize;
    const float reach = box.Oriented ? 1.41f * std::max(box.HalfExtents.x, box.HalfExtents.z) : 0.0f;
    const float spanX = 2.0f * (box.Oriented ? reach : box.HalfExtents.x);
    const float spanZ = 2.0f * (box.Oriented ? reach : box.HalfExtents.z);
    const int tilesX = static_cast<int>(std::ceil(spanX / tile)) + 1;
    const int tilesZ = static_cast<int>(std::ceil(spanZ / tile)) + 1;
    if (tilesX * tilesZ <= kMaxTouchedPerBox) {
        boxes.push_back(box);
        return;
    }
    const int piecesX = std::clamp(static_cast<int>(std::ceil(4.0f * box.HalfExtents.x / tile)), 1, kMaxPiecesPerSide);
    const int piecesZ = std::clamp(static_cast<int>(std::ceil(4.0f * box.HalfExtents.z / tile)), 1, kMaxPiecesPerSide);
    const float c = std::cos(box.Yaw), s = std::sin(box.Yaw);
    for (int i = 0; i < piecesX; ++i)
        for (int k = 0; k < piecesZ; ++k) {
            Box piece = box;
            piece.HalfExtents.x = box.HalfExtents.x / static_cast<float>(piecesX);
            piece.HalfExtents.z = box.HalfExtents.z / static_cast<float>(piecesZ);
            const float lx = -box.HalfExtents.x + piece.HalfExtents.x * static_cast<float>(2 * i + 1);
            const float lz = -box.HalfExtents.z + piece.HalfExtents.z * static_cast<float>(2 * k + 1);
            // The same turn about y as the box's own (x' = x cos + z sin, z' = z cos - x sin).
            piece.Center.x = box.Center.x + lx * c + lz * s;
            piece.Center.z = box.Center.z - lx * s + lz * c;
            boxes.push_back(piece);
        }
}

void NavTileCache::Queue(NavMeshObstacle& obstacle) {
    _removals.insert(_removals.end(), obstacle._pieces.begin(), obstacle._pieces.end());
    obstacle._pieces.clear();
    if (!obstacle._queued) {
        obstacle._queued = true;
        _queued.push_back(&obstacle);
    }
}

void NavTileCache::Forget(NavMeshObstacle& obstacle) {
    _removals.insert(_removals.end(), obstacle._pieces.begin(), obstacle._pieces.end());
    obstacle._pieces.clear();
    if (obstacle._queued) {
        obstacle._queued = false;
        std::erase(_queued, &obstacle);
    }
}

// Adds the tiles in the bounds to this batch's set; false (and nothing added) when
// the set would outgrow Detour's queue of tiles to build.
bool NavTileCache::Touch(const float* bmin, const float* bmax) {
    dtCompressedTileRef found[128];
    int count = 0;
    _cache->queryTiles(bmin, bmax, found, &count, 128);
    int fresh = 0;
    for (int i = 0; i < count; ++i)
        if (std::find(_touched.begin(), _touched.end(), found[i]) == _touched.end()) ++fresh;
    if (static_cast<int>(_touched.size()) + fresh > kMaxQueuedTiles || count == 128) return false;
    for (int i = 0; i < count; ++i)
        if (std::find(_touched.begin(), _touched.end(), found[i]) == _touched.end()) _touched.push_back(found[i]);
    return true;
}

bool NavTileCache::Submit() {
    if (!_cache) return false;
    _touched.clear();
    _requests = 0;
    bool handed = false;
    std::size_t removed = 0;
    for (; removed < _removals.size(); ++removed) {
        const unsigned int ref = _removals[removed];
        const dtTileCacheObstacle* obstacle = _cache->getObstacleByRef(ref);
        if (!obstacle || obstacle->state == DT_OBSTACLE_EMPTY) continue;  // never made (the cache was full)
        const std::vector<unsigned int> before = _touched;
        bool fits = _requests + 1 <= kMaxRequests;
        for (int i = 0; fits && i < obstacle->ntouched; ++i)
            if (std::find(_touched.begin(), _touched.end(), obstacle->touched[i]) == _touched.end()) {
                if (static_cast<int>(_touched.size()) >= kMaxQueuedTiles) fits = false;
                else _touched.push_back(obstacle->touched[i]);
            }
        if (!fits) {
            _touched = before;
            break;
        }
        _cache->removeObstacle(ref);
        ++_requests;
        handed = true;
    }
    _removals.erase(_removals.begin(), _removals.begin() + static_cast<std::ptrdiff_t>(removed));

    std::size_t added = 0;
    for (; added < _queued.size(); ++added) {
        NavMeshObstacle& obstacle = *_queued[added];
        Shapes(obstacle, _boxes);
        bool fits = _requests + static_cast<int>(_boxes.size()) <= kMaxRequests;
        const std::vector<unsigned int> before = _touched;
        for (const Box& box : _boxes) {
            if (!fits) break;
            const float reach = 1.41f * std::max(box.HalfExtents.x, box.HalfExtents.z);  // Detour's bounds of a turned box
            const Vector3 half = box.Oriented ? Vector3(reach, box.HalfExtents.y, reach) : box.HalfExtents;
            const Vector3 low = box.Center - half, high = box.Center + half;
            const float bmin[3] = {low.x, low.y, low.z}, bmax[3] = {high.x, high.y, high.z};
            fits = Touch(bmin, bmax);
        }
        // One obstacle alone always goes: pieces keep it within Detour's queues.
        if (!fits && handed) {
            _touched = before;
            break;
        }
        for (const Box& box : _boxes) {
            dtObstacleRef ref = 0;
            dtStatus status;
            if (box.Oriented) {
                const float center[3] = {box.Center.x, box.Center.y, box.Center.z};
                const float half[3] = {box.HalfExtents.x, box.HalfExtents.y, box.HalfExtents.z};
                status = _cache->addBoxObstacle(center, half, box.Yaw, &ref);
            } else {
                const Vector3 low = box.Center - box.HalfExtents, high = box.Center + box.HalfExtents;
                const float bmin[3] = {low.x, low.y, low.z}, bmax[3] = {high.x, high.y, high.z};
                status = _cache->addBoxObstacle(bmin, bmax, &ref);
            }
            if (dtStatusFailed(status)) {
                if (!_warnedFull) {
                    _warnedFull = true;
                    Debug::LogError(fmt::format(
                        "Navigation: no room for the obstacle on '{}' ({} obstacle boxes at most); agents will walk "
                        "through it",
                        obstacle.GetGameObject().Name(), _cache->getObstacleCount()));
                }
                continue;
            }
            obstacle._pieces.push_back(ref);
            ++_requests;
        }
        obstacle._queued = false;
        handed = true;
    }
    _queued.erase(_queued.begin(), _queued.begin() + static_cast<std::ptrdiff_t>(added));
    if (handed) _detourUpToDate = false;
    return handed;
}

void NavTileCache::Drain() {
    // Each call builds one tile; a batch is at most kMaxQueuedTiles of them.
    for (int guard = 0; !_detourUpToDate && guard <= kMaxQueuedTiles + 1; ++guard) {
        bool upToDate = false;
        _cache->update(0, _mesh, &upToDate);
        _detourUpToDate = upToDate;
    }
}

int NavTileCache::Step(int tileBudget) {
    if (!_cache) return 0;
    int built = 0;
    while (built < tileBudget) {
        if (_detourUpToDate && !Submit()) break;
        bool upToDate = false;
        if (dtStatusFailed(_cache->update(0, _mesh, &upToDate)) && !_warnedBuild) {
            _warnedBuild = true;
            Debug::LogError("Navigation: rebuilding a tile failed (out of memory); it keeps its old shape");
        }
        _detourUpToDate = upToDate;
        ++built;
    }
    return built;
}

int NavTileCache::PolygonCount() const {
    if (!_mesh) return 0;
    const dtNavMesh& mesh = *_mesh;
    int polygons = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header) polygons += tile->header->polyCount;
    }
    return polygons;
}

}  // namespace Engine::Detail
