// TreeController: one tree and its wood. Each chop, 0.3 s after it starts, takes one
// unit, throws one wood pickup toward where the chopping member stood, and plays the
// tree's hit; the chop that takes the last unit hides the tree. The crowd's chopping
// scan decides who chops (see CrowdChopping.cpp).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

namespace Engine {
class Animator;
}
namespace Ombrask::Pool {
class CollectablePool;
}

namespace _0_Project::Scripts::Controllers {

class TreeController : public Engine::Component {
public:
    float Radius = 1;
    float WoodCapacity = 20;
    Engine::Color GizmosColor{1, 0, 0, 0.3f};  // editor drawing only

    /// One chop; the caller runs it (the crowd runs it on itself, so it finishes
    /// even after the tree is hidden).
    Engine::Routine Chop(Engine::Vector3 memberPos);

    void Awake() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("Radius", &TreeController::Radius).Range(0, 1000)
            .Field("WoodCapacity", &TreeController::WoodCapacity).Range(0, 100000)
            .Field("GizmosColor", &TreeController::GizmosColor);
    }

private:
    Engine::Ref<Ombrask::Pool::CollectablePool> _woodPool;
    float _startCapacity = 0;
    Engine::Ref<Engine::Animator> _animator;
};

}  // namespace _0_Project::Scripts::Controllers
