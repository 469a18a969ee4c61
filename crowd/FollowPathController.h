// FollowPathController: walks a list of way points with the object's
// NavMeshFollowController, optionally waiting at points (real time) and looping.
#pragma once

#include <functional>
#include <vector>

#include "crowd/NavMeshFollowController.h"
#include "engine/platform/Async.h"

namespace Velkor::Movement {

class FollowPathController : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::GameObject>> Path;
    std::vector<float> PointDelays;
    bool Loop = false;
    bool WaitOnPoints = false;
    /// Told each time a looping path turns back to its first point.
    std::function<void()> ObjectOnPosition;

    void SetPath(const std::vector<Engine::Ref<Engine::GameObject>>& points, float delay);
    /// The parent's direct children, in child order, are the points.
    void SetPath(Engine::GameObject& parent, float delay);
    void ForgetPath();

    int CurrentPoint() const { return currentPoint; }

    void Awake() override;
    void OnEnable() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("Path", &FollowPathController::Path)
            .Field("PointDelays", &FollowPathController::PointDelays)
            .Field("Loop", &FollowPathController::Loop)
            .Field("WaitOnPoints", &FollowPathController::WaitOnPoints);
    }

private:
    void GoToCurrentPoint();
    Engine::Task<void> GoToNextPoint();

    Engine::Ref<NavMeshFollowController> followController;
    int currentPoint = 0;
};

}  // namespace Velkor::Movement
