// Gatherers for the crowd's members.
#include "world/CrowdGatherers.h"

#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/Instantiate.h"

namespace Ombrask::Controllers {

namespace {
// The name doubles as the marker that a member is equipped: Equip searches for a child with this
// name, so each copy has to be renamed to it.
constexpr const char* kGathererName = "Gatherer";
}

void CrowdGatherers::Start() {
    _crowd = Engine::FindObjectOfType<CrowdController>();
    if (!GathererPrefab) Engine::Debug::LogError(GetGameObject().Name() + ": field 'GathererPrefab' is not set");
    if (!_crowd) Engine::Debug::LogError(GetGameObject().Name() + ": no crowd in the scene to hand gatherers to");
    Equip();
}

void CrowdGatherers::Update() {
    CrowdController* crowd = _crowd.Get();
    // Comparing sizes keeps the ordinary frame cheap; the walk over the members runs only when the
    // number differs.
    if (crowd && crowd->Members.size() != _equipped) Equip();
}

void CrowdGatherers::Equip() {
    CrowdController* crowd = _crowd.Get();
    Engine::GameObject* prefab = GathererPrefab.Get();
    // Leaves _equipped as it was, so a later Update can try again.
    if (!crowd || !prefab) return;
    for (const auto& member : crowd->Members) {
        CavemanCharacterController* caveman = member.Get();
        if (!caveman || caveman->GetTransform().Find(kGathererName)) continue;
        Engine::GameObject& gatherer = Engine::Instantiate(*prefab, &caveman->GetTransform());
        gatherer.SetName(kGathererName);
        gatherer.GetTransform().SetLocalPosition({0, 0, 0});
    }
    // The whole list size, empty references included, because Update compares against that same
    // figure.
    _equipped = crowd->Members.size();
}

}  // namespace Ombrask::Controllers
