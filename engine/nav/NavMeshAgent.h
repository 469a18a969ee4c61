// A scene object that walks on the navigation mesh, moved by DetourCrowd: it
// follows a path to its destination, keeps apart from other agents (separation
// and velocity-obstacle avoidance) and never leaves the mesh.
//
// Frame: every agent moves once per frame, in the navigation system's PreUpdate
// (before Update), by that frame's game time. The agent then writes its object's
// world position and, while it moves, turns the object towards its velocity at
// `AngularSpeed`. Moving the object's transform from outside (game code, a tween)
// is taken over at the next step: the agent slides there along the mesh, or jumps
// there when the move is longer than 2 units.
//
// An agent without a destination (never given one, or after ResetPath) holds its
// place: walking agents steer around it and never push it aside; it moves only by
// Move, Walk, Warp or its transform.
//
// Avoidance: the agents within 10 units of the crowd's focus (the agent last moved
// by Move or Walk, the one a player steers; else the first agent) sample their velocities
// finely; those farther away, and every agent of a crowd over 48, coarsely. All keep
// their separation, so a formation stays smooth either way.
//
// Tiles: when an obstacle changes, the mesh's tiles under it are rebuilt over the
// next frames (see NavMeshSurface.h). Agents walk on through it; one left off the
// mesh by a new obstacle steps to the nearest ground, and one whose path stopped
// short plans again, so a way that opens is taken at once.
//
// Enable: a disabled agent (or one on an inactive object) leaves the crowd, forgets
// its path and no longer moves its object. Enabling it again puts it back at its
// object's position snapped to the mesh (it stays out while no mesh lies within
// 2 units; a warning says so).
//
// Lifetime: the agent leaves the crowd when disabled or destroyed; a scene unload
// frees the mesh and the crowd. Nothing here holds a pointer to a freed object.
//
// Budget: a steady frame of walking agents allocates nothing; PathCorners fills a
// caller-owned buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

namespace Detail {
class NavWorld;
}

class NavMeshAgent : public Component {
public:
    /// Top speed along a path, in world units per second. [Limit: >= 0]
    float Speed = 3.5f;
    /// Largest change of velocity, in world units per second squared. [Limit: >= 0]
    float Acceleration = 8.0f;
    /// Turning speed of the object towards its velocity, in degrees per second.
    float AngularSpeed = 120.0f;
    /// The agent stops once its remaining distance is at most this, in world units.
    float StoppingDistance = 0.0f;
    /// Radius used to keep apart from other agents, in world units. [Limit: > 0]
    float Radius = 0.5f;
    /// Height of the agent, in world units. [Limit: > 0]
    float Height = 2.0f;
    /// Whether the agent turns its object towards its velocity.
    bool UpdateRotation = true;

    template <class B>
    static void Describe(B& type) {
        type.Field("Speed", &NavMeshAgent::Speed).Range(0, 1000)
            .Field("Acceleration", &NavMeshAgent::Acceleration).Range(0, 100000)
            .Field("AngularSpeed", &NavMeshAgent::AngularSpeed).Range(0, 100000)
            .Field("StoppingDistance", &NavMeshAgent::StoppingDistance).Range(0, 1000)
            .Field("Radius", &NavMeshAgent::Radius).Range(0, 100)
            .Field("Height", &NavMeshAgent::Height).Range(0, 100)
            .Field("UpdateRotation", &NavMeshAgent::UpdateRotation);
    }

    NavMeshAgent() = default;
    ~NavMeshAgent() override;

    /// Plans a path to the point of the mesh nearest `target` (within 2 units
    /// horizontally). False, with the path unchanged, when the agent is disabled, is
    /// not on the mesh, or no mesh lies near `target`. Setting the same destination
    /// again is free; a destination that moves a little each frame slides the path's
    /// end instead of planning again.
    bool SetDestination(const Vector3& target);
    /// The destination on the mesh, or the agent's position when it has no path.
    Vector3 Destination() const;
    /// Moves the agent (and its object, at once) by `offset` in world units, sliding
    /// along the mesh's edges: it never leaves the mesh. The path, if any, is kept.
    void Move(const Vector3& offset);
    /// Puts the agent at the mesh point nearest `position` (within 2 units), with no
    /// velocity; a destination is planned again from there. False when no mesh is near.
    bool Warp(const Vector3& position);
    /// Moves like Move (for a player steering the agent), but an edge met does not eat
    /// the step: pushed against it at an angle the agent slides along it at the step's
    /// full length, and pushed at it head-on it goes round it when a way round lies
    /// within 1.5 world units to a side (a bush, a rock); else it stops at the edge.
    /// It never leaves the mesh. The path, if any, is kept.
    void Walk(const Vector3& offset);
    /// Forgets the destination and the path; the agent slows to a stop.
    void ResetPath();
    /// True from a successful SetDestination until ResetPath, a failed plan, disable.
    bool HasPath() const;
    /// True while the path is still being planned (over the next frames).
    bool PathPending() const;
    /// True when the destination cannot be reached: the path ends at the nearest
    /// reachable point, where the agent stops.
    bool PathPartial() const;
    /// Length of the path left, in world units, along its corners; 0 without a path.
    /// While the path is pending it is the straight distance to the destination.
    float RemainingDistance() const;
    /// Fills `corners` (cleared first) with the path's corners: the agent's position,
    /// each turn, and the path's end (at most 256). Empty without a path; while the
    /// path is pending, the agent's position and the destination. Returns the count.
    int PathCorners(std::vector<Vector3>& corners) const;
    /// Current velocity, in world units per second (zero when not in the crowd).
    Vector3 Velocity() const;
    /// A stopped agent keeps its path but does not walk along it.
    bool IsStopped() const { return _stopped; }
    void SetIsStopped(bool stopped) { _stopped = stopped; }
    /// True while the agent is in the crowd, on the mesh.
    bool IsOnNavMesh() const { return _slot >= 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Detail::NavWorld;

    int _slot = -1;              // index in the crowd, or -1 when out of it
    bool _registered = false;    // enabled and known to the navigation system
    bool _hasDestination = false;
    bool _stopped = false;
    bool _arrived = false;       // within the stopping distance of the destination
    bool _warnedOffMesh = false;
    Vector3 _destination{0};     // requested point, snapped to the mesh
    Vector3 _written{0};         // last position the agent wrote to its object
    int _roundSide = 0;          // Walk: the side (-1, 1) it goes round a head-on edge by, 0 none
    mutable std::int64_t _remainingFrame = -1;
    mutable float _remaining = 0;
};

}  // namespace Engine
