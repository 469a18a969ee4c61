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

// The grid stores positions in this list as its keys, so entries must keep their places; an animal
// that is gone leaves an empty reference rather than being erased.
void CrowdHunting::Start(CrowdController& /*crowd*/) {
    for (auto* animal : Engine::FindObjectsOfType<AnimalController>()) _animals.emplace_back(animal);
}

void CrowdHunting::BeginFrame(CrowdController& /*crowd*/) { _gridStale = true; }

void CrowdHunting::Scan(CrowdController& /*crowd*/, CavemanCharacterController& member, int /*membersId*/) {
    const float radius = _configMain ? _configMain->SpearShotRadius : 0.0f;
    const float interval = _configMain ? _configMain->SpearShotIntervalS : 0.0f;
    // The first member scanned in a frame builds the grid and the others reuse it. The frame
    // number also forces a rebuild when Scan runs in a new frame without BeginFrame.
    if (_gridStale || _gridFrame != Engine::Time::FrameCount()) {
        _grid.Reset(radius);
        for (std::size_t i = 0; i < _animals.size(); ++i)
            if (const AnimalController* animal = _animals[i].Get())
                _grid.Add(static_cast<int>(i), animal->GetTransform().Position());
        _grid.Finish();
        _gridStale = false;
        _gridFrame = Engine::Time::FrameCount();
    }
    // Only the animals within the radius can pass the test below.
    _grid.Near(member.GetTransform().Position(), radius, _near);
    for (const int index : _near) {
        AnimalController* animal = _animals[static_cast<std::size_t>(index)].Get();
        // Dead animals are put into the grid too, so life is tested here, at the moment of the
        // throw.
        if (!animal || animal->Dead()) continue;
        const Engine::Vector3 from = member.GetTransform().Position();
        const Engine::Vector3 to = animal->GetTransform().Position();
        if (Engine::Math::Distance(from, to) > radius) continue;
        const float now = Engine::Time::GameTime();
        // This also ends the turn after a throw: with an interval of 1 and a throw at 5.0, the
        // next animal in the list meets 5.0 < 6.0 and is passed over.
        if (now < member.LastShotTime + interval) continue;
        if (_spearPool) _spearPool->Shot(from, to, false);
        member.Shot(animal->GetTransform());
        // Stamped even when there is no spear pool, so the interval holds for the member's own
        // shot as well.
        member.LastShotTime = now;
    }
}

}  // namespace Ombrask::Controllers
