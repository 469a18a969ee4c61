#include "framework/pool/PoolableObject.h"

#include "engine/core/GameObject.h"
#include "framework/ToolBox.h"
#include "framework/Tools.h"
#include "framework/pool/CommonPool.h"

namespace Template::Pool {

void PoolableObject::OnEnable() {
    // The timer runs as a routine of this component, so it cannot outlive it.
    if (ReturnTime > 0) Velkor::Common::Tools::StartTimer(*this, ReturnTime, [this] { ReturnToPool(); });
}

void PoolableObject::ReturnToPool() {
    Engine::GameObject& object = GetGameObject();
    if (!object.ActiveSelf()) return;
    if (CommonPool* common = Velkor::Common::ToolBox::Get<CommonPool>()) common->Return(Type, object);
}

}  // namespace Template::Pool
