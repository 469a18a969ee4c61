// Following along a planned path.
#include "crowd/NavMeshFollowController.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/GameObject.h"

namespace Velkor::Movement {

namespace {
// Replans towards the followed object on each step and passes the direction along the path's first
// corners to customJoystick. Init fetches the agent before the base Init runs; without an agent or
// a follow object FollowStep does nothing. The arrival test uses the straight-line distance, not
// the path length, and the step carries on after it.
constexpr float kArrivalDistance = 0.5f;
}

void NavMeshFollowController::Init() {
    if (!Agent) {
        Agent = GetGameObject().GetComponent<Engine::NavMeshAgent>();
        // The movement controller walks the object; the agent must not move it too.
        if (Agent) Agent->Speed = 0;
    }
    FollowController::Init();
}

void NavMeshFollowController::FollowStep() {
    if (!KnowFollowObject || !FollowObject || !Agent) return;
    const Engine::Vector3 target = FollowObject->GetTransform().Position();
    Agent->SetDestination(target);
    if (Engine::Math::Distance(GetTransform().Position(), target) < kArrivalDistance) FireArrival(ManOnPoint);

    Engine::Vector3 direction(0);
    const int count = Agent->PathCorners(_corners);
    const float remaining = Agent->RemainingDistance();
    const float stopping = Agent->StoppingDistance;
    // With fewer than two corners, or within the stopping distance, the direction stays zero and
    // is still passed on, replacing the previous one.
    if (count >= 2 && remaining > stopping) {
        direction = _corners[1] - _corners[0];
        if (count >= 3) direction = Engine::Math::Normalized(direction);
        if (glm::length(direction) < stopping && count >= 3) direction = _corners[2] - _corners[1];
        // Shorter directions pass unchanged, so a single remaining leg of 0.6 gives a push of 0.6.
        if (glm::length(direction) > 1) direction = Engine::Math::Normalized(direction);
    }
    if (ShowDebugLogs) {
        Engine::Debug::Log(fmt::format("dir: ({0:.2f}, {1:.2f}, {2:.2f}); corners.len: {3}; remDist: {4}; mag: {5}",
                                       direction.x, direction.y, direction.z, count, remaining, glm::length(direction)));
    }
    if (customJoystick) customJoystick->UpdateDirection(direction);
}

}  // namespace Velkor::Movement
