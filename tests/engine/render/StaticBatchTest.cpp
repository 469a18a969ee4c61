// Static batching headless: a forest of 300 two-part trees becomes one batch per
// material; the batches follow trees that are disabled, destroyed, given their
// own material or reshaped; nothing is rebuilt when nothing changed.
#include "engine/render/StaticBatch.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"

namespace {

using Engine::Material;
using Engine::MeshRenderer;
using Engine::StaticBatch;
using Engine::Vector3;

class StaticBatchTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    std::shared_ptr<Material> bark = std::make_shared<Material>("Bark");
    std::shared_ptr<Material> leaves = std::make_shared<Material>("Leaves");
    Engine::GameObject& forest = Engine::GameObject::Create("Forest");
    std::vector<Engine::GameObject*> trees;
    std::size_t verticesPerTree = 0;

    void SetUp() override {
        for (int i = 0; i < 300; ++i) {
            Engine::GameObject& tree = Engine::GameObject::Create("Tree", forest.GetTransform());
            tree.GetTransform().SetPosition({static_cast<float>(i % 20) * 3, 0, static_cast<float>(i / 20) * 3});
            AddPart(tree, "Trunk", Engine::PrimitiveType::Cylinder, bark, 0.75f);
            AddPart(tree, "Crown", Engine::PrimitiveType::Cone, leaves, 2.0f);
            trees.push_back(&tree);
        }
        verticesPerTree = Engine::BuildMesh(Part(0, Engine::PrimitiveType::Cylinder)).Vertices.size() +
                          Engine::BuildMesh(Part(0, Engine::PrimitiveType::Cone)).Vertices.size();
    }

    static Engine::MeshShape Part(int, Engine::PrimitiveType type) { return {type, Vector3(1, 1.5f, 1), 8, false}; }

    void AddPart(Engine::GameObject& tree, const char* name, Engine::PrimitiveType type, std::shared_ptr<Material> material,
                 float height) {
        Engine::GameObject& part = Engine::GameObject::Create(name, tree.GetTransform());
        part.GetTransform().SetLocalPosition({0, height, 0});
        auto& renderer = part.AddComponent<MeshRenderer>();
        renderer.Mesh = type;
        renderer.Size = {1, 1.5f, 1};
        renderer.Segments = 8;
        renderer.SetSharedMaterial(std::move(material));
    }
    MeshRenderer& PartOf(int tree, int part) {
        return *trees[static_cast<std::size_t>(tree)]->GetTransform().GetChild(part).GetGameObject().GetComponent<MeshRenderer>();
    }
};

TEST_F(StaticBatchTest, AForestBecomesOneBatchPerMaterialInWorldSpace) {
    EXPECT_EQ(StaticBatch::Rebuild().Batches, 0) << "nothing is static yet";
    EXPECT_FALSE(StaticBatch::IsBatched(PartOf(0, 0)));

    EXPECT_EQ(StaticBatch::Combine(forest), 600);
    const Engine::StaticBatchStats stats = StaticBatch::Rebuild();
    EXPECT_EQ(stats.Batches, 2);
    EXPECT_EQ(stats.Renderers, 600);
    EXPECT_EQ(stats.Vertices, 300 * verticesPerTree);
    EXPECT_TRUE(StaticBatch::IsBatched(PartOf(17, 1)));
    for (const StaticBatch::Group& group : StaticBatch::Groups()) {
        EXPECT_TRUE(group.Material == bark || group.Material == leaves);
        // The last tree stands at (57, 0, 42): its parts were moved there in the merge.
        EXPECT_NEAR(group.Mesh.BoundsMax.x, 57.5f, 1e-3f);
        EXPECT_NEAR(group.Mesh.BoundsMax.z, 42.5f, 1e-3f);
    }
    const auto& crowns = StaticBatch::Groups()[0].Material == leaves ? StaticBatch::Groups()[0] : StaticBatch::Groups()[1];
    EXPECT_NEAR(crowns.Mesh.BoundsMax.y, 2.75f, 1e-3f);
    EXPECT_NEAR(crowns.Mesh.BoundsMin.y, 1.25f, 1e-3f);
}

TEST_F(StaticBatchTest, NothingIsRebuiltWhileNothingChanges) {
    StaticBatch::Combine(forest);
    StaticBatch::Rebuild();
    const std::uint64_t version = StaticBatch::Version();
    trees[3]->GetTransform().SetPosition({100, 0, 100});  // a merged object stays where it was merged
    runtime.RunFrames(3);
    StaticBatch::Rebuild();
    EXPECT_EQ(StaticBatch::Version(), version);
}

TEST_F(StaticBatchTest, TheBatchesFollowTreesThatAreHiddenDestroyedOrChanged) {
    StaticBatch::Combine(forest);
    StaticBatch::Rebuild();
    struct Case {
        const char* Change;
        std::function<void()> Apply;
        int Batches;
        int Renderers;
    };
    const Case cases[] = {
        {"a tree hidden", [&] { trees[0]->SetActive(false); }, 2, 598},
        {"a tree destroyed", [&] { Engine::Destroy(*trees[1]); runtime.Frame(); }, 2, 596},
        {"a crown with a material of its own", [&] { PartOf(2, 1).MaterialInstance().Color = Engine::Color::Red(); }, 3, 596},
        {"a trunk given another shared material",
         [&] { PartOf(3, 0).SetSharedMaterial(std::make_shared<Material>("Burnt")); }, 4, 596},
        {"a trunk no longer static", [&] { PartOf(4, 0).Static = false; }, 4, 595},
        {"the hidden tree back", [&] { trees[0]->SetActive(true); }, 4, 597},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Change);
        const std::uint64_t before = StaticBatch::Version();
        c.Apply();
        const Engine::StaticBatchStats stats = StaticBatch::Rebuild();
        EXPECT_GT(StaticBatch::Version(), before);
        EXPECT_EQ(stats.Batches, c.Batches);
        EXPECT_EQ(stats.Renderers, c.Renderers);
    }
    EXPECT_FALSE(StaticBatch::IsBatched(PartOf(4, 0)));
    EXPECT_TRUE(StaticBatch::IsBatched(PartOf(0, 0)));

    // Reshaping a merged part is picked up too.
    const std::size_t vertices = StaticBatch::Stats().Vertices;
    PartOf(5, 1).Segments = 16;
    EXPECT_GT(StaticBatch::Rebuild().Vertices, vertices);
}

TEST_F(StaticBatchTest, AnUnloadedSceneLeavesNoBatchBehind) {
    StaticBatch::Combine(forest);
    StaticBatch::Rebuild();
    runtime.Quit();  // every scene unloads, with its renderers
    const Engine::StaticBatchStats stats = StaticBatch::Rebuild();
    EXPECT_EQ(stats.Batches, 0);
    EXPECT_EQ(stats.Renderers, 0);
}

}  // namespace
