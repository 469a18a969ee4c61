// GroupTargetsController: the crowd's formation. Its direct children are the slots;
// slot i belongs to the crowd's member i, at the child's world position, so the
// slots move, turn and scale with the formation object.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

class GroupTargetsController : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::GameObject>> Targets;
    Engine::Color GizmosColor{0, 0, 1, 1};  // editor drawing only
    float GizmosRadius = 0.5f;              // editor drawing only

    /// Without designer-set slots, the direct children in child order.
    void Awake() override;

    int SlotCount() const { return static_cast<int>(Targets.size()); }
    /// World position of slot `index`; the formation's own position for a missing slot.
    Engine::Vector3 SlotPosition(int index) const;

    template <class B>
    static void Describe(B& type) {
        type.Field("Targets", &GroupTargetsController::Targets)
            .Field("GizmosColor", &GroupTargetsController::GizmosColor)
            .Field("GizmosRadius", &GroupTargetsController::GizmosRadius);
    }
};
