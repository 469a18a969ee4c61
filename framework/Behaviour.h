// A unit of behaviour of an entity: set up at creation, registered on the own bus
// of the Entity on the same object while enabled. It requires that Entity.
#pragma once

#include "engine/core/Component.h"
#include "framework/Entity.h"
#include "framework/IReceive.h"

namespace Velkor::Behaviour {

class Behaviour : public Engine::Component, public virtual Common::IRecieve {
public:
    virtual void Setup() {}

    void Awake() override { Setup(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    Entity& OwnEntity() const;
};

}  // namespace Velkor::Behaviour
