// A wheat patch: harvest, regrowth, the regrowth's fill.
#include "world/WheatController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"

namespace Ombrask::Controllers {

using Velkor::Common::ToolBox;

void WheatController::Awake() {
    _config = ToolBox::Get<Template::Configs::ConfigMain>();
    _gameState = ToolBox::Get<Template::Data::DataGameState>();
    _animator = GetGameObject().GetComponent<Engine::Animator>();
    if (Engine::MeshRenderer* renderer = ProgressMeshRenderer.Get()) _progressMat = &renderer->MaterialInstance();
}

// Setting _gathered on the first touch makes later ones return early, so a patch yields one food
// per growth however many gatherers reach it.
void WheatController::OnTriggerEnter(Engine::Collider& other) {
    if (!other.GetGameObject().CompareTag("gather") || _gathered) return;
    if (Engine::Animator* animator = _animator.Get()) animator->SetBool("isPickedUp", true);
    _gathered = true;
    _timeGathered = Engine::Time::GameTime();
    if (_gameState) _gameState->FoodTransaction(1);
    // Uses the same 30 second fallback as Update, so the fill and the ripening keep the same
    // length when there is no config.
    StartCoroutine(WheatGrowCor(_config ? _config->WheatGrowthTimeS : 30.0f));
}

Engine::Routine WheatController::WheatGrowCor(float time) {
    co_await Engine::WaitForSeconds{time};
    if (Engine::Animator* animator = _animator.Get()) animator->SetBool("isPickedUp", false);
    // Clearing the flag lets the next touch harvest and also stops Update from writing the fill.
    _gathered = false;
}

void WheatController::Update() {
    if (!_gathered || !_progressMat) return;
    const float growth = _config ? _config->WheatGrowthTimeS : 30.0f;
    // The fill is the elapsed share of the growth time: 12 seconds into a 30 second growth gives
    // 0.4.
    _progressMat->SetFloat("_fillPercent", (Engine::Time::GameTime() - _timeGathered) / growth);
}

}  // namespace Ombrask::Controllers
