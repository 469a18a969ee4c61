// Unwrapper: at creation, moves every leaf object below it (keeping its world pose)
// under a new object "new_parent" made beside it; the objects in between stay where
// they are, emptied of leaves.
#pragma once

#include "engine/core/GameObject.h"

namespace Velkor::Helpers {

class Unwrapper : public Engine::Component {
public:
    /// Moves the leaves below `parent` under the new parent, depth first.
    void SetNewParent(Engine::Transform& parent);

    void Awake() override;

    template <class B>
    static void Describe(B& /*type*/) {}

private:
    Engine::Ref<Engine::GameObject> newParent;
};

}  // namespace Velkor::Helpers
