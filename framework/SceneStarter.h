// The bootstrap of every scene. At its creation (before any other component of
// the scene) it sets the frame rate, copies each configuration asset of its
// bundle and its own list, initialises the copies that ask for it and registers
// them; at the scene's end it lets registered objects clean up and empties the
// registry, so that the next scene starts from nothing.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/ScriptableObject.h"
#include "framework/ConfigBundle.h"

namespace Velkor::Common {

class SceneStarter : public Engine::Component {
public:
    /// Runs before the game controller (-500) and everything else (0).
    static constexpr int ExecutionOrder = -1000;

    std::shared_ptr<ConfigBundle> CommonTools;
    std::vector<std::shared_ptr<Engine::ScriptableObject>> Tools;

    void Awake() override;
    void OnDestroy() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("CommonTools", &SceneStarter::CommonTools).Field("Tools", &SceneStarter::Tools);
    }
};

}  // namespace Velkor::Common
