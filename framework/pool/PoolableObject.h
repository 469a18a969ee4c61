// PoolableObject: placed on pooled templates. With a positive ReturnTime, each
// activation starts a real-time delay after which the object gives itself back to
// the scene's CommonPool; deactivating the object first drops the delay.
#pragma once

#include "engine/core/Component.h"
#include "framework/pool/EntityType.h"

namespace Template::Pool {

class PoolableObject : public Engine::Component {
public:
    /// The pool entry the object belongs to.
    EntityType Type = EntityType::MONEY_FX;
    /// Seconds of real time the object stays out after each activation; 0 or less
    /// (or not a number) means it never returns by itself.
    float ReturnTime = -1;

    void OnEnable() override;

    /// Gives the object back to the registered CommonPool under Type, when the object's
    /// own activation flag is set (whatever its parents' state); otherwise does nothing.
    /// With no CommonPool registered the registry's miss is logged and the object stays.
    void ReturnToPool();

    template <class B>
    static void Describe(B& type) {
        type.Field("Type", &PoolableObject::Type)
            .Field("ReturnTime", &PoolableObject::ReturnTime)
            .Method("ReturnToPool", &PoolableObject::ReturnToPool);
    }
};

}  // namespace Template::Pool
