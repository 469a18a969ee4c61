// Moving leaves under a new parent.
#include "crowd/Unwrapper.h"

#include <vector>

#include "engine/core/GameObject.h"

namespace Velkor::Helpers {

void Unwrapper::Awake() {
    Engine::Transform& own = GetTransform();
    Engine::GameObject& created = Engine::GameObject::Create("new_parent", own.GetGameObject().GetScene());
    created.GetTransform().SetParent(own.Parent(), false);
    created.GetTransform().SetPosition(Engine::Vector3(0));
    newParent = created;
    SetNewParent(own);
}

void Unwrapper::SetNewParent(Engine::Transform& parent) {
    if (!newParent) return;
    // The children are listed before any of them moves, so that none is skipped.
    std::vector<Engine::Transform*> children;
    for (int i = 0; i < parent.ChildCount(); ++i) children.push_back(&parent.GetChild(i));
    for (Engine::Transform* child : children) {
        if (child->ChildCount() > 0)
            SetNewParent(*child);
        else
            child->SetParent(&newParent->GetTransform(), true);
    }
}

}  // namespace Velkor::Helpers
