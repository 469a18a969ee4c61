// The camp scene's content, headless: every building with its levels, its zone and
// its dialog point; zones apart from each other and roomy enough to stand in next to
// the building; the buildings' ids and their chain of dependencies agreeing with the
// starting state; the neutral cavemen numbered for the saved state, each under its
// sign; and a walkable way from the start to every neutral and into every zone with
// the whole camp built.
//
// The buildings' own components are read from the files here: the parts of a
// building that the engine loads (levels, zone, obstacles) are checked on the loaded
// scene, the building's settings on the scene's JSON with its overrides applied.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneFiles.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "crowd/CavemanCharacterController.h"
#include "app/GameTypes.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "tests/support/TempDataDir.h"

namespace OmbraskTests {
namespace {

using Json = nlohmann::json;
using Engine::Vector3;

constexpr const char* kScenePath = "0_Project/Scenes/CampScene.json";
/// How far inside its zone every solid part of a building must stay, in metres:
/// room for the chief to stand in the zone beside the building.
constexpr float kZoneMargin = 1.5f;

Json ReadAsset(const std::string& path) {
    std::ifstream file(std::string(OMBRASK_DEFAULT_ASSETS_DIR) + "/" + path);
    if (!file) throw std::runtime_error("cannot open " + path);
    return Json::parse(file, nullptr, true, true);  // comments are let go, as the game reads assets
}

/// A building placed in the scene: its object's name and the settings of its
/// BaseBuildingController, the template's with the scene's overrides applied.
struct PlacedBuilding {
    std::string Name;
    Json Controller;

    std::string Id() const { return Controller.value("BuildingId", ""); }
    int TopLevel() const { return static_cast<int>(Controller.value("BuildingRequirements", Json::array()).size()); }
};

std::vector<PlacedBuilding> PlacedBuildings(const Json& scene) {
    std::vector<PlacedBuilding> found;
    for (const Json& object : scene.at("objects")) {
        const std::string path = object.value("template", "");
        if (!path.starts_with("templates/buildings/")) continue;
        PlacedBuilding building{object.value("name", ""), Json::object()};
        const Json components = ReadAsset(path).value("components", Json::array());
        for (const Json& component : components)
            if (component.value("type", "") == "BaseBuildingController") building.Controller = component;
        const Json overrides = object.value("set", Json::object());
        for (const auto& [key, value] : overrides.items())
            if (key.starts_with("BaseBuildingController.")) building.Controller[key.substr(23)] = value;
        found.push_back(building);
    }
    return found;
}

/// The four corners, on the ground, of a box in an object's space.
using Quad = std::array<Engine::Vector2, 4>;

Quad GroundCorners(const Engine::Transform& transform, const Vector3& center, const Vector3& size) {
    Quad quad;
    const Vector3 half = size * 0.5f;
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = transform.TransformPoint(center + Vector3(signs[i][0] * half.x, 0, signs[i][1] * half.z));
        quad[static_cast<std::size_t>(i)] = {p.x, p.z};
    }
    return quad;
}

/// True when a line separates the two convex quads (their edges' normals are tried).
bool Separated(const Quad& a, const Quad& b) {
    for (const Quad* quad : {&a, &b})
        for (std::size_t i = 0; i < 4; ++i) {
            const Engine::Vector2 edge = (*quad)[(i + 1) % 4] - (*quad)[i];
            const Engine::Vector2 normal(edge.y, -edge.x);
            float aLow = 1e30f, aHigh = -1e30f, bLow = 1e30f, bHigh = -1e30f;
            for (const auto& p : a) {
                aLow = std::min(aLow, glm::dot(p, normal));
                aHigh = std::max(aHigh, glm::dot(p, normal));
            }
            for (const auto& p : b) {
                bLow = std::min(bLow, glm::dot(p, normal));
                bHigh = std::max(bHigh, glm::dot(p, normal));
            }
            if (aHigh < bLow || bHigh < aLow) return true;
        }
    return false;
}

TEST(CampQuadSeparation, TellsTurnedBoxesApartEvenWhereTheirBoundingBoxesMeet) {
    auto square = [](float x, float z, float half, float degrees) {
        const float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
        Quad quad;
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i) {
            const float lx = signs[i][0] * half, lz = signs[i][1] * half;
            quad[static_cast<std::size_t>(i)] = {x + lx * c + lz * s, z - lx * s + lz * c};
        }
        return quad;
    };
    struct Case {
        float X, Z, Degrees;
        bool Apart;
    };
    // A square of half-size 1 at the origin against another of the same size.
    const Case cases[] = {
        {2.5f, 0, 0, true},     {1.9f, 0, 0, false},   {2.1f, 2.1f, 0, true},
        {2.6f, 0, 45, true},    // the turned square's corner stops at 1.19
        {2.2f, 0, 45, false},   // and here it reaches 0.79, inside
        {2.0f, 2.0f, 45, true},  // the bounding boxes overlap, the squares do not
        {1.6f, 1.6f, 45, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Separated(square(0, 0, 1, 0), square(c.X, c.Z, 1, c.Degrees)), c.Apart)
            << c.X << ", " << c.Z << " turned " << c.Degrees;
}

class CampSceneContentTest : public ::testing::Test {
protected:
    CampSceneContentTest() {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        Velkor::Common::ToolBox::Clear();
        Velkor::Common::ToolSaver::Instance().IsUseCash = false;
        Velkor::Common::ToolSaver::Instance().cash.clear();
        runtime.SetSceneSource(&scenes);
        sceneJson = ReadAsset(kScenePath);
        buildings = PlacedBuildings(sceneJson);
        config = Engine::AssetDatabase::Instance().Load<Template::Configs::ConfigMain>("configs/ConfigMain.json");
        if (!config || !config->InitGameState) throw std::runtime_error("no ConfigMain with a starting state");
    }
    ~CampSceneContentTest() override { Engine::Debug::SetEchoToStderr(true); }

    /// Loads the camp and runs it for a second, so that every level's pop-in has ended.
    void Load() {
        if (!runtime.LoadScene("CampScene")) throw std::runtime_error("CampScene did not load");
        runtime.RunFrames(60);
    }
    static Engine::GameObject& Find(const std::string& path) {
        Engine::GameObject* found = Engine::SceneManager::GetActiveScene()->Find(path);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    static Engine::BoxCollider& ZoneBox(const std::string& building) {
        auto* box = Find(building + "/Zone").GetComponent<Engine::BoxCollider>();
        if (!box) throw std::runtime_error(building + "/Zone has no BoxCollider");
        return *box;
    }
    static Quad ZoneQuad(const std::string& building) {
        const Engine::BoxCollider& box = ZoneBox(building);
        return GroundCorners(box.GetTransform(), box.Center, box.Size);
    }

    TempDataDir data;
    Engine::LogCapture log;
    Engine::Runtime runtime;
    Engine::SceneFiles scenes;
    Json sceneJson;
    std::vector<PlacedBuilding> buildings;
    std::shared_ptr<Template::Configs::ConfigMain> config;
};

TEST_F(CampSceneContentTest, LoadsWithoutAnErrorLine) {
    Load();
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << log.Lines(Engine::LogLevel::Error).front();
    EXPECT_TRUE(Engine::NavMesh::IsBaked());
}

TEST_F(CampSceneContentTest, EveryBuildingHasItsLevelsATriggerZoneAndADialogPointAboveIt) {
    Load();
    ASSERT_FALSE(buildings.empty());
    for (const PlacedBuilding& building : buildings) {
        SCOPED_TRACE(building.Name);
        Engine::GameObject& root = Find(building.Name);
        EXPECT_NE(root.GetComponent<Engine::Animator>(), nullptr);
        ASSERT_GE(building.TopLevel(), 1) << "a building needs at least one requirement entry";
        // One look per level, from the building site (0) to the top.
        for (int level = 0; level <= building.TopLevel(); ++level) {
            Engine::Transform* look = root.GetTransform().Find("Level" + std::to_string(level));
            ASSERT_NE(look, nullptr) << "Level" << level;
            std::vector<Engine::NavMeshObstacle*> solid;
            look->GetGameObject().GetComponentsInChildren(solid, true);
            if (level > 0) {
                EXPECT_FALSE(solid.empty()) << "the tribe would walk through Level" << level;
            }
        }
        EXPECT_EQ(root.GetTransform().Find("Level" + std::to_string(building.TopLevel() + 1)), nullptr)
            << "a look for a level the requirements never reach";

        const Engine::BoxCollider& zone = ZoneBox(building.Name);
        EXPECT_TRUE(zone.IsTrigger);
        EXPECT_LE(zone.Center.y - zone.Size.y / 2, 0.05f) << "the zone must reach down to the chief's feet";
        EXPECT_GE(zone.Center.y + zone.Size.y / 2, 1.5f);

        EXPECT_EQ(building.Controller.value("ContextDialogPoint", ""), "DialogPoint");
        const Vector3 dialog = Find(building.Name + "/DialogPoint").GetTransform().Position();
        const Vector3 base = root.GetTransform().Position();
        EXPECT_NEAR(dialog.x, base.x, 0.5f);
        EXPECT_NEAR(dialog.z, base.z, 0.5f);
        EXPECT_GE(dialog.y - base.y, 3.0f);
        EXPECT_LE(dialog.y - base.y, 4.5f);
    }
}

TEST_F(CampSceneContentTest, ZonesDoNotOverlapAndLeaveRoomAroundEveryLevel) {
    Load();
    for (std::size_t i = 0; i < buildings.size(); ++i)
        for (std::size_t j = i + 1; j < buildings.size(); ++j)
            EXPECT_TRUE(Separated(ZoneQuad(buildings[i].Name), ZoneQuad(buildings[j].Name)))
                << buildings[i].Name << " and " << buildings[j].Name;

    for (const PlacedBuilding& building : buildings) {
        const Engine::BoxCollider& zone = ZoneBox(building.Name);
        const Engine::Transform& zoneTransform = zone.GetTransform();
        std::vector<Engine::NavMeshObstacle*> solid;
        Find(building.Name).GetComponentsInChildren(solid, true);
        for (Engine::NavMeshObstacle* obstacle : solid) {
            const Vector3 half = obstacle->Size * 0.5f;
            for (int corner = 0; corner < 4; ++corner) {
                const Vector3 local(corner & 1 ? half.x : -half.x, 0, corner & 2 ? half.z : -half.z);
                const Vector3 world = obstacle->GetTransform().TransformPoint(obstacle->Center + local);
                const Vector3 inZone = zoneTransform.InverseTransformPoint(world) - zone.Center;
                EXPECT_LE(std::abs(inZone.x), zone.Size.x / 2 - kZoneMargin)
                    << building.Name << ": " << obstacle->GetGameObject().Name() << " comes too near the zone's edge";
                EXPECT_LE(std::abs(inZone.z), zone.Size.z / 2 - kZoneMargin)
                    << building.Name << ": " << obstacle->GetGameObject().Name() << " comes too near the zone's edge";
            }
        }
    }
}

TEST_F(CampSceneContentTest, BuildingIdsAreExactlyThoseOfTheStartingState) {
    std::multiset<std::string> inScene;
    for (const PlacedBuilding& building : buildings) inScene.insert(building.Id());
    std::multiset<std::string> inState;
    for (const auto& state : config->InitGameState->BuildingStates) inState.insert(state->BuildingId);
    EXPECT_EQ(inScene, inState);
}

TEST_F(CampSceneContentTest, EveryDependencyNamesAPlacedBuildingAndTheWholeCampCanBeBuilt) {
    std::map<std::string, const PlacedBuilding*> byId;
    for (const PlacedBuilding& building : buildings) byId[building.Id()] = &building;
    for (const PlacedBuilding& building : buildings)
        for (const Json& entry : building.Controller.at("BuildingRequirements")) {
            const Json after = entry.value("BuildAfter", Json());
            if (after.is_null()) continue;
            const std::string id = after.value("BuildingId", "");
            ASSERT_TRUE(byId.count(id)) << building.Name << " waits for '" << id << "', which is not in the camp";
            EXPECT_LE(after.value("Level", 0), byId[id]->TopLevel()) << building.Name << " waits for a level " << id
                                                                     << " never reaches";
        }

    // Raise whatever can rise until nothing more can: every building must reach its
    // top, or the player is stuck behind a dependency that never comes.
    std::map<std::string, int> level;
    for (const PlacedBuilding& building : buildings) level[building.Id()] = 0;
    for (bool rose = true; rose;) {
        rose = false;
        for (const PlacedBuilding& building : buildings) {
            int& current = level[building.Id()];
            if (current >= building.TopLevel()) continue;
            const Json after = building.Controller.at("BuildingRequirements").at(static_cast<std::size_t>(current))
                                   .value("BuildAfter", Json());
            if (!after.is_null() && level[after.value("BuildingId", "")] < after.value("Level", 0)) continue;
            ++current;
            rose = true;
        }
    }
    for (const PlacedBuilding& building : buildings)
        EXPECT_EQ(level[building.Id()], building.TopLevel()) << building.Name << " can never be finished";
}

TEST_F(CampSceneContentTest, NeutralCavemenAreNumberedForTheSavedStateAndEachStandsUnderItsSign) {
    std::vector<int> ids;
    const Json* neutrals = nullptr;
    for (const Json& object : sceneJson.at("objects"))
        if (object.value("name", "") == "Neutrals") neutrals = &object;
    ASSERT_NE(neutrals, nullptr);
    const Json children = neutrals->value("children", Json::array());
    for (const Json& neutral : children)
        ids.push_back(neutral.at("set").at("CavemanCharacterController.NeutralId").get<int>());
    std::sort(ids.begin(), ids.end());
    std::vector<int> expected(config->InitGameState->NeutralUnitsState.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
    EXPECT_EQ(ids, expected);

    Load();
    Engine::Transform& group = Find("Neutrals").GetTransform();
    ASSERT_EQ(group.ChildCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < group.ChildCount(); ++i) {
        auto* caveman = group.GetChild(i).GetGameObject().GetComponent<Ombrask::Controllers::CavemanCharacterController>();
        ASSERT_NE(caveman, nullptr);
        EXPECT_TRUE(caveman->IsNeutral());
        Engine::GameObject* sign = caveman->TutorSign.Get();
        ASSERT_NE(sign, nullptr) << group.GetChild(i).GetGameObject().Name() << " has no sign";
        const Vector3 offset = sign->GetTransform().Position() - caveman->GetTransform().Position();
        EXPECT_LT(std::hypot(offset.x, offset.z), 0.5f);
        EXPECT_NEAR(offset.y, 3.0f, 0.5f);
    }

    // The campfire's sign hangs over the campfire.
    for (const PlacedBuilding& building : buildings) {
        if (building.Id() != "Campfire") continue;
        const std::string signPath = building.Controller.value("TutorSign", "");
        ASSERT_FALSE(signPath.empty()) << "the campfire has no tutorial sign";
        const Vector3 offset = Find(signPath).GetTransform().Position() - Find(building.Name).GetTransform().Position();
        EXPECT_LT(std::hypot(offset.x, offset.z), 0.5f);
        EXPECT_GT(offset.y, 2.0f);
    }
}

TEST_F(CampSceneContentTest, WithTheWholeCampBuiltTheChiefCanWalkToEveryNeutralAndIntoEveryZone) {
    Load();
    // Every level of every building stands at once: the most the camp ever blocks.
    for (const PlacedBuilding& building : buildings) {
        Engine::GameObject& root = Find(building.Name);
        if (auto* animator = root.GetComponent<Engine::Animator>()) animator->SetEnabled(false);
        for (int level = 0; level <= building.TopLevel(); ++level)
            root.GetTransform().Find("Level" + std::to_string(level))->GetGameObject().SetActive(true);
    }
    ASSERT_TRUE(Engine::NavMesh::Bake());

    const Vector3 start = Find("Crowd").GetTransform().GetChild(0).Position();
    Engine::GameObject& probeObject = Engine::GameObject::Create("Probe");
    probeObject.GetTransform().SetPosition(start);
    auto& probe = probeObject.AddComponent<Engine::NavMeshAgent>();
    probe.Radius = 0.35f;
    runtime.Frame();
    ASSERT_TRUE(probe.IsOnNavMesh());
    probe.SetIsStopped(true);

    auto reachable = [&](const Vector3& target) {
        if (!probe.SetDestination(target)) return false;
        for (int frame = 0; frame < 30 && probe.PathPending(); ++frame) runtime.Frame();
        return probe.HasPath() && !probe.PathPartial() &&
               std::hypot(probe.Destination().x - target.x, probe.Destination().z - target.z) < 0.3f;
    };

    // Where the designer put each neutral (an agent standing somewhere closed in
    // would have been moved to the nearest open ground by now).
    for (const Json& object : sceneJson.at("objects")) {
        if (object.value("name", "") != "Neutrals") continue;
        const Json children = object.value("children", Json::array());
        for (const Json& neutral : children) {
            const Json at = neutral.at("position");
            const Vector3 spot(at[0].get<float>(), at[1].get<float>(), at[2].get<float>());
            EXPECT_TRUE(reachable(spot)) << neutral.value("name", "");
        }
    }

    // A spot inside each side of every zone, between the building and the zone's edge.
    for (const PlacedBuilding& building : buildings) {
        const Engine::BoxCollider& zone = ZoneBox(building.Name);
        const Vector3 half = zone.Size * 0.5f - Vector3(0.6f);
        const Vector3 sides[4] = {{0, 0, -half.z}, {0, 0, half.z}, {-half.x, 0, 0}, {half.x, 0, 0}};
        for (const Vector3& side : sides) {
            const Vector3 spot = zone.GetTransform().TransformPoint(Vector3(zone.Center.x, 0, zone.Center.z) + side);
            Vector3 onMesh;
            EXPECT_TRUE(Engine::NavMesh::SamplePosition(spot, onMesh, 0.25f))
                << building.Name << ": nowhere to stand at " << spot.x << ", " << spot.z;
            EXPECT_TRUE(reachable(spot)) << building.Name << ": no way to " << spot.x << ", " << spot.z;
        }
    }
}

}  // namespace
}  // namespace OmbraskTests
