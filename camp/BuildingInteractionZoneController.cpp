// A building's zone: notices the chief walking in and out.
#include "camp/BuildingInteractionZoneController.h"

#include "camp/BaseBuildingController.h"
#include "crowd/CavemanCharacterController.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "framework/PhysicsLayers.h"

namespace Ombrask::Controllers {

void BuildingInteractionZoneController::Awake() {
    _building = GetGameObject().GetComponentInParent<BaseBuildingController>();
    // Only a trigger collider is moved to the Zone layer; a solid one keeps the layer it has.
    if (auto* zone = GetGameObject().GetComponent<Engine::Collider>(); zone && zone->IsTrigger)
        Velkor::Common::SetPhysicsLayer(*zone, Velkor::Common::PhysicsLayer::Zone);
}

bool BuildingInteractionZoneController::IsChief(Engine::Collider& other) {
    // Looks for the caveman on the collider's own object, not on its parents. Anything without
    // that component counts as not the chief.
    const auto* caveman = other.GetGameObject().GetComponent<CavemanCharacterController>();
    return caveman && caveman->IsChief();
}

void BuildingInteractionZoneController::OnTriggerEnter(Engine::Collider& other) {
    if (!IsChief(other)) return;
    // Set before the building is called, so that code reached from ShowContextDialog already finds
    // the new state.
    InZone = true;
    if (BaseBuildingController* building = _building.Get()) building->ShowContextDialog(true);
}

void BuildingInteractionZoneController::OnTriggerExit(Engine::Collider& other) {
    if (!IsChief(other)) return;
    InZone = false;
    if (BaseBuildingController* building = _building.Get()) building->ShowContextDialog(false);
}

void BuildingInteractionZoneController::HideSignal() {
    // Does what an exit does, without one. When the chief later walks out, OnTriggerExit repeats
    // both steps and InZone simply stays false.
    InZone = false;
    if (BaseBuildingController* building = _building.Get()) building->ShowContextDialog(false);
}

}  // namespace Ombrask::Controllers
