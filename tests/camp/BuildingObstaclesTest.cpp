// The camp's buildings block the ground where they are drawn: at every level the
// obstacle boxes of the level cover the footprint of the level's meshes that stand
// at a caveman's height, so nobody walks into a hut, through a rack or a totem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace OmbraskTests {
namespace {

using Engine::GameObject;
using Engine::Vector3;

// A mesh part that reaches into this band of heights stands in a walker's way.
constexpr float kBandLow = 0.25f;
constexpr float kBandHigh = 1.8f;
// How far a mesh may reach past its obstacles: the ground keeps walkers' centres half
// a unit off an obstacle and a caveman is 0.35 across the middle, so 0.15 is the
// most a body may overlap a wall it is drawn in front of.
constexpr float kMargin = 0.15f;

void Collect(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    Engine::Transform& transform = object.GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i) Collect(transform.GetChild(i).GetGameObject(), out);
}

bool Covered(const std::vector<Engine::NavMeshObstacle*>& obstacles, const Vector3& point, float margin) {
    return std::any_of(obstacles.begin(), obstacles.end(), [&](const Engine::NavMeshObstacle* obstacle) {
        const Engine::Transform& transform = obstacle->GetTransform();
        const Vector3 local = transform.InverseTransformPoint(point) - obstacle->Center;
        const Vector3 scale = transform.LossyScale();
        return std::fabs(local.x) * scale.x <= obstacle->Size.x * scale.x * 0.5f + margin &&
               std::fabs(local.z) * scale.z <= obstacle->Size.z * scale.z * 0.5f + margin;
    });
}

class BuildingObstaclesTest : public ::testing::TestWithParam<const char*> {
protected:
    BuildingObstaclesTest() {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
    }
    ~BuildingObstaclesTest() override { Engine::Debug::SetEchoToStderr(true); }

    Engine::LogCapture log;
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Obstacles");
};

TEST_P(BuildingObstaclesTest, EveryLevelsObstaclesCoverWhatItDrawsAtACavemansHeight) {
    const std::string path = std::string("templates/buildings/") + GetParam() + ".json";
    GameObject* prefab = Engine::AssetDatabase::Instance().LoadTemplate(path);
    ASSERT_TRUE(prefab) << path;
    GameObject& building = Engine::Instantiate(*prefab, Vector3(3, 0, -2), Engine::Math::Euler(0, 20, 0));
    int levels = 0;
    for (int level = 1;; ++level) {
        Engine::Transform* found = building.GetTransform().Find("Level" + std::to_string(level));
        if (!found) break;
        ++levels;
        SCOPED_TRACE("Level" + std::to_string(level));
        std::vector<GameObject*> objects;
        Collect(found->GetGameObject(), objects);
        std::vector<Engine::NavMeshObstacle*> obstacles;
        for (GameObject* object : objects)
            if (auto* obstacle = object->GetComponent<Engine::NavMeshObstacle>()) obstacles.push_back(obstacle);
        ASSERT_FALSE(obstacles.empty()) << "a standing level blocks the ground";

        std::ostringstream uncovered;
        int missed = 0;
        for (GameObject* object : objects) {
            auto* renderer = object->GetComponent<Engine::MeshRenderer>();
            if (!renderer) continue;
            const Engine::MeshData mesh = Engine::BuildMesh(renderer->Shape());
            std::vector<Vector3> points;
            float low = 1e9f, high = -1e9f;
            for (const Engine::Vertex& vertex : mesh.Vertices) {
                points.push_back(object->GetTransform().TransformPoint(vertex.Position));
                low = std::min(low, points.back().y);
                high = std::max(high, points.back().y);
            }
            if (high < kBandLow || low > kBandHigh) continue;  // on the ground, or overhead
            float worst = 0;
            for (const Vector3& point : points)
                if (!Covered(obstacles, point, kMargin)) {
                    float reach = kMargin;
                    while (!Covered(obstacles, point, reach) && reach < 5) reach += 0.05f;
                    worst = std::max(worst, reach);
                }
            if (worst > 0) {
                ++missed;
                uncovered << "\n  " << object->Name() << " reaches " << worst << " past the obstacles";
            }
        }
        EXPECT_EQ(missed, 0) << uncovered.str();
    }
    EXPECT_GE(levels, 2) << path;
}

INSTANTIATE_TEST_SUITE_P(Camp, BuildingObstaclesTest, ::testing::Values("House", "Armory", "Campfire", "Warehouse"),
                         [](const ::testing::TestParamInfo<const char*>& row) { return std::string(row.param); });

}  // namespace
}  // namespace OmbraskTests
