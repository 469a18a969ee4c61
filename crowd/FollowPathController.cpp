// Walking a path of way points.
#include "crowd/FollowPathController.h"

#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "framework/Tools.h"

namespace Velkor::Movement {

// Chains way points through the follow controller's one-shot arrival callback. GoToCurrentPoint
// sets the target and arms the callback; on arrival GoToNextPoint waits if asked, advances
// currentPoint and starts the next leg. Callback and waiting task both hold a Ref, so neither
// touches this component once it is destroyed.
void FollowPathController::Awake() {
    followController = GetGameObject().GetComponent<NavMeshFollowController>();
    if (followController) followController->Init();
}

void FollowPathController::OnEnable() {
    if (!Path.empty()) GoToCurrentPoint();
}

void FollowPathController::SetPath(const std::vector<Engine::Ref<Engine::GameObject>>& points, float delay) {
    Path = points;
    currentPoint = 0;
    if (Path.empty()) {
        Engine::Debug::LogError("Path is empty");
        return;
    }
    if (delay > 0)
        Common::Tools::StartTimer(*this, delay, [this] { GoToCurrentPoint(); });
    else
        GoToCurrentPoint();
}

void FollowPathController::SetPath(Engine::GameObject& parent, float delay) {
    std::vector<Engine::Ref<Engine::GameObject>> points;
    Engine::Transform& transform = parent.GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i) points.emplace_back(transform.GetChild(i).GetGameObject());
    SetPath(points, delay);
}

void FollowPathController::ForgetPath() {
    Path.clear();
    currentPoint = 0;
    if (followController) followController->ForgetFollowObject();
}

void FollowPathController::GoToCurrentPoint() {
    if (!followController || currentPoint < 0 || currentPoint >= static_cast<int>(Path.size())) return;
    Engine::GameObject* point = Path[static_cast<std::size_t>(currentPoint)].Get();
    if (!point) return;  // a way point destroyed meanwhile
    // Added to whatever is armed already.
    std::function<void()> armed = std::move(followController->ManOnPoint);
    Engine::Ref<FollowPathController> self(*this);
    // The new callback owns the earlier one and runs it first, before the step to the next point
    // changes the target.
    followController->ManOnPoint = [armed = std::move(armed), self] {
        if (armed) armed();
        if (self) self->GoToNextPoint().Forget();
    };
    followController->SetFollowObject(*point);
}

Engine::Task<void> FollowPathController::GoToNextPoint() {
    Engine::Ref<FollowPathController> self(*this);
    // Delays match points by index, and a point past the end of the list has none: with delays {1,
    // 2}, the third point is left at once.
    if (WaitOnPoints && currentPoint >= 0 && currentPoint < static_cast<int>(PointDelays.size())) {
        co_await Engine::Delay(PointDelays[static_cast<std::size_t>(currentPoint)]);
        if (!self) co_return;  // the walker was destroyed while it waited
    }
    // With 3 points, arriving at index 2 gives 3. A looping path goes back to 0; any other keeps
    // 3, which GoToCurrentPoint refuses.
    ++currentPoint;
    if (currentPoint < static_cast<int>(Path.size())) {
        GoToCurrentPoint();
    } else if (Loop && Path.size() > 1) {
        currentPoint = 0;
        if (ObjectOnPosition) ObjectOnPosition();
        GoToCurrentPoint();
    }
    // Otherwise the walk ends on the last point, which stays the target.
}

}  // namespace Velkor::Movement
