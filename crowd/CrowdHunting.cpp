// The crowd's hunting scan: each living member throws at the first living animal in
// range, at most once per interval.
#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/Time.h"
#include "state/ConfigMain.h"
#include "world/AnimalController.h"
#include "world/SpearPool.h"

namespace Ombrask::Controllers {

void CrowdController::CheckAnimalsForShot(CavemanCharacterController& member, int /*membersId*/) {
    const float radius = _configMain ? _configMain->SpearShotRadius : 0.0f;
    const float interval = _configMain ? _configMain->SpearShotIntervalS : 0.0f;
    for (const auto& ref : _animals) {
        AnimalController* animal = ref.Get();
        if (!animal || animal->Dead()) continue;
        const Engine::Vector3 from = member.GetTransform().Position();
        const Engine::Vector3 to = animal->GetTransform().Position();
        if (Engine::Math::Distance(from, to) > radius) continue;
        const float now = Engine::Time::GameTime();
        if (now < member.LastShotTime + interval) continue;
        if (_spearPool) _spearPool->Shot(from, to, false);
        member.Shot(animal->GetTransform());
        member.LastShotTime = now;
    }
}

}  // namespace Ombrask::Controllers
