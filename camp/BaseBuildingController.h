// BaseBuildingController: one camp building. It owns the building's level and what
// has been loaded into it towards the next one: while the chief stands in its zone,
// one unit of wood, food or skins moves from the stock into it every
// ResGatherInterval, and when the loaded amounts meet the level's requirement the
// building rises. A building whose first level waits on another building stays
// hidden (locked) until that one stands. Nothing loads or rises before every
// neutral caveman of the camp has joined the tribe.
//
// What the player sees of it: each unit taken flies from a member of the tribe into
// the building (LoadingFlights), and the dialogs show the loading (Loading()) while
// it goes on; a level risen is celebrated (Celebration). Neither decides anything.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camp/LoadedResource.h"
#include "engine/core/GameObject.h"
#include "framework/IReceive.h"
#include "framework/SignalReceiver.h"
#include "state/BuildingRequirements.h"
#include "state/Signals.h"

namespace Engine {
class Animator;
}
namespace Template::Data {
class DataGameState;
}
namespace Ombrask::UI {
class ContextDialogsController;
}

namespace Ombrask::Controllers {

class BuildingInteractionZoneController;
class CrowdController;
class LoadingFlights;

class BaseBuildingController : public Velkor::Controllers::SignalReceiver,
                               public Velkor::Common::IReceive<Template::SignalBuildingUpgrade> {
public:
    std::string BuildingId;    // the key in the game state; "House..." ids add room for the tribe
    std::string BuildingName;  // shown in the dialogs
    std::string BuildingDescription;
    float ResGatherInterval = 0.2f;  // seconds between two loading steps
    Engine::Ref<Engine::GameObject> TutorSign;  // the campfire's pointer
    Engine::Ref<Engine::GameObject> ContextDialogPoint;  // where the dialogs hang
    /// Entry i: what it takes to rise from level i to level i + 1. The count is the top level.
    std::vector<Ombrask::Controllers::BuildingRequirements> BuildingRequirements;

    int CurrentLevel() const { return _currentLevel; }
    /// What has been loaded towards the next level: the record saved in the game state.
    const Ombrask::Controllers::BuildingRequirements& LoadedResources() const { return *_loadedResources; }
    int TopLevel() const { return static_cast<int>(BuildingRequirements.size()); }
    BuildingInteractionZoneController* InteractionZone() const;
    /// The transform the dialogs hang at (the building itself when no point is set).
    Engine::Transform& DialogPoint() const;

    /// Sets the level and shows it, or keeps the building hidden while it is locked.
    void SetLevel(int level);
    /// Whether what is loaded meets the current level's requirement.
    bool NextLevelAvailable() const;
    /// Rises one level if NextLevelAvailable(); else an error line and nothing changes.
    void BuildingUpgrade();
    /// Opens the building dialog for the current level, or hides the active dialog.
    void ShowContextDialog(bool show);
    /// One loading step: at most one unit of the first resource (wood, food, skins)
    /// that is both still short and in stock. Returns the resource moved, if any.
    std::optional<LoadedResource> LoadRes();

    /// What the building is being loaded with: the resource of the last unit taken,
    /// with the amount loaded against the amount the level needs.
    struct LoadingStep {
        LoadedResource Resource = LoadedResource::Wood;
        int Loaded = 0;
        int Needed = 0;
    };
    /// The loading going on: set from a unit taken until LoadingHoldSeconds() pass
    /// without another, while the chief stays in the zone and the level can rise.
    std::optional<LoadingStep> Loading() const;
    /// How long the loading shows after the last unit: a few loading intervals.
    float LoadingHoldSeconds() const;
    void HandleSignal(Template::SignalBuildingUpgrade signal) override;

    void Awake() override;
    void Start() override;
    void Update() override;

    template <class B>
    static void Describe(B& type) {
        SignalReceiver::Describe(type);
        type.Field("BuildingId", &BaseBuildingController::BuildingId)
            .Field("BuildingName", &BaseBuildingController::BuildingName)
            .Field("BuildingDescription", &BaseBuildingController::BuildingDescription)
            .Field("ResGatherInterval", &BaseBuildingController::ResGatherInterval).Range(0, 60)
            .Field("TutorSign", &BaseBuildingController::TutorSign)
            .Field("ContextDialogPoint", &BaseBuildingController::ContextDialogPoint)
            .Field("BuildingRequirements", &BaseBuildingController::BuildingRequirements);
    }

private:
    /// The first entry waits on a building that is not built yet.
    bool IsLocked() const;
    /// The picture of a unit taken: the strip told, the unit sent flying from a member.
    void ShowUnitTaken(LoadedResource resource);

    Engine::Ref<Engine::Animator> _animator;
    Template::Data::DataGameState* _gameState = nullptr;
    int _currentLevel = 0;
    std::shared_ptr<Ombrask::Controllers::BuildingRequirements> _loadedResources =
        std::make_shared<Ombrask::Controllers::BuildingRequirements>();
    Engine::Ref<BuildingInteractionZoneController> _interactionZoneController;
    Engine::Ref<Ombrask::UI::ContextDialogsController> _dialogsController;
    float nextResTime = 0;
    float _lastUnitTime = -1;  // game time of the last unit taken; -1: none since the last rise
    LoadedResource _lastUnit = LoadedResource::Wood;
    int _unitsSent = 0;  // picks the member each flight starts from, in turn
    Engine::Ref<CrowdController> _crowd;
    Engine::Ref<LoadingFlights> _flights;
};

}  // namespace Ombrask::Controllers
