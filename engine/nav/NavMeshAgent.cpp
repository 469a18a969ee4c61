/*
 * Ties a game object to its agent in the navigation world's Detour crowd. Enabling registers the
 * object, and a destination or a move makes it join the crowd if need be. Move, Walk and Warp
 * change the crowd's position first, then copy the result to the transform and to `_written`, so
 * the three agree afterwards. The path queries read the crowd agent's target state, and answer
 * false when there is no such agent.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourCrowd.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavWorld.h"

namespace Engine {
namespace {
// One NaN or infinite component is enough to refuse a vector, before it can reach the crowd or the
// transform.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

NavMeshAgent::~NavMeshAgent() {
    if (_registered) Detail::NavWorld::Current().Unregister(*this);
}

void NavMeshAgent::OnEnable() {
    _written = GetTransform().Position();
    Detail::NavWorld::Current().Register(*this);
}

void NavMeshAgent::OnDisable() {
    Detail::NavWorld::Current().Unregister(*this);
    _hasDestination = false;
    _arrived = false;
    // Frame counts are not negative, so -1 matches none and the next RemainingDistance asks the
    // world again.
    _remainingFrame = -1;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    auto& world = Detail::NavWorld::Current();
    // The order matters: an unregistered agent or a target that is not finite is turned away
    // before Join is tried.
    if (!_registered || !Finite(target) || !world.Join(*this)) return false;
    return world.RequestTarget(*this, target);
}

Vector3 NavMeshAgent::Destination() const {
    if (_hasDestination) return _destination;
    return GetTransform().Position();
}

void NavMeshAgent::Move(const Vector3& offset) {
    auto& world = Detail::NavWorld::Current();
    if (!_registered || !Finite(offset) || !world.Join(*this)) return;
    const dtCrowdAgent* crowdAgent = world.AgentOf(*this);
    if (!crowdAgent) return;
    const Vector3 from(crowdAgent->npos[0], crowdAgent->npos[1], crowdAgent->npos[2]);
    if (!world.MoveTo(*this, from + offset)) return;
    world.Steered(*this);
    // Read again after the move, because the crowd's position is what counts and need not equal
    // `from + offset`.
    const Vector3 at(crowdAgent->npos[0], crowdAgent->npos[1], crowdAgent->npos[2]);
    GetTransform().SetPosition(at);
    _written = at;
}

// Differs from Move in handing the world the offset itself rather than an end position; the
// transform again follows wherever the crowd agent ended up.
void NavMeshAgent::Walk(const Vector3& offset) {
    auto& world = Detail::NavWorld::Current();
    if (!_registered || !Finite(offset) || !world.Join(*this)) return;
    const dtCrowdAgent* crowdAgent = world.AgentOf(*this);
    if (!crowdAgent || !world.WalkTo(*this, offset)) return;
    world.Steered(*this);
    const Vector3 at(crowdAgent->npos[0], crowdAgent->npos[1], crowdAgent->npos[2]);
    GetTransform().SetPosition(at);
    _written = at;
}

bool NavMeshAgent::Warp(const Vector3& position) {
    auto& world = Detail::NavWorld::Current();
    if (!_registered || !Finite(position)) return false;
    // A negative slot means there is no crowd agent to teleport, so the transform is set first and
    // Join starts from it. The result is then Join's, and the transform keeps the new position
    // even if that is false.
    if (_slot < 0) {
        // Not yet in the crowd: joining snaps the object's new position to the mesh.
        GetTransform().SetPosition(position);
        _written = position;
        return world.Join(*this);
    }
    if (!world.Teleport(*this, position)) return false;
    const dtCrowdAgent* crowdAgent = world.AgentOf(*this);
    const Vector3 at(crowdAgent->npos[0], crowdAgent->npos[1], crowdAgent->npos[2]);
    GetTransform().SetPosition(at);
    _written = at;
    return true;
}

void NavMeshAgent::ResetPath() { Detail::NavWorld::Current().ResetTarget(*this); }

// Also true while the path is still being searched for: every target state but none and failed
// counts. Use PathPending to tell the two apart.
bool NavMeshAgent::HasPath() const {
    const dtCrowdAgent* crowdAgent = Detail::NavWorld::Current().AgentOf(*this);
    return _hasDestination && crowdAgent && crowdAgent->targetState != DT_CROWDAGENT_TARGET_FAILED &&
           crowdAgent->targetState != DT_CROWDAGENT_TARGET_NONE;
}

bool NavMeshAgent::PathPending() const {
    const dtCrowdAgent* crowdAgent = Detail::NavWorld::Current().AgentOf(*this);
    if (!_hasDestination || !crowdAgent) return false;
    const unsigned char state = crowdAgent->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Only a finished path is judged, so this is false during the search. The crowd's `partial` flag
// marks a path that stops short of the target.
bool NavMeshAgent::PathPartial() const {
    const dtCrowdAgent* crowdAgent = Detail::NavWorld::Current().AgentOf(*this);
    return _hasDestination && crowdAgent && crowdAgent->targetState == DT_CROWDAGENT_TARGET_VALID &&
           crowdAgent->partial;
}

float NavMeshAgent::RemainingDistance() const {
    // Cached for the frame: the path only changes in the navigation step or by this agent's calls.
    const std::int64_t frame = Time::FrameCount();
    if (_remainingFrame == frame) return _remaining;
    // Only the distance is wanted, so no corner list is passed; PathCorners makes the opposite
    // choice. Repeated calls within a frame return the stored value.
    Detail::NavWorld::Current().Corners(*this, nullptr, &_remaining);
    _remainingFrame = frame;
    return _remaining;
}

int NavMeshAgent::PathCorners(std::vector<Vector3>& corners) const {
    return Detail::NavWorld::Current().Corners(*this, &corners, nullptr);
}

Vector3 NavMeshAgent::Velocity() const {
    const dtCrowdAgent* crowdAgent = Detail::NavWorld::Current().AgentOf(*this);
    // Without a crowd agent, as before joining, the velocity is zero.
    return crowdAgent ? Vector3(crowdAgent->vel[0], crowdAgent->vel[1], crowdAgent->vel[2]) : Vector3(0);
}

}  // namespace Engine
