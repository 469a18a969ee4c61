// What a built building adds to the camp: while the building stands (level 1 or
// more) and the chief is in its zone, its own dialog is shown every frame, so it is
// the dialog on screen there. The armory and the campfire derive from it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Transform;
}
namespace Ombrask::UI {
class ContextDialogsController;
}

namespace Ombrask::Controllers {

class BaseBuildingController;
class BuildingInteractionZoneController;

class BuildingFunction : public Engine::Component {
public:
    void Awake() override;
    void Start() override;
    void Update() override;

    template <class B>
    static void Describe(B&) {}

protected:
    virtual void Show(UI::ContextDialogsController& dialogs, Engine::Transform& point) = 0;

private:
    Engine::Ref<BaseBuildingController> _buildingController;
    Engine::Ref<BuildingInteractionZoneController> _interactionZoneController;
    Engine::Ref<UI::ContextDialogsController> _dialogsController;
};

}  // namespace Ombrask::Controllers
