// NavMeshFollowController: follows a target along the path the object's navigation
// agent plans to it, corner by corner. The agent only plans (its own speed is set to
// zero); the AbsoluteMovementController moves the object.
#pragma once

#include <functional>
#include <vector>

#include "crowd/FollowController.h"
#include "engine/nav/NavMeshAgent.h"

namespace Velkor::Movement {

class NavMeshFollowController : public FollowController {
public:
    Engine::Ref<Engine::NavMeshAgent> Agent;
    /// One-shot arrival (closer than 0.5 units); a slot of its own, apart from the base one.
    std::function<void()> ManOnPoint;
    bool ShowDebugLogs = false;

    void Init() override;

    template <class B>
    static void Describe(B& type) {
        FollowController::Describe(type);
        type.Field("ShowDebugLogs", &NavMeshFollowController::ShowDebugLogs);
    }

protected:
    void FollowStep() override;

private:
    std::vector<Engine::Vector3> _corners;
};

}  // namespace Velkor::Movement
