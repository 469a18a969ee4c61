// BuildingInteractionZoneController: the trigger volume around a building that
// notices the tribe's chief. The chief walking in opens the building's dialog and
// lets it load; walking out stops the loading and hides the dialog. Other members,
// neutral cavemen and animals pass through unnoticed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Collider;
}

namespace Ombrask::Controllers {

class BaseBuildingController;

class BuildingInteractionZoneController : public Engine::Component {
public:
    bool InZone = false;  // the chief is inside

    /// Forgets the chief (until he walks in again) and hides the building's dialog.
    void HideSignal();

    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;

    template <class B>
    static void Describe(B&) {}

private:
    static bool IsChief(Engine::Collider& other);

    Engine::Ref<BaseBuildingController> _building;
};

}  // namespace Ombrask::Controllers
