// The navigation system: baking from the loaded scenes, the obstacle updates of
// each frame, the crowd and the per-frame step of every agent (see NavMeshAgent.h
// for the frame and lifetime rules).
#include "engine/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBaker.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavTileCache.h"

namespace Engine::Detail {
namespace {

// How far from the mesh a point may be to count as on it (half extents, world units).
const Vector3 kSnapExtents{2.0f, 4.0f, 2.0f};
// Outside moves longer than this jump (Warp) instead of sliding along the mesh.
constexpr float kSlideLimit = 2.0f;
// An agent with a stopping distance of 0 counts as arrived this close to its end.
constexpr float kArriveEpsilon = 0.05f;
// A destination moved by less than this slides the path's end instead of replanning.
constexpr float kSlideTargetLimit = 1.0f;
// Walk: a step that gets this share of its length on counts as free; a slide along
// an edge shorter than the second share counts as head-on. Going round looks this far
// (world units) to the side and on, and needs this share of it won on.
constexpr float kWalkFreeShare = 0.95f;
constexpr float kWalkHeadOnShare = 0.25f;
constexpr float kWalkRoundReach = 1.5f;
constexpr float kWalkRoundNeeded = 0.5f;
constexpr int kInitialCapacity = 128;
constexpr int kMaxCorners = 256;
constexpr int kMaxPathPolygons = 1024;  // a long way over tiles crosses many polygons
constexpr int kQueryNodes = 4096;
constexpr float kSeparationWeight = 2.0f;
// Velocity-obstacle sampling (indices of the settings made in MakeCrowd): agents
// near the focus (the agent steered by hand, else the first one) in a crowd of
// ordinary size sample finely; far ones and those of a large crowd coarsely. The
// far ones only walk to catch up, where a coarser choice of velocity goes unseen,
// and a large crowd must stay cheap. Both keep separation, so formations stay smooth.
// The coarse ones also look for neighbours and walls over half the distance: in a
// formation the six nearest neighbours avoidance weighs are within it anyway.
constexpr unsigned char kAvoidanceNear = 1;
constexpr unsigned char kAvoidanceCoarse = 0;
constexpr float kQueryRangeNear = 12.0f;   // agent radii
constexpr float kQueryRangeCoarse = 6.0f;
constexpr float kFocusRadius = 10.0f;  // world units
constexpr int kLargeCrowd = 48;        // agents in the crowd

float SafePositive(float value, float fallback) { return std::isfinite(value) && value > 0 ? value : fallback; }
float SafeNonNegative(float value) { return std::isfinite(value) && value > 0 ? value : 0.0f; }

bool Pending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

Vector3 ToVector(const float* v) { return {v[0], v[1], v[2]}; }

bool LiveAndEnabled(const Component& component) {
    return component.Enabled() && component.GetGameObject().ActiveInHierarchy() &&
           !component.GetGameObject().IsDestroyRequested();
}

// Collects the ground rectangles of the loaded scenes (obstacles are the tile cache's).
bool CollectGeometry(BakeInput& input, BakeSettings& settings, std::string& firstSurface) {
    std::vector<NavMeshSurface*> surfaces = FindObjectsOfType<NavMeshSurface>();
    std::erase_if(surfaces, [](NavMeshSurface* s) { return !LiveAndEnabled(*s); });
    if (surfaces.empty()) return false;
    const NavMeshSurface& first = *surfaces.front();
    firstSurface = first.GetGameObject().Name();
    settings.AgentRadius = SafePositive(first.AgentRadius, 0.5f);
    settings.AgentHeight = SafePositive(first.AgentHeight, 2.0f);
    settings.MaxClimb = SafeNonNegative(first.MaxClimb);
    settings.MaxSlope = std::isfinite(first.MaxSlope) ? std::clamp(first.MaxSlope, 0.0f, 90.0f) : 45.0f;
    settings.CellSize = std::isfinite(first.CellSize) ? std::clamp(first.CellSize, 0.05f, 2.0f) : 0.3f;
    settings.CellHeight = std::min(0.1f, settings.CellSize);

    Vector3 low(1e30f), high(-1e30f);
    for (NavMeshSurface* surface : surfaces) {
        const Transform& transform = surface->GetTransform();
        const float hx = surface->Size.x * 0.5f, hz = surface->Size.y * 0.5f;
        int index[4];
        const float signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (int i = 0; i < 4; ++i) {
            const Vector3 p = transform.TransformPoint(surface->Center + Vector3(signs[i][0] * hx, 0, signs[i][1] * hz));
            index[i] = input.AddVertex(p.x, p.y, p.z);
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        input.AddTriangle(index[0], index[1], index[2], false);
        input.AddTriangle(index[0], index[2], index[3], false);
    }
    input.BoundsMin[0] = low.x;
    input.BoundsMin[1] = low.y - 1.0f;
    input.BoundsMin[2] = low.z;
    input.BoundsMax[0] = high.x;
    input.BoundsMax[1] = high.y + settings.AgentHeight + 1.0f;
    input.BoundsMax[2] = high.z;
    return true;
}

}  // namespace

NavWorld::NavWorld() = default;
NavWorld::~NavWorld() = default;

NavWorld& NavWorld::Current() {
    // Never destroyed, so that a Runtime ending late at exit never sees a dead system.
    static NavWorld* world = new NavWorld();
    return *world;
}

void NavWorld::AttachToCurrentRuntime() {
    Engine::AttachToCurrentRuntime(*this, _attached);
}

void NavWorld::MarkDirty() {
    AttachToCurrentRuntime();
    _dirty = true;
}

void NavWorld::Release() {
    if (_crowd) dtFreeCrowd(_crowd);
    if (_query) dtFreeNavMeshQuery(_query);
    _tiles.reset();
    _crowd = nullptr;
    _query = nullptr;
    _mesh = nullptr;
    _capacity = 0;
    _tilesLastStep = 0;
    _bySlot.clear();
    for (NavMeshAgent* agent : _agents) agent->_slot = -1;
    for (NavMeshObstacle* obstacle : _obstacles) {
        obstacle->_pieces.clear();
        obstacle->_queued = false;
    }
}

int NavWorld::PolygonCount() const { return _tiles ? _tiles->PolygonCount() : 0; }

bool NavWorld::UpToDate() const { return !_tiles || _tiles->UpToDate(); }

void NavWorld::SetTileBudget(int tilesPerStep) { _tileBudget = std::max(1, tilesPerStep); }

void NavWorld::Register(NavMeshObstacle& obstacle) {
    AttachToCurrentRuntime();
    if (obstacle._registered) return;
    obstacle._registered = true;
    _obstacles.push_back(&obstacle);
    if (_tiles) _tiles->Queue(obstacle);
}

void NavWorld::Unregister(NavMeshObstacle& obstacle) {
    if (!obstacle._registered) return;
    if (_tiles) _tiles->Forget(obstacle);
    obstacle._pieces.clear();
    obstacle._queued = false;
    std::erase(_obstacles, &obstacle);
    obstacle._registered = false;
}

void NavWorld::Moved(NavMeshObstacle& obstacle) {
    if (obstacle._registered && _tiles) _tiles->Queue(obstacle);
}

bool NavWorld::EnsureMesh() {
    if (_dirty) Bake();
    return _mesh != nullptr;
}

bool NavWorld::Bake() {
    AttachToCurrentRuntime();
    _dirty = false;
    Release();
    if (!Runtime::CurrentOrNull()) return false;

    const auto started = std::chrono::steady_clock::now();
    BakeInput input;
    BakeSettings settings;
    std::string surfaceName;
    if (!CollectGeometry(input, settings, surfaceName)) {
        if (!_agents.empty() && !_warnedNoSurface) {
            _warnedNoSurface = true;
            Debug::LogWarning(
                "Navigation: no enabled NavMeshSurface in the loaded scenes, so agents cannot move; add one to the "
                "scene's ground object");
        }
        return false;
    }
    _warnedNoSurface = false;
    std::vector<NavMeshObstacle*> obstacles;
    for (NavMeshObstacle* obstacle : _obstacles)
        if (LiveAndEnabled(*obstacle)) obstacles.push_back(obstacle);
    _tiles = std::make_unique<NavTileCache>();
    std::string error;
    if (!_tiles->Build(input, settings, obstacles, error)) {
        _tiles.reset();
        Debug::LogError(fmt::format("Navigation mesh not baked from surface '{}': {}", surfaceName, error));
        return false;
    }
    _mesh = _tiles->Mesh();
    _query = dtAllocNavMeshQuery();
    if (!_query || dtStatusFailed(_query->init(_mesh, kQueryNodes))) {
        Release();
        Debug::LogError("Navigation mesh not baked: out of memory for the path query");
        return false;
    }
    _crowdRadius = settings.AgentRadius;
    for (NavMeshAgent* agent : _agents) _crowdRadius = std::max(_crowdRadius, SafePositive(agent->Radius, 0.5f));
    int capacity = kInitialCapacity;
    while (capacity < static_cast<int>(_agents.size())) capacity *= 2;
    if (!MakeCrowd(capacity)) {
        Release();
        Debug::LogError("Navigation mesh not baked: out of memory for the crowd");
        return false;
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const TileGrid& grid = _tiles->Grid();
    Debug::Log(fmt::format("Navigation mesh baked in {:.1f} ms ({} by {} tiles, {} polygons)", milliseconds, grid.TilesX,
                           grid.TilesZ, PolygonCount()));
    for (std::size_t i = 0; i < _agents.size(); ++i) Join(*_agents[i]);
    return true;
}

bool NavWorld::MakeCrowd(int capacity) {
    if (_crowd) dtFreeCrowd(_crowd);
    _crowd = dtAllocCrowd();
    for (NavMeshAgent* agent : _agents) agent->_slot = -1;
    _bySlot.assign(static_cast<std::size_t>(capacity), nullptr);
    _capacity = capacity;
    if (!_crowd || !_crowd->init(capacity, _crowdRadius, _mesh)) {
        if (_crowd) dtFreeCrowd(_crowd);
        _crowd = nullptr;
        _capacity = 0;
        _bySlot.clear();
        return false;
    }
    // Four qualities of velocity-obstacle sampling, cheapest first.
    const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    dtObstacleAvoidanceParams params = *_crowd->getObstacleAvoidanceParams(0);
    params.velBias = 0.5f;
    for (int i = 0; i < 4; ++i) {
        params.adaptiveDivs = levels[i][0];
        params.adaptiveRings = levels[i][1];
        params.adaptiveDepth = levels[i][2];
        _crowd->setObstacleAvoidanceParams(i, &params);
    }
    return true;
}

bool NavWorld::Nearest(const Vector3& point, const Vector3& halfExtents, Vector3& nearest,
                       unsigned int& polygon) const {
    if (!_query || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float result[3];
    const float center[3] = {point.x, point.y, point.z};
    // Most points asked about lie on the mesh or next to it, and the wide box of a snap
    // holds dozens of polygons, each measured. A narrow box of the same height is asked
    // first. Its answer is the wide box's whenever the polygon it finds is nearer than
    // the narrow box's half width: every polygon it left out lies at least that far off
    // sideways, so none of them could have been nearer (and the polygons it did see
    // come in the same order, so a tie goes the same way).
    constexpr float kNarrow = 0.5f;
    if (halfExtents.x > kNarrow && halfExtents.z > kNarrow) {
        const float narrow[3] = {kNarrow, halfExtents.y, kNarrow};
        bool over = false;
        if (dtStatusSucceed(_query->findNearestPoly(center, narrow, &filter, &ref, result, &over)) && ref != 0) {
            // The distance the query ranks by: straight to the nearest point, or, over a
            // polygon, the height beyond what an agent climbs.
            float distanceSquared = dtVdistSqr(center, result);
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            if (over && dtStatusSucceed(_mesh->getTileAndPolyByRef(ref, &tile, &poly))) {
                const float above = std::abs(center[1] - result[1]) - tile->header->walkableClimb;
                distanceSquared = above > 0 ? above * above : 0;
            }
            // With room for rounding: near the edge the wide box decides.
            if (distanceSquared < 0.8f * kNarrow * kNarrow) {
                nearest = ToVector(result);
                polygon = ref;
                return true;
            }
        }
    }
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    if (dtStatusFailed(_query->findNearestPoly(center, extents, &filter, &ref, result)) || ref == 0) return false;
    nearest = ToVector(result);
    polygon = ref;
    return true;
}

bool NavWorld::Path(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) const {
    corners.clear();
    unsigned int start = 0;
    unsigned int end = 0;
    Vector3 startPoint;
    Vector3 endPoint;
    if (!Nearest(from, kSnapExtents, startPoint, start) || !Nearest(to, kSnapExtents, endPoint, end)) return false;
    static dtPolyRef polygons[kMaxPathPolygons];
    int polygonCount = 0;
    const dtQueryFilter filter;
    const float a[3] = {startPoint.x, startPoint.y, startPoint.z};
    const float b[3] = {endPoint.x, endPoint.y, endPoint.z};
    if (dtStatusFailed(_query->findPath(start, end, a, b, &filter, polygons, &polygonCount, kMaxPathPolygons)) || polygonCount == 0)
        return false;
    // A partial path ends on the polygon nearest the goal: aim at its closest point.
    float goal[3];
    dtVcopy(goal, b);
    if (polygons[polygonCount - 1] != end) _query->closestPointOnPoly(polygons[polygonCount - 1], b, goal, nullptr);
    static float points[kMaxCorners * 3];
    int count = 0;
    if (dtStatusFailed(_query->findStraightPath(a, goal, polygons, polygonCount, points, nullptr, nullptr, &count, kMaxCorners)))
        return false;
    for (int i = 0; i < count; ++i) corners.push_back(ToVector(points + 3 * i));
    return count > 0;
}

void NavWorld::Register(NavMeshAgent& agent) {
    AttachToCurrentRuntime();
    if (agent._registered) return;
    agent._registered = true;
    agent._slot = -1;
    _agents.push_back(&agent);
    if (_mesh && !_dirty) Join(agent);
}

void NavWorld::Unregister(NavMeshAgent& agent) {
    if (!agent._registered) return;
    Leave(agent);
    std::erase(_agents, &agent);
    agent._registered = false;
    if (_steered == &agent) _steered = nullptr;
}

void NavWorld::Leave(NavMeshAgent& agent) {
    if (agent._slot >= 0 && _crowd) {
        _crowd->removeAgent(agent._slot);
        _bySlot[static_cast<std::size_t>(agent._slot)] = nullptr;
    }
    agent._slot = -1;
}

dtCrowdAgent* NavWorld::AgentOf(const NavMeshAgent& agent) const {
    if (agent._slot < 0 || !_crowd) return nullptr;
    dtCrowdAgent* crowdAgent = _crowd->getEditableAgent(agent._slot);
    return crowdAgent && crowdAgent->active ? crowdAgent : nullptr;
}

unsigned char NavWorld::AvoidanceFor(const dtCrowdAgent& crowdAgent, const Vector3& focus, int crowdSize) const {
    if (crowdSize > kLargeCrowd) return kAvoidanceCoarse;
    const float dx = crowdAgent.npos[0] - focus.x, dz = crowdAgent.npos[2] - focus.z;
    return dx * dx + dz * dz > kFocusRadius * kFocusRadius ? kAvoidanceCoarse : kAvoidanceNear;
}

void NavWorld::ApplyParameters(NavMeshAgent& agent, dtCrowdAgent& crowdAgent, bool finalApproach,
                               unsigned char avoidance) const {
    dtCrowdAgentParams& params = crowdAgent.params;
    params.radius = SafePositive(agent.Radius, 0.5f);
    params.height = SafePositive(agent.Height, 2.0f);
    params.maxAcceleration = SafeNonNegative(agent.Acceleration);
    params.maxSpeed = agent._stopped || agent._arrived ? 0.0f : SafeNonNegative(agent.Speed);
    params.collisionQueryRange = params.radius * (avoidance == kAvoidanceCoarse ? kQueryRangeCoarse : kQueryRangeNear);
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = kSeparationWeight;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_SEPARATION;
    // Velocity sampling keeps a radius away from the mesh's edges, so on the last
    // radius of its path an agent would never reach an end on an edge (it would
    // creep along the edge instead): there it heads straight for the end, and its
    // corridor still keeps it on the mesh.
    if (!finalApproach) params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    params.obstacleAvoidanceType = avoidance;
    params.queryFilterType = 0;
    params.userData = nullptr;
}

bool NavWorld::Join(NavMeshAgent& agent) {
    if (!agent._registered) return false;
    if (agent._slot >= 0) return true;
    if (!EnsureMesh() || !_crowd) return false;
    if (agent._slot >= 0) return true;  // the bake above put it back
    Transform& transform = agent.GetTransform();
    Vector3 position;
    unsigned int polygon = 0;
    if (!Nearest(transform.Position(), kSnapExtents, position, polygon)) {
        if (!agent._warnedOffMesh) {
            agent._warnedOffMesh = true;
            const Vector3 p = transform.Position();
            Debug::LogWarning(fmt::format(
                "NavMeshAgent on '{}': no navigation mesh within 2 units of ({}, {}, {}); the agent stays still "
                "until it is placed on the mesh",
                agent.GetGameObject().Name(), p.x, p.y, p.z));
        }
        return false;
    }
    agent._warnedOffMesh = false;
    dtCrowdAgent scratch{};  // only its parameters are read
    ApplyParameters(agent, scratch, false, kAvoidanceNear);
    const float at[3] = {position.x, position.y, position.z};
    const int slot = _crowd->addAgent(at, &scratch.params);
    if (slot < 0) {
        // The crowd is full: a crowd twice the size takes every agent back.
        if (!MakeCrowd(_capacity * 2)) {
            Release();
            _dirty = true;
            Debug::LogError("Navigation: out of memory for a larger crowd");
            return false;
        }
        for (std::size_t i = 0; i < _agents.size(); ++i) Join(*_agents[i]);
        return agent._slot >= 0;
    }
    _bySlot[static_cast<std::size_t>(slot)] = &agent;
    agent._slot = slot;
    agent._arrived = false;
    transform.SetPosition(position);
    agent._written = position;
    if (agent._hasDestination) {
        agent._hasDestination = false;
        RequestTarget(agent, agent._destination);
    }
    return true;
}

bool NavWorld::RequestTarget(NavMeshAgent& agent, const Vector3& target) {
    dtCrowdAgent* crowdAgent = AgentOf(agent);
    if (!crowdAgent) return false;
    Vector3 snapped;
    unsigned int polygon = 0;
    if (!Nearest(target, kSnapExtents, snapped, polygon)) return false;
    agent._remainingFrame = -1;
    if (agent._hasDestination && crowdAgent->targetState != DT_CROWDAGENT_TARGET_NONE &&
        crowdAgent->targetState != DT_CROWDAGENT_TARGET_FAILED) {
        if (Math::SqrMagnitude(snapped - agent._destination) < 1e-8f) return true;
        // A destination that follows a moving object slides the path's end along the mesh.
        if (crowdAgent->targetState == DT_CROWDAGENT_TARGET_VALID && !crowdAgent->partial &&
            Math::Distance(snapped, agent._destination) < kSlideTargetLimit) {
            const float to[3] = {snapped.x, snapped.y, snapped.z};
            if (crowdAgent->corridor.moveTargetPosition(to, _query, _crowd->getFilter(0)) &&
                Math::Distance(ToVector(crowdAgent->corridor.getTarget()), snapped) < 0.01f) {
                dtVcopy(crowdAgent->targetPos, crowdAgent->corridor.getTarget());
                crowdAgent->targetRef = crowdAgent->corridor.getLastPoly();
                agent._destination = snapped;
                agent._arrived = false;
                return true;
            }
        }
    }
    const float to[3] = {snapped.x, snapped.y, snapped.z};
    if (!_crowd->requestMoveTarget(agent._slot, polygon, to)) return false;
    agent._destination = snapped;
    agent._hasDestination = true;
    agent._arrived = false;
    return true;
}

void NavWorld::ResetTarget(NavMeshAgent& agent) {
    if (AgentOf(agent)) _crowd->resetMoveTarget(agent._slot);
    agent._hasDestination = false;
    agent._arrived = false;
    agent._remainingFrame = -1;
}

bool NavWorld::MoveTo(NavMeshAgent& agent, const Vector3& target) {
    dtCrowdAgent* crowdAgent = AgentOf(agent);
    if (!crowdAgent || !std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    const float to[3] = {target.x, target.y, target.z};
    crowdAgent->corridor.movePosition(to, _query, _crowd->getFilter(0));
    dtVcopy(crowdAgent->npos, crowdAgent->corridor.getPos());
    agent._remainingFrame = -1;
    return true;
}

bool NavWorld::Probe(const Vector3& from, unsigned int& polygon, const Vector3& to, Vector3& reached) const {
    if (!_query || !_crowd || polygon == 0) return false;
    constexpr int kVisited = 16;
    dtPolyRef visited[kVisited];
    int count = 0;
    const float a[3] = {from.x, from.y, from.z};
    const float b[3] = {to.x, to.y, to.z};
    float result[3];
    if (dtStatusFailed(_query->moveAlongSurface(polygon, a, b, _crowd->getFilter(0), result, visited, &count, kVisited)) ||
        count == 0)
        return false;
    polygon = visited[count - 1];
    reached = ToVector(result);
    return true;
}

bool NavWorld::WalkTo(NavMeshAgent& agent, const Vector3& offset) {
    dtCrowdAgent* crowdAgent = AgentOf(agent);
    if (!crowdAgent) return false;
    const Vector3 from = ToVector(crowdAgent->npos);
    const Vector3 flat(offset.x, 0, offset.z);
    const float step = glm::length(flat);
    const unsigned int start = crowdAgent->corridor.getFirstPoly();
    unsigned int polygon = start;
    Vector3 reached;
    // Most steps meet no edge: the plain slide is all there is to do.
    if (step < 1e-5f || !Probe(from, polygon, from + offset, reached) ||
        Math::Distance(reached, from) >= kWalkFreeShare * step) {
        agent._roundSide = 0;
        return MoveTo(agent, from + offset);
    }
    const Vector3 wanted = flat / step;
    // The slide keeps the part of the step along the edge; its direction is the edge's.
    Vector3 along(reached.x - from.x, 0, reached.z - from.z);
    const float slid = glm::length(along);
    if (slid > kWalkHeadOnShare * step) {
        agent._roundSide = 0;
        return MoveTo(agent, from + along / slid * step);
    }
    // Head-on: go round by the side that gets on past the obstacle within reach, the
    // side already taken first so the agent does not waver between the two.
    const Vector3 side(-wanted.z, 0, wanted.x);
    const auto progress = [&](int sign) {
        unsigned int at = start;
        Vector3 aside, past;
        if (!Probe(from, at, from + side * (kWalkRoundReach * static_cast<float>(sign)), aside)) return 0.0f;
        if (!Probe(aside, at, aside + wanted * kWalkRoundReach, past)) return 0.0f;
        return glm::dot(past - from, wanted);
    };
    const float needed = kWalkRoundNeeded * kWalkRoundReach;
    int chosen = 0;
    if (agent._roundSide != 0 && progress(agent._roundSide) > needed) {
        chosen = agent._roundSide;
    } else {
        const float right = progress(1);
        const float left = progress(-1);
        if (std::max(right, left) > needed) chosen = right >= left ? 1 : -1;
    }
    agent._roundSide = chosen;
    if (chosen == 0) return MoveTo(agent, from + offset);  // a long wall: stop at it
    return MoveTo(agent, from + side * (step * static_cast<float>(chosen)));
}

bool NavWorld::Teleport(NavMeshAgent& agent, const Vector3& position) {
    dtCrowdAgent* crowdAgent = AgentOf(agent);
    if (!crowdAgent) return false;
    Vector3 snapped;
    unsigned int polygon = 0;
    if (!Nearest(position, kSnapExtents, snapped, polygon)) return false;
    const float at[3] = {snapped.x, snapped.y, snapped.z};
    crowdAgent->corridor.reset(polygon, at);
    crowdAgent->boundary.reset();
    dtVcopy(crowdAgent->npos, at);
    dtVset(crowdAgent->vel, 0, 0, 0);
    dtVset(crowdAgent->dvel, 0, 0, 0);
    dtVset(crowdAgent->nvel, 0, 0, 0);
    dtVset(crowdAgent->disp, 0, 0, 0);
    crowdAgent->ncorners = 0;
    crowdAgent->topologyOptTime = 0;
    crowdAgent->state = DT_CROWDAGENT_STATE_WALKING;
    agent._remainingFrame = -1;
    if (agent._hasDestination) {
        agent._hasDestination = false;
        if (!RequestTarget(agent, agent._destination)) _crowd->resetMoveTarget(agent._slot);
    }
    return true;
}

int NavWorld::Corners(const NavMeshAgent& agent, std::vector<Vector3>* corners, float* length) const {
    if (corners) corners->clear();
    if (length) *length = 0;
    const dtCrowdAgent* crowdAgent = AgentOf(agent);
    if (!crowdAgent || !agent._hasDestination || crowdAgent->targetState == DT_CROWDAGENT_TARGET_NONE ||
        crowdAgent->targetState == DT_CROWDAGENT_TARGET_FAILED)
        return 0;
    static float points[kMaxCorners * 3];
    int count = 0;
    const dtPathCorridor& corridor = crowdAgent->corridor;
    if (Pending(crowdAgent->targetState)) {
        // Until the crowd plans it, the corridor still holds the previous path: the
        // straight way to the destination is the best guess.
        dtVcopy(points, crowdAgent->npos);
        const float to[3] = {agent._destination.x, agent._destination.y, agent._destination.z};
        dtVcopy(points + 3, to);
        count = 2;
    } else if (dtStatusFailed(_query->findStraightPath(crowdAgent->npos, corridor.getTarget(), corridor.getPath(),
                                                corridor.getPathCount(), points, nullptr, nullptr, &count,
                                                kMaxCorners)) ||
        count == 0) {
        dtVcopy(points, crowdAgent->npos);
        dtVcopy(points + 3, corridor.getTarget());
        count = 2;
    }
    float total = 0;
    for (int i = 0; i < count; ++i) {
        if (corners) corners->push_back(ToVector(points + 3 * i));
        if (i > 0) total += dtVdist(points + 3 * (i - 1), points + 3 * i);
    }
    if (length) *length = total;
    return count;
}

void NavWorld::WriteTransform(NavMeshAgent& agent, const dtCrowdAgent& crowdAgent, float deltaTime) {
    Transform& transform = agent.GetTransform();
    const Vector3 position = ToVector(crowdAgent.npos);
    if (Math::SqrMagnitude(position - transform.Position()) > 1e-12f) transform.SetPosition(position);
    agent._written = position;
    agent._remainingFrame = -1;  // a value cached before the step is stale now
    if (!agent.UpdateRotation || deltaTime <= 0) return;
    const Vector3 flat(crowdAgent.vel[0], 0, crowdAgent.vel[2]);
    if (Math::SqrMagnitude(flat) < 0.01f) return;  // slower than 0.1 units/s: keep the facing
    const float step = std::isfinite(agent.AngularSpeed) ? std::max(agent.AngularSpeed, 0.0f) * deltaTime : 0.0f;
    if (step <= 0) return;
    transform.SetRotation(Math::RotateTowards(transform.Rotation(), Math::LookRotation(flat), step));
}

void NavWorld::PreUpdate() {
    if (_dirty && (_mesh || !_agents.empty())) Bake();
    _tilesLastStep = 0;
    if (_tiles && !_tiles->UpToDate()) {
        // Obstacle changes, a few tiles a frame, before the agents move on the mesh.
        _tilesLastStep = _tiles->Step(_tileBudget);
        if (_tilesLastStep > 0) ReplanPartialPaths();
    }
    if (!_crowd) return;
    const float deltaTime = Time::DeltaTime();
    int crowdSize = 0;
    const dtCrowdAgent* focusAgent = _steered ? AgentOf(*_steered) : nullptr;
    for (NavMeshAgent* agent : _agents)
        if (const dtCrowdAgent* crowdAgent = AgentOf(*agent)) {
            ++crowdSize;
            if (!focusAgent) focusAgent = crowdAgent;
        }
    const Vector3 focus = focusAgent ? ToVector(focusAgent->npos) : Vector3(0);
    // Agents are only added or removed by lifecycle calls, never inside this loop.
    for (std::size_t i = 0; i < _agents.size(); ++i) {
        NavMeshAgent& agent = *_agents[i];
        if (agent._slot < 0 && !Join(agent)) continue;
        dtCrowdAgent* crowdAgent = AgentOf(agent);
        if (!crowdAgent) continue;
        // An obstacle carved where the agent stood leaves it off the mesh: back to the nearest ground.
        if (crowdAgent->state == DT_CROWDAGENT_STATE_INVALID) Teleport(agent, agent.GetTransform().Position());
        const Vector3 outside = agent.GetTransform().Position();
        const float moved = Math::Distance(outside, agent._written);
        if (moved > 1e-4f) {
            if (moved > kSlideLimit ? !Teleport(agent, outside) : !MoveTo(agent, outside)) MoveTo(agent, outside);
            agent._written = ToVector(crowdAgent->npos);
        }
        if (agent._hasDestination && crowdAgent->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            agent._hasDestination = false;
            agent._arrived = false;
        }
        bool finalApproach = false;
        if (agent._hasDestination && crowdAgent->targetState == DT_CROWDAGENT_TARGET_VALID) {
            // The crowd's own look-ahead corners: exact when they include the path's end.
            float left = 0;
            const float* from = crowdAgent->npos;
            for (int c = 0; c < crowdAgent->ncorners; ++c) {
                left += dtVdist2D(from, crowdAgent->cornerVerts + 3 * c);
                from = crowdAgent->cornerVerts + 3 * c;
            }
            const bool seesEnd = crowdAgent->ncorners == 0 ||
                                 (crowdAgent->cornerFlags[crowdAgent->ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
            if (crowdAgent->ncorners == 0) left = dtVdist2D(crowdAgent->npos, crowdAgent->targetPos);
            const float stop = std::max(SafeNonNegative(agent.StoppingDistance), kArriveEpsilon);
            agent._arrived = seesEnd && left <= stop;  // a partial path stops at its end too
            finalApproach = seesEnd && left < crowdAgent->params.radius;
        }
        ApplyParameters(agent, *crowdAgent, finalApproach, AvoidanceFor(*crowdAgent, focus, crowdSize));
    }
    if (deltaTime <= 0) return;
    // An agent without a destination holds its place: the others walk around it but
    // never push it aside (a chief standing at a tree while the tribe gathers there).
    _held.clear();
    for (NavMeshAgent* agent : _agents)
        if (!agent->_hasDestination)
            if (const dtCrowdAgent* crowdAgent = AgentOf(*agent)) _held.push_back({agent, ToVector(crowdAgent->npos)});
    _crowd->update(deltaTime, nullptr);
    for (const Held& held : _held) {
        dtCrowdAgent* crowdAgent = AgentOf(*held.Agent);
        if (!crowdAgent) continue;
        MoveTo(*held.Agent, held.Position);
        dtVset(crowdAgent->vel, 0, 0, 0);
        dtVset(crowdAgent->nvel, 0, 0, 0);
    }
    for (NavMeshAgent* agent : _agents)
        if (const dtCrowdAgent* crowdAgent = AgentOf(*agent)) WriteTransform(*agent, *crowdAgent, deltaTime);
}

void NavWorld::ReplanPartialPaths() {
    // A path that stopped short may go through where an obstacle just went.
    for (NavMeshAgent* agent : _agents) {
        const dtCrowdAgent* crowdAgent = AgentOf(*agent);
        if (!crowdAgent || !agent->_hasDestination || crowdAgent->targetState != DT_CROWDAGENT_TARGET_VALID ||
            !crowdAgent->partial)
            continue;
        Vector3 snapped;
        unsigned int polygon = 0;
        if (!Nearest(agent->_destination, kSnapExtents, snapped, polygon)) continue;
        const float to[3] = {snapped.x, snapped.y, snapped.z};
        _crowd->requestMoveTarget(agent->_slot, polygon, to);
    }
}

void NavWorld::SceneUnloaded(Scene& scene) {
    Runtime* runtime = Runtime::CurrentOrNull();
    if (runtime != _attached) return;
    Release();
    _dirty = true;
    if (!runtime || &scene != &runtime->PersistentScene()) return;
    // The Runtime quits or ends: a later Runtime must register the system again.
    for (NavMeshAgent* agent : _agents) agent->_registered = false;
    _agents.clear();
    for (NavMeshObstacle* obstacle : _obstacles) obstacle->_registered = false;
    _obstacles.clear();
    _steered = nullptr;
    _attached = nullptr;
}

}  // namespace Engine::Detail
