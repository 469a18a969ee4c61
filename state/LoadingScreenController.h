// LoadingScreenController: the overlay that covers the screen while a scene
// settles. When first updated it shows Root and hides it again after one to two
// seconds of game time (1 + a uniform draw in [0, 1]). It loads nothing: the scene
// is already there underneath.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace _0_Project::Scripts::Controllers::UI {

class LoadingScreenController : public Engine::Component {
public:
    /// The overlay; may be this component's own object or a child of it. Empty: the
    /// component does nothing (after an error line).
    Engine::Ref<Engine::GameObject> Root;

    void Start() override;

    /// Seconds of game time the overlay stays, drawn once at start; 0 before that.
    float ShownSeconds() const { return _shownSeconds; }

    template <class B>
    static void Describe(B& type) {
        type.Field("Root", &LoadingScreenController::Root);
    }

private:
    Engine::Routine HideAfter(float seconds);

    float _shownSeconds = 0;
};

}  // namespace _0_Project::Scripts::Controllers::UI
