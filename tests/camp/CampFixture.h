// A small camp built in code on the world fixture: buildings made of a controller,
// a trigger zone, a dialog point and one child per level, the shipped context
// dialogs, a camera to project them, and a crowd whose chief the tests walk in and
// out of the zones.
#pragma once

#include <string>
#include <vector>

#include "camp/ArmoryController.h"
#include "camp/ArmoryDialogController.h"
#include "camp/BaseBuildingController.h"
#include "camp/BuildingConditionDialog.h"
#include "camp/BuildingDialogController.h"
#include "camp/BuildingInteractionZoneController.h"
#include "camp/CampfireMissionController.h"
#include "camp/ContextDialogsController.h"
#include "camp/MissionDialogController.h"
#include "engine/data/SceneFiles.h"
#include "engine/render/Camera.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "tests/world/WorldFixture.h"

namespace OmbraskTests {

/// A level's requirement (or a loaded tally) of so much wood, food, skins, people.
inline Ombrask::Controllers::BuildingRequirements Needs(int wood, int food = 0, int skins = 0, int people = 0) {
    Ombrask::Controllers::BuildingRequirements requirement;
    requirement.ResWood = wood;
    requirement.ResFood = food;
    requirement.ResSkins = skins;
    requirement.ResPeople = people;
    return requirement;
}
/// The same requirement, waiting on `buildingId` at `level`.
inline Ombrask::Controllers::BuildingRequirements After(Ombrask::Controllers::BuildingRequirements requirement,
                                                        std::string buildingId, int level) {
    requirement.BuildAfter = std::make_shared<Ombrask::Controllers::BuildingRequirements::BuildDependency>();
    requirement.BuildAfter->BuildingId = std::move(buildingId);
    requirement.BuildAfter->Level = level;
    return requirement;
}

class CampFixture : public WorldFixture {
protected:
    using Building = Ombrask::Controllers::BaseBuildingController;
    using Zone = Ombrask::Controllers::BuildingInteractionZoneController;
    using Requirements = Ombrask::Controllers::BuildingRequirements;
    using Dialogs = Ombrask::UI::ContextDialogsController;

    CampFixture() {
        runtime.SetSceneSource(&scenes);
        Engine::Input::Reset();
        Engine::Input::SetScreenSize({1080, 1920});
        for (std::size_t i = 0; i < state->NeutralUnitsState.size(); ++i) state->NeutralUnitsState[i] = true;
        GameObject& camera = Child("Main Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<Engine::Camera>();
        camera.GetTransform().SetPosition({0, 14, -16});
        camera.GetTransform().SetEulerAngles({40, 0, 0});
    }

    Engine::SceneFiles scenes;

    /// The tests' loading interval: a little under 12 frames, so steps come every 12th frame.
    static constexpr float kStepSeconds = 0.19f;
    /// Runs the frames of `count` loading steps.
    void Steps(int count) { Frames(12 * count); }

    /// A building with a 4 x 4 zone around `at`, children Level0..Level<top>, and
    /// an entry in the game state (unless the state already has one).
    Building& AddBuilding(const std::string& id, std::vector<Requirements> levels, Vector3 at = {0, 0, 0}) {
        GameObject& object = Child(id);
        object.GetTransform().SetPosition(at);
        Building& building = object.AddComponent<Building>();
        building.BuildingId = id;
        building.BuildingName = id;
        building.BuildingDescription = "The " + id;
        building.BuildingRequirements = std::move(levels);
        building.ResGatherInterval = kStepSeconds;
        for (int level = 0; level <= building.TopLevel(); ++level) Child("Level" + std::to_string(level), &object);
        GameObject& zone = Child("Zone", &object);
        auto& trigger = zone.AddComponent<Engine::BoxCollider>();
        trigger.IsTrigger = true;
        trigger.Size = {4, 2, 4};
        trigger.Center = {0, 1, 0};
        zone.AddComponent<Zone>();
        GameObject& point = Child("DialogPoint", &object);
        point.GetTransform().SetLocalPosition({0, 3, 0});
        building.ContextDialogPoint = point;
        if (state->GetBuildingState(id)->BuildingId != id) {
            auto entry = std::make_shared<Template::Data::BuildingState>();
            entry->BuildingId = id;
            entry->LoadedResources = std::make_shared<Requirements>();
            state->BuildingStates.push_back(entry);
        }
        return building;
    }

    /// The shipped context dialogs, under the world's root.
    Dialogs& AddDialogs() { return *Place("ui/ContextDialogs.json", {0, 0, 0}).GetComponent<Dialogs>(); }
    /// A chief alone, standing far from every zone.
    void AddChief() { AddCrowd({0}, {20, 0, 20}); }

    static Zone& ZoneOf(Building& building) {
        if (!building.InteractionZone()) throw std::runtime_error("building " + building.BuildingId + " has no zone");
        return *building.InteractionZone();
    }
    static Engine::Collider& ChiefCollider() { return *Member(0).GetGameObject().GetComponent<Engine::Collider>(); }
    /// The chief walks into (or out of) the zone, as the physics reports it.
    static void Enter(Building& building) { ZoneOf(building).OnTriggerEnter(ChiefCollider()); }
    static void Leave(Building& building) { ZoneOf(building).OnTriggerExit(ChiefCollider()); }

    /// The game object of the dialog now shown, or null.
    static GameObject* Shown(const Dialogs& dialogs) {
        Engine::RectTransform* active = dialogs.ActiveDialog();
        return active && active->GetGameObject().ActiveInHierarchy() ? &active->GetGameObject() : nullptr;
    }
    static std::string TextAt(const GameObject& root, const std::string& path) {
        Engine::Transform* found = root.GetTransform().Find(path);
        if (!found) throw std::runtime_error("no object " + path + " under " + root.Name());
        auto* text = found->GetGameObject().GetComponent<Engine::Text>();
        if (!text) throw std::runtime_error("no text at " + path);
        return text->Value;
    }
    /// Whether a line of `level` containing `needle` was written.
    bool Logged(Engine::LogLevel level, std::string_view needle) const {
        for (const std::string& line : log.Lines(level))
            if (line.find(needle) != std::string::npos) return true;
        return false;
    }
    static bool ActiveAt(const GameObject& root, const std::string& path) {
        Engine::Transform* found = root.GetTransform().Find(path);
        if (!found) throw std::runtime_error("no object " + path + " under " + root.Name());
        return found->GetGameObject().ActiveInHierarchy();
    }
};

}  // namespace OmbraskTests
