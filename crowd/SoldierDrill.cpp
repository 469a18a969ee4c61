// The stand-in attacker.
#include "crowd/SoldierDrill.h"

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace Velkor::Entities {

// Start launches one coroutine, which hits the target until it is dead or gone. Each round fetches
// the target again, because it may have been destroyed during the wait.
void SoldierDrill::Start() {
    if (!Target) {
        Engine::Debug::LogError("SoldierDrill '" + GetGameObject().Name() + "' has no Target; name the soldier to attack");
        return;
    }
    StartCoroutine(Drill());
}

Engine::Routine SoldierDrill::Drill() {
    co_await Engine::WaitForSeconds{Delay};
    // Lifted once after the delay, not before each hit.
    if (EntitySoldier* soldier = Target.Get()) soldier->immunity = false;
    while (EntitySoldier* soldier = Target.Get()) {
        if (soldier->IsDeath()) break;
        soldier->BulletAttack(Attack, AttackerId);
        const std::string& name = soldier->GetGameObject().Name();
        if (soldier->IsDeath())
            Engine::Debug::Log(fmt::format("{0} is dead", name));
        else
            Engine::Debug::Log(fmt::format("{0} hit for {1}, {2} left", name, Attack, soldier->CurrentHealth));
        // The wait for the next frame keeps an interval of 0 or less from landing all the hits
        // within one frame.
        if (Interval > 0)
            co_await Engine::WaitForSeconds{Interval};
        else
            co_await Engine::NextFrame();
    }
}

}  // namespace Velkor::Entities
