// Offset following.
#include "crowd/ScriptFollow.h"

#include "engine/core/GameObject.h"

namespace Velkor::Helpers {

// Eases the object towards GO's position plus the offset dif. Awake measures that offset unless
// RecalculateDif has already done so, which keeps an earlier call's ignoreXDif choice.
void ScriptFollow::Awake() {
    if (!difCalculated) RecalculateDif(false);
}

void ScriptFollow::RecalculateDif(bool ignoreXDif) {
    if (!GO) return;
    dif = GetTransform().Position() - GO->GetTransform().Position();
    if (ignoreXDif) dif.x = 0;
    difCalculated = true;
}

void ScriptFollow::Update() {
    if (!GO) return;
    Engine::Transform& transform = GetTransform();
    const Engine::Vector3 current = transform.Position();
    const Engine::Vector3 target = GO->GetTransform().Position();
    const float fraction = Engine::Math::Clamp01(SmoothSpeed);
    Engine::Vector3 next = current;
    for (int axis = 0; axis < 3; ++axis) {
        const float goal = Direction[axis] > 0 ? target[axis] + dif[axis] : current[axis];
        // With a fraction of 0.1, a gap of 10 shrinks to 9, then 8.1. An unfollowed axis has its
        // current value as goal and so stays put.
        next[axis] = current[axis] + (goal - current[axis]) * fraction;
    }
    transform.SetPosition(next);
}

}  // namespace Velkor::Helpers
