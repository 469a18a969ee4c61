// MissionDialogController: the campfire's dialog: the next mission's name and
// description, the people it needs against the tribe's size, and the start button,
// usable only when the tribe is big enough. Starting loads the mission's scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "state/Mission.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine
namespace Template::Configs {
class GameSettings;
}
namespace Template::Data {
class DataGameState;
}

namespace Ombrask::Controllers {

class MissionDialogController : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> Cond1;  // the people row
    Engine::Ref<Engine::Text> MissionName;
    Engine::Ref<Engine::Text> MissionDescription;
    Engine::Ref<Engine::Image> ButtonBackground;  // the start button's image; the button is on it
    Engine::Color BtnActiveColor{0.24f, 0.55f, 0.24f, 1};
    Engine::Color BtnInactiveColor{0.48f, 0.48f, 0.48f, 1};

    void LoadMission(const Template::Configs::Mission& mission);
    /// The row's count or done mark, and the start button's tint and state with it.
    void SetQuantity(Engine::GameObject& condGO, int q, int qMax);
    /// Bound to the start button: loads the scene of the mission's type.
    void OnStartButton();

    const Template::Configs::Mission& LoadedMission() const { return _mission; }
    /// The scene a mission of `type` plays in; empty for an unknown type.
    static const char* SceneOf(Template::Configs::MissionType type);

    void Awake() override;

    template <class B>
    static void Describe(B& type) {
        type.Field("Cond1", &MissionDialogController::Cond1)
            .Field("MissionName", &MissionDialogController::MissionName)
            .Field("MissionDescription", &MissionDialogController::MissionDescription)
            .Field("ButtonBackground", &MissionDialogController::ButtonBackground)
            .Field("BtnActiveColor", &MissionDialogController::BtnActiveColor)
            .Field("BtnInactiveColor", &MissionDialogController::BtnInactiveColor)
            .Method("OnStartButton", &MissionDialogController::OnStartButton);
    }

private:
    Template::Configs::GameSettings* _gameSettings = nullptr;
    Template::Data::DataGameState* _gameState = nullptr;
    Template::Configs::Mission _mission;
};

}  // namespace Ombrask::Controllers
