// A camp building: its level, its locked state, loading from the stock and rising.
#include "camp/BaseBuildingController.h"

#include <algorithm>

#include <fmt/format.h>

#include "camp/BuildingInteractionZoneController.h"
#include "camp/Celebration.h"
#include "camp/ContextDialogsController.h"
#include "camp/LoadingFlights.h"
#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/ToolBox.h"
#include "services/AdsAdaptor.h"
#include "services/SoundController.h"
#include "state/DataGameState.h"

namespace Ombrask::Controllers {

using Velkor::Common::ToolBox;

// Runs a camp building from its saved level to its top one. Start binds it to its record in the
// game state, and Update then moves units from the stock through LoadRes and calls BuildingUpgrade
// once NextLevelAvailable holds. The loaded amounts live in one object shared with the game state,
// so each loading step changes the saved record directly. A rise is announced by a signal, whose
// handler runs SetLevel again to renew the animator and the lock. Awake must come before Start,
// since SetLevel needs the zone and the game state found there.
BuildingInteractionZoneController* BaseBuildingController::InteractionZone() const {
    return _interactionZoneController.Get();
}

Engine::Transform& BaseBuildingController::DialogPoint() const {
    if (Engine::GameObject* point = ContextDialogPoint.Get()) return point->GetTransform();
    return GetTransform();
}

void BaseBuildingController::Awake() {
    Engine::GameObject& object = GetGameObject();
    _animator = object.GetComponent<Engine::Animator>();
    _gameState = ToolBox::Get<Template::Data::DataGameState>();
    _interactionZoneController = object.GetComponentInChildren<BuildingInteractionZoneController>(true);
    if (_interactionZoneController)
        Engine::Debug::Log("interaction zone found: " + _interactionZoneController->GetGameObject().Name());
    else
        Engine::Debug::LogError(fmt::format("building '{0}' ({1}) has no interaction zone among its children; it never loads",
                                            BuildingId, object.Name()));
    if (BuildingRequirements.empty())
        Engine::Debug::LogError(fmt::format("building '{0}' ({1}) has no requirement entries; it cannot rise",
                                            BuildingId, object.Name()));
}

void BaseBuildingController::Start() {
    _dialogsController = ToolBox::Get<UI::ContextDialogsController>();
    if (_gameState) {
        std::shared_ptr<Template::Data::BuildingState> state = _gameState->GetBuildingState(BuildingId);
        // The returned record carries another id when the game state holds none for this building,
        // so the ids are compared rather than the pointer.
        if (state->BuildingId != BuildingId) {
            // A building the saved state has never heard of (a save from before it was
            // placed): give it an entry, so that what is loaded into it and its levels
            // are saved like every other building's.
            Engine::Debug::LogWarning(fmt::format("building '{0}' has no entry in the game state; a new one is added",
                                                  BuildingId));
            state->BuildingId = BuildingId;
            _gameState->BuildingStates.push_back(state);
        }
        if (!state->LoadedResources) state->LoadedResources = std::make_shared<Ombrask::Controllers::BuildingRequirements>();
        // Shares the record instead of copying it: what LoadRes adds and BuildingUpgrade clears is
        // changed in the game state too.
        _loadedResources = state->LoadedResources;
        SetLevel(_gameState->GetBuildingLevel(BuildingId));
    } else {
        // With no game state the building starts at level 0 and keeps the private record made with
        // the object, so LoadedResources() still has something to return.
        SetLevel(0);
    }
}

// Looks at the first entry alone and asks whether the other building stands at all. If that entry
// waits on level 2 and the other building is at level 1, this one is not locked; Update then shows
// the condition dialog until level 2 is reached. No entries or no game state counts as unlocked.
bool BaseBuildingController::IsLocked() const {
    if (BuildingRequirements.empty() || !_gameState) return false;
    const auto& after = BuildingRequirements.front().BuildAfter;
    return after && !after->BuildingId.empty() && _gameState->GetBuildingLevel(after->BuildingId) <= 0 &&
           after->Level >= 1;
}

// Changes this object's level and its looks but not the game state; BuildingUpgrade records a rise
// there itself. It may be called again with the same level, which is how a lock is looked at anew
// after another building rises.
void BaseBuildingController::SetLevel(int level) {
    _currentLevel = level;
    Engine::GameObject& object = GetGameObject();
    Engine::Debug::Log(fmt::format("setlevel {0}: {1}", object.Name(), level));
    if (!_animator) _animator = object.GetComponent<Engine::Animator>();
    BuildingInteractionZoneController* zone = _interactionZoneController.Get();

    if (IsLocked()) {
        if (_animator) _animator->SetEnabled(false);
        // The children are hidden at level 0 only; a locked building that already has a level
        // keeps them as they are.
        if (level == 0) {
            Engine::Transform& transform = GetTransform();
            for (int i = 0; i < transform.ChildCount(); ++i) transform.GetChild(i).GetGameObject().SetActive(false);
        }
        if (zone) zone->GetGameObject().SetActive(false);
        return;
    }
    if (_animator) {
        // Undoes the disabling from the locked branch, so a building whose lock has just opened
        // can take its level.
        _animator->SetEnabled(true);
        _animator->SetInteger("level", level);
    }
    if (zone) zone->GetGameObject().SetActive(true);
}

void BaseBuildingController::Update() {
    const bool allCollected = _gameState && _gameState->AllNeutralUnitsCollected();
    if (Engine::GameObject* sign = TutorSign.Get(); sign && BuildingName == "Campfire")
        sign->SetActive(_currentLevel == 0 && allCollected);

    BuildingInteractionZoneController* zone = _interactionZoneController.Get();
    // allCollected is false without a game state, so everything below may use _gameState
    // unchecked.
    if (!zone || !allCollected) return;

    const float now = Engine::Time::GameTime();
    // The level test keeps the index into BuildingRequirements inside the list: at the top level
    // there is no next entry. With an interval of 0.2, a step at time 10.0 puts the next one in
    // the first frame after 10.2.
    if (now > nextResTime && zone->InZone && _currentLevel < TopLevel()) {
        nextResTime = now + ResGatherInterval;
        const auto& requirement = BuildingRequirements[static_cast<std::size_t>(_currentLevel)];
        UI::ContextDialogsController* dialogs = _dialogsController.Get();
        const auto& after = requirement.BuildAfter;
        // Covers the wait of any level, not just the first, and compares with the exact level
        // asked for. No unit is taken in this branch.
        if (after && _gameState->GetBuildingLevel(after->BuildingId) < after->Level) {
            if (dialogs) dialogs->ShowBuildingConditionDialog(DialogPoint(), requirement, *this);
        } else {
            // Loads before the dialog is filled, so that its rows already count the unit just
            // taken. The dialog is shown even when nothing moved.
            const std::optional<LoadedResource> taken = LoadRes();
            if (dialogs) dialogs->ShowBuildingDialog(DialogPoint(), requirement, *this);
            if (taken) ShowUnitTaken(*taken);
        }
    }

    // Outside the interval check, so the building rises in the same frame as its last unit.
    if (!NextLevelAvailable()) return;
    BuildingUpgrade();
    if (BuildingId == "Warehouse") zone->HideSignal();
    ToolBox::Signals().Send(Template::SignalUIOnGameStateChanged{});
}

// Tries wood, then food, then skins, and passes over a resource that is complete or out of stock.
// Needing 3 wood and 2 food with 1 wood and 5 food in stock, it takes one wood, then two food,
// then returns nothing until more wood arrives. Since it stops at the needed amount, a step cannot
// overload the building.
std::optional<LoadedResource> BaseBuildingController::LoadRes() {
    if (!_gameState || _currentLevel < 0 || _currentLevel >= TopLevel()) return std::nullopt;
    const auto& requirement = BuildingRequirements[static_cast<std::size_t>(_currentLevel)];
    Ombrask::Controllers::BuildingRequirements& loaded = *_loadedResources;
    std::optional<LoadedResource> taken;
    if (loaded.ResWood < requirement.ResWood && _gameState->ResWood >= 1) {
        loaded.ResWood += 1;
        taken = LoadedResource::Wood;
        _gameState->WoodTransaction(-1);
    } else if (loaded.ResFood < requirement.ResFood && _gameState->ResFood >= 1) {
        loaded.ResFood += 1;
        taken = LoadedResource::Food;
        _gameState->FoodTransaction(-1);
    } else if (loaded.ResSkins < requirement.ResSkins && _gameState->ResSkins >= 1) {
        loaded.ResSkins += 1;
        taken = LoadedResource::Skins;
        _gameState->SkinsTransaction(-1);
    }
    if (taken) {
        _lastUnit = *taken;
        _lastUnitTime = Engine::Time::GameTime();
    }
    return taken;
}

// The default interval of 0.2 gives 0.6 seconds; an interval of 0.1 would give 0.3 and is raised
// to 0.4, so that the display does not flicker out between quick steps.
float BaseBuildingController::LoadingHoldSeconds() const { return std::max(3 * ResGatherInterval, 0.4f); }

std::optional<BaseBuildingController::LoadingStep> BaseBuildingController::Loading() const {
    const BuildingInteractionZoneController* zone = _interactionZoneController.Get();
    // A negative time means no unit since the last rise. The level range is checked here because
    // the entry is indexed below.
    if (_lastUnitTime < 0 || !zone || !zone->InZone || _currentLevel < 0 || _currentLevel >= TopLevel()) return std::nullopt;
    if (Engine::Time::GameTime() - _lastUnitTime > LoadingHoldSeconds()) return std::nullopt;
    const auto& requirement = BuildingRequirements[static_cast<std::size_t>(_currentLevel)];
    const auto& loaded = *_loadedResources;
    switch (_lastUnit) {
        case LoadedResource::Wood: return LoadingStep{_lastUnit, loaded.ResWood, requirement.ResWood};
        case LoadedResource::Food: return LoadingStep{_lastUnit, loaded.ResFood, requirement.ResFood};
        case LoadedResource::Skins: return LoadingStep{_lastUnit, loaded.ResSkins, requirement.ResSkins};
    }
    return std::nullopt;
}

// Called after LoadRes has moved the unit, so returning early for want of a crowd or of flights
// loses the picture and no resource.
void BaseBuildingController::ShowUnitTaken(LoadedResource resource) {
    if (UI::ContextDialogsController* dialogs = _dialogsController.Get()) dialogs->ShowLoading(*this);
    // Found again when gone (a crowd made anew after a revive, say).
    if (!_crowd)
        if (CrowdController* found = Engine::FindObjectOfType<CrowdController>()) _crowd = *found;
    if (!_flights)
        if (LoadingFlights* found = LoadingFlights::Find()) _flights = *found;
    LoadingFlights* flights = _flights.Get();
    CrowdController* crowd = _crowd.Get();
    if (!flights || !crowd) return;
    // The members take turns to throw, so the units come from all over the tribe.
    const std::size_t count = crowd->Members.size();
    for (std::size_t tried = 0; tried < count; ++tried) {
        // The search starts at the member whose turn it is and wraps round. With 4 members and
        // _unitsSent at 3, a dead member 3 is skipped, member 0 throws and _unitsSent becomes 1.
        // The remainder also keeps the index valid after the crowd shrinks, and an empty crowd
        // does not enter the loop.
        const CavemanCharacterController* member = crowd->Members[(_unitsSent + tried) % count].Get();
        if (!member || member->IsDead()) continue;
        _unitsSent = static_cast<int>((_unitsSent + tried + 1) % count);
        flights->Launch(resource, member->GetTransform().Position() + Engine::Vector3(0, 1.2f, 0), GetTransform());
        return;
    }
}

// Each amount is compared on its own, so a resource the level does not need is met at zero. At the
// top level the answer is false before the list is indexed.
bool BaseBuildingController::NextLevelAvailable() const {
    if (_currentLevel < 0 || _currentLevel >= TopLevel()) return false;
    const auto& requirement = BuildingRequirements[static_cast<std::size_t>(_currentLevel)];
    const auto& loaded = *_loadedResources;
    return loaded.ResWood >= requirement.ResWood && loaded.ResPeople >= requirement.ResPeople &&
           loaded.ResFood >= requirement.ResFood && loaded.ResSkins >= requirement.ResSkins;
}

void BaseBuildingController::BuildingUpgrade() {
    if (!NextLevelAvailable()) {
        Engine::Debug::LogError("next level not available for " + GetGameObject().Name());
        return;
    }
    _currentLevel += 1;
    // Empties the shared record in place, so the saved amounts start again from zero with the new
    // level.
    _loadedResources->Clear();
    // Ends the loading display; otherwise Loading() could set the last resource against the next
    // level's needs.
    _lastUnitTime = -1;
    // Must precede the signal below: buildings waiting on this one read its level from the game
    // state when they handle it.
    if (_gameState) _gameState->UpgradeBuildingLevel(BuildingId);
    Template::Controllers::SoundController::PlayEffect(&Template::Configs::ConfigSounds::LevelUp);
    ToolBox::Signals().Send(Template::SignalBuildingUpgrade{});
    // The rise itself is the building's pop (its animator scales the new level in).
    if (Celebration* celebration = Celebration::Find())
        celebration->Play(Celebration::Moment::LevelUp, GetTransform().Position(), nullptr);
    if (_gameState && _gameState->FirstRaidShown)
        if (auto* ads = _0_Project::Scripts::Controllers::AdsAdaptor::Instance())
            ads->ShowInterstitial("building_upgrade", true);
}

// For the other buildings the level has not changed; the call is there to run the lock check again
// and show those whose wait is over. For the one that rose, it hands the new level to the
// animator.
void BaseBuildingController::HandleSignal(Template::SignalBuildingUpgrade) {
    Engine::Debug::Log("handle SignalBuildingUpgrade");
    SetLevel(_currentLevel);
}

void BaseBuildingController::ShowContextDialog(bool show) {
    UI::ContextDialogsController* dialogs = _dialogsController.Get();
    if (!dialogs) return;
    if (!show) {
        dialogs->HideDialog();
        return;
    }
    // At the top level there is no entry to show, so nothing opens, and a dialog already open is
    // left as it is.
    if (_gameState && _gameState->AllNeutralUnitsCollected() && _currentLevel >= 0 && _currentLevel < TopLevel())
        dialogs->ShowBuildingDialog(DialogPoint(), BuildingRequirements[static_cast<std::size_t>(_currentLevel)], *this);
}

}  // namespace Ombrask::Controllers
