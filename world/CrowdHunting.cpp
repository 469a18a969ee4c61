// The crowd's hunting scan: each living member throws at the first living animal in
// range, at most once per interval.
#include "world/CrowdHunting.h"

#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "world/AnimalController.h"
#include "world/SpearPool.h"

namespace Ombrask::Controllers {

std::unique_ptr<CrowdScan> CrowdHunting::Make() { return std::make_unique<CrowdHunting>(); }

void CrowdHunting::Awake(CrowdController& /*crowd*/) {
    _configMain = Velkor::Common::ToolBox::Get<Template::Configs::ConfigMain>();
    _spearPool = Engine::FindObjectOfType<Ombrask::Pool::SpearPool>();
}

void CrowdHunting::Start(CrowdController& /*crowd*/) {
    for (auto* animal : Engine::FindObjectsOfType<AnimalController>()) _animals.emplace_back(animal);
}

void CrowdHunting::Scan(CrowdController& /*crowd*/, CavemanCharacterController& member, int /*membersId*/) {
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
