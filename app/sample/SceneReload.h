// SceneReload: starts the active scene again (the test scenes' "Restart" button).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"

namespace Velkor::Sample {

class SceneReload : public Engine::Component {
public:
    void Reload() {
        if (Engine::Scene* scene = Engine::SceneManager::GetActiveScene()) Engine::SceneManager::LoadScene(scene->Name());
    }

    template <class B>
    static void Describe(B& type) {
        type.Method("Reload", &SceneReload::Reload);
    }
};

}  // namespace Velkor::Sample
