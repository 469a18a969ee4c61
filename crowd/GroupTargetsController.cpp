// The formation's slots.
#include "crowd/GroupTargetsController.h"

// Takes the direct children as slots, in child order, unless Targets is already filled, and gives
// out their positions by index.
void GroupTargetsController::Awake() {
    if (!Targets.empty()) return;
    Engine::Transform& transform = GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i) Targets.emplace_back(transform.GetChild(i).GetGameObject());
}

// An index out of range or a destroyed slot gives the group's own position.
Engine::Vector3 GroupTargetsController::SlotPosition(int index) const {
    if (index >= 0 && index < SlotCount())
        if (Engine::GameObject* slot = Targets[static_cast<std::size_t>(index)].Get())
            return slot->GetTransform().Position();
    return GetTransform().Position();
}
