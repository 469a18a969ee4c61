// WheatController: one wheat patch of a gathering mission. A gatherer (an object
// tagged "gather") that touches a ripe patch harvests it: one food, the patch is cut
// down and regrows over WheatGrowthTimeS seconds, its progress shown by the fill of
// its progress material ("_fillPercent"). Touches while it regrows do nothing.
#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace Engine {
class Animator;
class Collider;
class Material;
class MeshRenderer;
}  // namespace Engine
namespace Template::Configs {
class ConfigMain;
}
namespace Template::Data {
class DataGameState;
}

namespace Ombrask::Controllers {

class WheatController : public Engine::Component {
public:
    Engine::Ref<Engine::MeshRenderer> ProgressMeshRenderer;

    /// Waits `time` seconds of game time, then the patch is ripe again.
    Engine::Routine WheatGrowCor(float time);
    bool Gathered() const { return _gathered; }

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    template <class B>
    static void Describe(B& type) {
        type.Field("ProgressMeshRenderer", &WheatController::ProgressMeshRenderer);
    }

private:
    bool _gathered = false;
    Template::Configs::ConfigMain* _config = nullptr;
    Template::Data::DataGameState* _gameState = nullptr;
    Engine::Material* _progressMat = nullptr;  // the renderer's own copy
    Engine::Ref<Engine::Animator> _animator;
    float _timeGathered = 0;
};

}  // namespace Ombrask::Controllers
