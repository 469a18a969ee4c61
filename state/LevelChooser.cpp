// Keeps the chosen level variant of a mission scene and removes the others.
#include "state/LevelChooser.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace _0_Project::Scripts::Controllers {

void LevelChooser::SetLevel(int index) {
    Levels.clear();
    Engine::Transform& self = GetTransform();
    for (int i = 0; i < self.ChildCount(); ++i) {
        Engine::GameObject& child = self.GetChild(i).GetGameObject();
        // A variant already on its way out (a call earlier in this frame) is no longer one.
        if (!child.IsDestroyRequested()) Levels.emplace_back(child);
    }
    for (const Engine::Ref<Engine::GameObject>& level : Levels)
        if (Engine::GameObject* object = level.Get()) object->SetActive(false);

    if (index < 0 || index >= static_cast<int>(Levels.size())) {
        // Named in full: the index comes from a mission's IndexOnScene, far from this scene.
        const Engine::Scene* scene = GetGameObject().GetScene();
        const std::string variants = Levels.empty() ? "it has no variants"
                                                    : "its variants are 0 to " + std::to_string(Levels.size() - 1);
        Engine::Debug::LogError("wrong level index " + std::to_string(index) + " for the LevelChooser on '" +
                                GetGameObject().Name() + "' in scene '" + (scene ? scene->Name() : "") + "': " +
                                variants);
        return;
    }
    for (int i = 0; i < static_cast<int>(Levels.size()); ++i)
        if (i != index && Levels[i]) Engine::Destroy(*Levels[i]);
    if (Engine::GameObject* chosen = Levels[index].Get()) chosen->SetActive(true);
}

}  // namespace _0_Project::Scripts::Controllers
