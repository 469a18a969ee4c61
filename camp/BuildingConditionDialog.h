// BuildingConditionDialog: shown instead of the building dialog while the level the
// building would rise to waits on another building ("Build House1 lvl1 first").
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Text;
}
namespace Ombrask::Controllers {
class BuildingRequirements;
}

namespace _0_Project::Scripts::Controllers::UI {

class BuildingConditionDialog : public Engine::Component {
public:
    Engine::Ref<Engine::Text> Title;
    Engine::Ref<Engine::Text> Description;

    /// The building's name as the title; the dependency (its id and level) below.
    void LoadInfo(const std::string& buildingName, const Ombrask::Controllers::BuildingRequirements& requirements);

    template <class B>
    static void Describe(B& type) {
        type.Field("Title", &BuildingConditionDialog::Title).Field("Description", &BuildingConditionDialog::Description);
    }
};

}  // namespace _0_Project::Scripts::Controllers::UI
