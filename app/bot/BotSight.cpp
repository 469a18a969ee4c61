// What the bot sees of the scene and of the stock.
#include "app/bot/BotSight.h"

#include <algorithm>

#include "camp/BaseBuildingController.h"
#include "camp/BuildingInteractionZoneController.h"
#include "camp/MissionCompleteDialog.h"
#include "camp/ReviveDialog.h"
#include "camp/UIController.h"
#include "crowd/CrowdController.h"
#include "crowd/Joystick.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "world/AnimalController.h"

namespace Ombrask::App {

using Template::Configs::ConfigMain;
using Template::Configs::MissionType;
using Template::Configs::ResType;
using Template::Data::DataGameState;

namespace {

constexpr long long kLookupFrames = 120;

template <class T>
Engine::Ref<T> FirstOf() {
    const std::vector<T*> found = Engine::FindObjectsOfType<T>(true);
    return found.empty() ? Engine::Ref<T>() : Engine::Ref<T>(found.front());
}

}  // namespace

float Flat(Engine::Vector3 a, Engine::Vector3 b) { return glm::length(Engine::Vector2(a.x - b.x, a.z - b.z)); }

const char* TypeName(MissionType type) {
    switch (type) {
        case MissionType::HUNTING: return "HUNTING";
        case MissionType::GATHERING: return "GATHERING";
        case MissionType::WAR: return "WAR";
    }
    return "OTHER";
}

int Stock(const DataGameState& state, ResType type) {
    switch (type) {
        case ResType::Wood: return state.ResWood;
        case ResType::Food: return state.ResFood;
        case ResType::Skins: return state.ResSkins;
    }
    return 0;
}

const ConfigMain* Config() { return Velkor::Common::ToolBox::Has<ConfigMain>() ? Velkor::Common::ToolBox::Get<ConfigMain>() : nullptr; }

void RefreshLookups(SceneLookups& lookups, long long frameNumber, bool sceneChanged) {
    const bool missing = !lookups.TheCrowd || !lookups.Stick;
    if (!sceneChanged && !missing && frameNumber - lookups.FoundAt < kLookupFrames) return;
    if (!sceneChanged && missing && frameNumber - lookups.FoundAt < 10) return;
    lookups.FoundAt = frameNumber;
    lookups.Buildings.clear();
    for (Building* building : Engine::FindObjectsOfType<Building>(true)) lookups.Buildings.emplace_back(building);
    lookups.TheCrowd = Engine::Ref<Crowd>();
    for (Crowd* crowd : Engine::FindObjectsOfType<Crowd>())
        if (crowd->Chief()) lookups.TheCrowd = crowd;
    lookups.Revive = FirstOf<_0_Project::Scripts::Controllers::UI::ReviveDialog>();
    lookups.Complete = FirstOf<_0_Project::Scripts::Controllers::UI::MissionCompleteDialog>();
    lookups.Hud = FirstOf<Ombrask::UI::UIController>();
    lookups.Stick = Engine::Ref<::Joystick>();
    for (::Joystick* stick : Engine::FindObjectsOfType<::Joystick>())
        if (stick->GetGameObject().ActiveInHierarchy()) lookups.Stick = stick;
}

Crowd* TheCrowd(const SceneLookups& lookups) {
    Crowd* crowd = lookups.TheCrowd.Get();
    return crowd && crowd->Chief() ? crowd : nullptr;
}

Engine::Button* FindButton(std::string_view method, const Engine::GameObject* root) {
    for (Engine::Button* button : Engine::FindObjectsOfType<Engine::Button>()) {
        if (!button->IsShown() || !button->Interactable) continue;
        if (root && !button->GetTransform().IsChildOf(root->GetTransform())) continue;
        for (const Engine::ButtonCall& call : button->OnClick)
            if (call.Method == method) return button;
    }
    return nullptr;
}

Building* FindBuilding(const SceneLookups& lookups, std::string_view id) {
    for (const Engine::Ref<Building>& ref : lookups.Buildings)
        if (Building* building = ref.Get(); building && building->BuildingId == id) return building;
    return nullptr;
}

std::optional<Amounts> StillNeeded(const Building& building, const DataGameState& state) {
    const auto* zone = building.InteractionZone();
    if (!zone || !zone->GetGameObject().ActiveInHierarchy()) return std::nullopt;
    const int level = building.CurrentLevel();
    if (level >= building.TopLevel()) return std::nullopt;
    const auto& need = building.BuildingRequirements[static_cast<std::size_t>(level)];
    if (need.BuildAfter && state.GetBuildingLevel(need.BuildAfter->BuildingId) < need.BuildAfter->Level) return std::nullopt;
    if (need.ResPeople > 0) return std::nullopt;
    const auto& loaded = building.LoadedResources();
    return Amounts{std::max(0, need.ResWood - loaded.ResWood), std::max(0, need.ResFood - loaded.ResFood),
                   std::max(0, need.ResSkins - loaded.ResSkins)};
}

bool AnyAnimal() {
    for (const auto* animal : Engine::FindObjectsOfType<Ombrask::Controllers::AnimalController>())
        if (!animal->Dead()) return true;
    return false;
}

bool CanFeed(const Amounts& need, const DataGameState& state, bool keepFood) {
    return (need.Wood > 0 && state.ResWood > 0) || (!keepFood && need.Food > 0 && state.ResFood > 0) ||
           (need.Skins > 0 && state.ResSkins > 0);
}

bool PaysInFull(const Amounts& need, const DataGameState& state) {
    return need.Wood <= state.ResWood && need.Food <= state.ResFood && need.Skins <= state.ResSkins;
}

}  // namespace Ombrask::App
