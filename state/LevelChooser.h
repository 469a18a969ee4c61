// LevelChooser: sits on the parent of a mission scene's level variants and keeps
// only the one the current mission asks for (its IndexOnScene). The mission
// controllers find it by type and call SetLevel once, at their creation.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace _0_Project::Scripts::Controllers {

class LevelChooser : public Engine::Component {
public:
    /// The variants: refilled from the direct children, in child order, at each SetLevel.
    std::vector<Engine::Ref<Engine::GameObject>> Levels;

    /// Deactivates every variant; then, for an index in [0, child count), destroys the
    /// others (at the end of the frame) and activates that one. Any other index logs
    /// the error "wrong level index", naming the index, the object, the scene and the
    /// variants there are, and leaves every variant inactive and in place.
    void SetLevel(int index);

    template <class B>
    static void Describe(B& type) {
        type.Field("Levels", &LevelChooser::Levels);
    }
};

}  // namespace _0_Project::Scripts::Controllers
