// Chopping a tree.
#include "world/TreeController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "world/CollectablePool.h"

namespace _0_Project::Scripts::Controllers {

using Ombrask::Pool::CollectablePool;

void TreeController::Awake() {
    _startCapacity = WoodCapacity;
    _animator = GetGameObject().GetComponent<Engine::Animator>();
    _woodPool = CollectablePool::FindLast(CollectablePool::ResType::WOOD);
}

Engine::Routine TreeController::Chop(Engine::Vector3 memberPos) {
    // The routine belongs to the crowd: hold the tree by a handle that sees it go.
    Engine::Ref<TreeController> self(*this);
    co_await Engine::WaitForSeconds{0.3f};  // the axe lands
    if (!self) co_return;
    WoodCapacity -= 1;
    CollectablePool* pool = _woodPool.Get();
    if (!pool) {
        Engine::Debug::LogError(GetGameObject().Name() + ": no wood pickup pool in the scene; the chop yields nothing");
        co_return;
    }
    pool->Play(GetTransform().Position(), memberPos);
    if (Engine::Animator* animator = _animator.Get()) {
        animator->SetTrigger("chop");
        animator->SetFloat("hp", _startCapacity != 0 ? WoodCapacity / _startCapacity : 0.0f);
    }
    if (WoodCapacity == 0) GetGameObject().SetActive(false);
}

}  // namespace _0_Project::Scripts::Controllers
