// Internal: the navigation system of the current Runtime: the tiled Detour mesh
// with its obstacles (NavTileCache), its query object and the DetourCrowd that
// moves every enabled agent. Registered
// lazily with the Runtime (like the tweens) and let go when its persistent scene
// unloads. Game code uses NavMeshSurface.h and NavMeshAgent.h instead.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
struct dtCrowdAgent;

namespace Engine {
class NavMeshAgent;
class NavMeshObstacle;
}

namespace Engine::Detail {

class NavTileCache;

class NavWorld final : public RuntimeSystem {
public:
    /// The navigation of the current Runtime; it attaches itself on first use.
    static NavWorld& Current();

    /// Marks the mesh stale (a surface changed); rebaked whole at the next need.
    void MarkDirty();
    /// Bakes now from the loaded scenes, then puts every agent back.
    bool Bake();
    /// Bakes when stale; true while a mesh exists afterwards.
    bool EnsureMesh();
    bool HasMesh() const { return _mesh != nullptr; }
    int PolygonCount() const;
    /// True when no obstacle change waits to be built into the mesh.
    bool UpToDate() const;
    int TilesRebuiltLastStep() const { return _tilesLastStep; }
    int TileBudget() const { return _tileBudget; }
    void SetTileBudget(int tilesPerStep);

    /// An enabled obstacle: carved into the mesh (now, or at the bake).
    void Register(NavMeshObstacle& obstacle);
    /// A disabled or destroyed obstacle: its tiles open again.
    void Unregister(NavMeshObstacle& obstacle);
    /// An obstacle that came to rest somewhere else: carved again where it stands.
    void Moved(NavMeshObstacle& obstacle);
    bool Nearest(const Vector3& point, const Vector3& halfExtents, Vector3& nearest, unsigned int& polygon) const;
    /// The corners of the shortest way on the current mesh; see NavMesh::CalculatePath.
    bool Path(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) const;

    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    /// Puts an enabled agent into the crowd at its object's position (baking if needed).
    bool Join(NavMeshAgent& agent);
    dtCrowdAgent* AgentOf(const NavMeshAgent& agent) const;
    bool RequestTarget(NavMeshAgent& agent, const Vector3& target);
    void ResetTarget(NavMeshAgent& agent);
    /// Slides the agent along the mesh to `target`; false when it is not in the crowd.
    bool MoveTo(NavMeshAgent& agent, const Vector3& target);
    /// Moves the agent by `offset` along the mesh, keeping the step's length along an
    /// edge it meets or round a small obstacle met head-on (NavMeshAgent::Walk).
    bool WalkTo(NavMeshAgent& agent, const Vector3& offset);
    /// Notes the agent steered by hand (NavMeshAgent::Move): the crowd's focus.
    void Steered(NavMeshAgent& agent) { _steered = &agent; }
    bool Teleport(NavMeshAgent& agent, const Vector3& position);
    int Corners(const NavMeshAgent& agent, std::vector<Vector3>* corners, float* length) const;

    void PreUpdate() override;
    void SceneUnloaded(Scene& scene) override;

private:
    NavWorld();
    ~NavWorld() override;
    void AttachToCurrentRuntime();
    void Release();
    bool MakeCrowd(int capacity);
    void Leave(NavMeshAgent& agent);
    void ApplyParameters(NavMeshAgent& agent, dtCrowdAgent& crowdAgent, bool finalApproach,
                         unsigned char avoidance) const;
    unsigned char AvoidanceFor(const dtCrowdAgent& crowdAgent, const Vector3& focus, int crowdSize) const;
    void ReplanPartialPaths();
    /// Where sliding along the mesh from `from` (on `polygon`) towards `to` ends, without
    /// moving anything; `polygon` becomes the polygon it ends on. False off the mesh.
    bool Probe(const Vector3& from, unsigned int& polygon, const Vector3& to, Vector3& reached) const;
    void WriteTransform(NavMeshAgent& agent, const dtCrowdAgent& crowdAgent, float deltaTime);

    Runtime* _attached = nullptr;
    std::unique_ptr<NavTileCache> _tiles;
    dtNavMesh* _mesh = nullptr;  // the tile cache's mesh
    dtNavMeshQuery* _query = nullptr;
    dtCrowd* _crowd = nullptr;
    int _capacity = 0;
    float _crowdRadius = 0;
    int _tileBudget = 4;
    int _tilesLastStep = 0;
    bool _dirty = true;
    bool _warnedNoSurface = false;
    struct Held {
        NavMeshAgent* Agent = nullptr;
        Vector3 Position{0};
    };
    std::vector<Held> _held;  // agents without a destination, kept in place through a crowd update
    std::vector<NavMeshAgent*> _agents;   // every registered (enabled) agent
    std::vector<NavMeshAgent*> _bySlot;   // crowd index -> agent, or null
    std::vector<NavMeshObstacle*> _obstacles;  // every registered (enabled) obstacle
    NavMeshAgent* _steered = nullptr;     // the agent last moved by hand, or null
};

}  // namespace Engine::Detail
