// The loading overlay: shown at the scene's first update, hidden 1 to 2 s later.
#include "state/LoadingScreenController.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace _0_Project::Scripts::Controllers::UI {

void LoadingScreenController::Start() {
    Engine::GameObject* root = Root.Get();
    // Returning here starts no coroutine and leaves ShownSeconds() at 0.
    if (!root) {
        Engine::Debug::LogError("LoadingScreenController on '" + GetGameObject().Name() +
                                "': Root is not set; point it at the overlay object");
        return;
    }
    root->SetActive(true);
    // A draw of 0.25 gives 1.25 s; the field keeps it so that ShownSeconds() reports the same
    // delay HideAfter waits.
    _shownSeconds = 1.0f + Engine::Random::Range(0.0f, 1.0f);
    StartCoroutine(HideAfter(_shownSeconds));
}

Engine::Routine LoadingScreenController::HideAfter(float seconds) {
    co_await Engine::WaitForSeconds{seconds};
    // Root is resolved again after the wait, since the overlay may be gone by then, which leaves
    // nothing to hide.
    if (Engine::GameObject* root = Root.Get()) root->SetActive(false);
}

}  // namespace _0_Project::Scripts::Controllers::UI
