// The walkable ground of a scene and the boxes that block it. When a scene starts
// (the first surface's Start, or the first agent that needs the mesh), a tiled
// navigation mesh is baked with Recast from every enabled surface's ground
// rectangle in the loaded scenes, with every enabled obstacle's box carved in.
//
// Obstacles: enabling, disabling or destroying an obstacle after the bake rebuilds
// only the mesh's tiles under its box (tiles are about ten units a side). An
// obstacle that moves, turns or scales (a building rising into place) is taken
// again once it has come to rest, so a moving obstacle costs one update, not one
// per frame. The navigation step rebuilds at most NavMesh::TileBudget tiles a
// frame, before the agents move; the rest wait for the next frames, and agents keep
// walking on the mesh as it stands. A changed surface (enabled or disabled) bakes
// the whole mesh again at the next frame's navigation step, and every agent
// rejoins at its position (keeping its destination).
//
// Several surfaces: the ground of all of them is baked into one mesh with the
// agent settings (radius, height, climb, cell size) of the first one found.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

/// A flat walkable rectangle in the object's transform, centred on `Center`, of
/// `Size.x` by `Size.y` world units along the object's x and z axes.
class NavMeshSurface : public Component {
public:
    /// Offset of the rectangle's centre in the object's local space.
    Vector3 Center{0};
    /// Extent along local x and local z, in local units (scaled by the transform). [Limit: > 0]
    Vector2 Size{10, 10};
    /// Radius of the agents the mesh is baked for: the mesh keeps this far from walls. [Limit: > 0]
    float AgentRadius = 0.5f;
    /// Height of the agents: lower gaps are not walkable. [Limit: > 0]
    float AgentHeight = 2.0f;
    /// Highest step an agent climbs, in world units. [Limit: >= 0]
    float MaxClimb = 0.4f;
    /// Steepest walkable ground, in degrees. [Limits: 0..90]
    float MaxSlope = 45.0f;
    /// Horizontal size of a voxel; smaller is more precise and slower to bake. [Limits: 0.05..2]
    float CellSize = 0.3f;

    template <class B>
    static void Describe(B& type) {
        type.Field("Center", &NavMeshSurface::Center)
            .Field("Size", &NavMeshSurface::Size)
            .Field("AgentRadius", &NavMeshSurface::AgentRadius).Range(0, 100)
            .Field("AgentHeight", &NavMeshSurface::AgentHeight).Range(0, 100)
            .Field("MaxClimb", &NavMeshSurface::MaxClimb)
            .Field("MaxSlope", &NavMeshSurface::MaxSlope).Range(0, 90)
            .Field("CellSize", &NavMeshSurface::CellSize).Range(0.05, 2);
    }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
};

namespace Detail {
class NavWorld;
class NavTileCache;
}  // namespace Detail

/// A solid box that agents walk around, in the object's transform (position,
/// rotation and scale apply; a box tilted off upright blocks the upright box round
/// it). Nothing under or on it is walkable, and agents keep their radius from it.
class NavMeshObstacle : public Component {
public:
    /// Offset of the box's centre in the object's local space.
    Vector3 Center{0};
    /// Full extents of the box in local units. [Limit: > 0 on each axis]
    Vector3 Size{1, 1, 1};

    template <class B>
    static void Describe(B& type) {
        type.Field("Center", &NavMeshObstacle::Center).Field("Size", &NavMeshObstacle::Size);
    }

    NavMeshObstacle() = default;
    ~NavMeshObstacle() override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    friend class Detail::NavWorld;
    friend class Detail::NavTileCache;

    struct Pose {
        Vector3 Position{0};
        Quaternion Rotation{1, 0, 0, 0};
        Vector3 Scale{1};
        bool operator==(const Pose&) const = default;
    };
    Pose CurrentPose() const;

    Pose _pose;           // where it stood last frame
    bool _moved = false;  // it has moved since the mesh last saw it
    bool _registered = false;          // enabled and known to the navigation system
    bool _queued = false;              // waiting to be carved (again)
    std::vector<unsigned int> _pieces;  // its boxes in the tile cache
};

/// Queries of the current navigation mesh.
class NavMesh {
public:
    /// Bakes the mesh now from the loaded scenes (normally automatic). False when no
    /// enabled surface exists or the bake failed (an error line says why).
    static bool Bake();
    /// True while a baked mesh exists.
    static bool IsBaked();
    /// Polygons of the current mesh; 0 when none.
    static int PolygonCount();
    /// True when every obstacle change is built into the mesh (or there is no mesh).
    static bool IsUpToDate();
    /// Tiles the last navigation step rebuilt for obstacle changes (at most TileBudget).
    static int TilesRebuiltLastStep();
    /// Most tiles one navigation step rebuilds for obstacle changes. [Limit: >= 1; default 4]
    static int TileBudget();
    static void SetTileBudget(int tilesPerStep);
    /// The nearest point on the mesh within `maxDistance` world units (horizontally,
    /// and up to 4 units vertically) of `point`. False when there is none.
    static bool SamplePosition(const Vector3& point, Vector3& hit, float maxDistance);
    /// The corners of the shortest way on the mesh from `from` to `to` (to the
    /// reachable point nearest `to` when the goal is cut off), starting with `from`
    /// snapped to the mesh. Uses the mesh as it stands and never bakes: asking does
    /// not move a rebake to another frame. False when there is no mesh or an end is
    /// more than 2 units off it.
    static bool CalculatePath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners);
};

}  // namespace Engine
