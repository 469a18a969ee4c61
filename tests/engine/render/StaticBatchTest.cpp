// Static batching headless: a forest of 300 two-part trees becomes one batch per
// area, the plain materials' colours in the vertices; the batches follow trees
// that are disabled, destroyed, given their own material, recoloured or reshaped;
// nothing is rebuilt when nothing changed.
#include "engine/render/StaticBatch.h"

#include <gtest/gtest.h>

#include <cmath>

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
    // Members are initialised in the order they are declared, so the runtime must exist before the
    // scene, and the scene before the forest object is created. Both scene and forest are
    // references: the fixture does not own what they refer to.
    Engine::Scene& scene = runtime.CreateScene("Test");
    std::shared_ptr<Material> bark = std::make_shared<Material>("Bark");
    std::shared_ptr<Material> leaves = std::make_shared<Material>("Leaves");
    Engine::GameObject& forest = Engine::GameObject::Create("Forest");
    std::vector<Engine::GameObject*> trees;
    std::size_t verticesPerTree = 0;

    // Builds the trees but does not call Combine, so each test can change materials first and
    // choose when the parts become static. Trees stand three units apart in rows of twenty: tree
    // 299 has column 19 and row 14, which puts it at (57, 0, 42).
    void SetUp() override {
        for (int i = 0; i < 300; ++i) {
            Engine::GameObject& tree = Engine::GameObject::Create("Tree", forest.GetTransform());
            tree.GetTransform().SetPosition({static_cast<float>(i % 20) * 3, 0, static_cast<float>(i / 20) * 3});
            AddPart(tree, "Trunk", Engine::PrimitiveType::Cylinder, bark, 0.75f);
            AddPart(tree, "Crown", Engine::PrimitiveType::Cone, leaves, 2.0f);
            trees.push_back(&tree);
        }
        // One trunk mesh and one crown mesh, built on their own, give the vertices that a merge
        // must keep for each tree.
        verticesPerTree = Engine::BuildMesh(Part(0, Engine::PrimitiveType::Cylinder)).Vertices.size() +
                          Engine::BuildMesh(Part(0, Engine::PrimitiveType::Cone)).Vertices.size();
    }

    // The number is ignored, since all trunks share one shape and all crowns another. Size and
    // segments must match what AddPart gives its renderers, or the expected vertex counts no
    // longer agree with the merged ones.
    static Engine::MeshShape Part(int, Engine::PrimitiveType type) { return {type, Vector3(1, 1.5f, 1), 8, false}; }

    // The height is that of the part's centre. A trunk 1.5 tall centred at 0.75 reaches from 0 to
    // 1.5, and a crown centred at 2 reaches from 1.25 to 2.75; the tests rely on these limits.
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
    // Part 0 is the trunk and part 1 the crown, after the order in which SetUp adds them. The raw
    // pointers in trees are not updated, so the index of a destroyed tree must not be passed.
    MeshRenderer& PartOf(int tree, int part) {
        return *trees[static_cast<std::size_t>(tree)]->GetTransform().GetChild(part).GetGameObject().GetComponent<MeshRenderer>();
    }
};

TEST_F(StaticBatchTest, AForestBecomesOneBatchPerAreaInWorldSpace) {
    EXPECT_EQ(StaticBatch::Rebuild().Batches, 0) << "nothing is static yet";
    EXPECT_FALSE(StaticBatch::IsBatched(PartOf(0, 0)));

    leaves->Color = Engine::Color(0.2f, 0.6f, 0.2f, 1.0f);
    EXPECT_EQ(StaticBatch::Combine(forest), 600);
    const Engine::StaticBatchStats stats = StaticBatch::Rebuild();
    // The trees stand from (0, 0, 0) to (57, 0, 42): three areas across, two deep.
    ASSERT_EQ(StaticBatch::kAreaSize, 24.0f);
    // Columns at x 0 to 21, 24 to 45 and 48 to 57 fall into three areas, rows at z 0 to 21 and 24
    // to 42 into two. Trunks and crowns share a batch despite their different materials, so the
    // count is 3 * 2 and not twice that.
    EXPECT_EQ(stats.Batches, 6);
    EXPECT_EQ(stats.Renderers, 600);
    EXPECT_EQ(stats.Vertices, 300 * verticesPerTree);
    EXPECT_TRUE(StaticBatch::IsBatched(PartOf(17, 1)));
    float highest = 0, lowest = 100;
    std::size_t green = 0, white = 0;
    for (const StaticBatch::Group& group : StaticBatch::Groups()) {
        // Plain materials are only a colour: it went into the vertices, the batch is drawn white.
        EXPECT_EQ(group.Material->Color, Engine::Color::White());
        EXPECT_TRUE(group.Material->Floats().empty());
        // An area's parts were moved there in the merge, and stay inside it (a part's half width aside).
        const Vector3 low = group.Mesh.BoundsMin, high = group.Mesh.BoundsMax;
        // Half a part's width is taken off both ends before the area numbers are compared. For the
        // first area, bounds of -0.5 and 21.5 become 0 and 21, both in area 0; a part from the
        // next column at x 24 would raise the upper end to 24, which is area 1.
        EXPECT_LE(std::floor((high.x - 0.5f) / 24) - std::floor((low.x + 0.5f) / 24), 0.0f) << low.x << ".." << high.x;
        EXPECT_LE(std::floor((high.z - 0.5f) / 24) - std::floor((low.z + 0.5f) / 24), 0.0f) << low.z << ".." << high.z;
        highest = std::max(highest, high.y);
        lowest = std::min(lowest, low.y);
        for (const Engine::Vertex& vertex : group.Mesh.Vertices) {
            if (vertex.Color == Engine::PackColor(leaves->Color)) {
                ++green;
                EXPECT_GT(vertex.Position.y, 1.2f) << "only the crowns are green";
            }
            if (vertex.Color == 0xffffffffu) ++white;
        }
    }
    // The sum shows that no vertex was lost and that none has a third colour: the bark keeps the
    // colour it was created with, which packs to white.
    EXPECT_EQ(green + white, 300 * verticesPerTree);
    EXPECT_EQ(green, 300 * Engine::BuildMesh(Part(0, Engine::PrimitiveType::Cone)).Vertices.size());
    EXPECT_NEAR(highest, 2.75f, 1e-3f);
    EXPECT_NEAR(lowest, 0.0f, 1e-3f);
}

TEST_F(StaticBatchTest, AMaterialWithAFillOrAGlowKeepsBatchesOfItsOwn) {
    std::shared_ptr<Material> rising = std::make_shared<Material>("Rising");
    rising->SetFloat(Material::kFillPercent, 0.5f);
    PartOf(0, 0).SetSharedMaterial(rising);   // area (0, 0)
    PartOf(299, 0).SetSharedMaterial(rising);  // area (2, 1)
    // MaterialInstance gives this one crown a material of its own, so the keyword does not reach
    // the other crowns that share leaves.
    PartOf(1, 1).MaterialInstance().EnableKeyword(Material::kEmissionKeyword);
    StaticBatch::Combine(forest);
    // The plain parts still fill all six areas. The rising material is used in two areas and needs
    // a batch in each, and the single glowing crown adds one more.
    EXPECT_EQ(StaticBatch::Rebuild().Batches, 6 + 2 + 1);
    int fill = 0, glow = 0;
    for (const StaticBatch::Group& group : StaticBatch::Groups()) {
        // The batch holds the very material that was assigned, so comparing pointers finds it. The
        // glowing instance was not kept above and is recognised by its keyword instead.
        if (group.Material == rising) ++fill;
        if (group.Material->IsKeywordEnabled(Material::kEmissionKeyword)) ++glow;
        if (group.Material == rising || group.Material->EmissionStrength() > 0) {
            for (const Engine::Vertex& vertex : group.Mesh.Vertices) EXPECT_EQ(vertex.Color, 0xffffffffu);
        }
    }
    EXPECT_EQ(fill, 2);
    EXPECT_EQ(glow, 1);
    // Drawn with its current values: changing the fill asks for no rebuild.
    const std::uint64_t version = StaticBatch::Version();
    rising->SetFloat(Material::kFillPercent, 0.9f);
    StaticBatch::Rebuild();
    EXPECT_EQ(StaticBatch::Version(), version);
}

TEST_F(StaticBatchTest, NothingIsRebuiltWhileNothingChanges) {
    StaticBatch::Combine(forest);
    StaticBatch::Rebuild();
    // The version is read after the first Rebuild, which does build; from here on it must stand
    // still.
    const std::uint64_t version = StaticBatch::Version();
    trees[3]->GetTransform().SetPosition({100, 0, 100});  // a merged object stays where it was merged
    runtime.RunFrames(3);
    StaticBatch::Rebuild();
    EXPECT_EQ(StaticBatch::Version(), version);
}

// The cases run in order on the same forest and their effects add up, so a new case belongs at the
// end or changes the numbers of those after it. The renderers go from 600 to 598, 596 and, with
// one trunk no longer static, 595, then back to 597 when the hidden tree returns. A plain material
// of its own adds no batch, since only the vertex colour differs; the glow adds the seventh.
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
        {"a tree hidden", [&] { trees[0]->SetActive(false); }, 6, 598},
        {"a tree destroyed", [&] { Engine::Destroy(*trees[1]); runtime.Frame(); }, 6, 596},
        {"a crown with a material of its own", [&] { PartOf(2, 1).MaterialInstance().Color = Engine::Color::Red(); }, 6, 596},
        {"a trunk given another shared material",
         [&] { PartOf(3, 0).SetSharedMaterial(std::make_shared<Material>("Burnt")); }, 6, 596},
        {"a trunk no longer static", [&] { PartOf(4, 0).Static = false; }, 6, 595},
        {"the hidden tree back", [&] { trees[0]->SetActive(true); }, 6, 597},
        {"a crown given a glow", [&] { PartOf(6, 1).MaterialInstance().EnableKeyword(Material::kEmissionKeyword); }, 7, 597},
        {"the red crown recoloured", [&] { PartOf(2, 1).MaterialInstance().Color = Engine::Color(0, 0, 1, 1); }, 7, 597},
        {"the shared bark recoloured", [&] { bark->Color = Engine::Color(0, 0, 0, 1); }, 7, 597},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Change);
        const std::uint64_t before = StaticBatch::Version();
        c.Apply();
        const Engine::StaticBatchStats stats = StaticBatch::Rebuild();
        // Counts alone would not show a recolouring, which leaves both of them the same. The
        // version must therefore grow for each case.
        EXPECT_GT(StaticBatch::Version(), before);
        EXPECT_EQ(stats.Batches, c.Batches);
        EXPECT_EQ(stats.Renderers, c.Renderers);
    }
    EXPECT_FALSE(StaticBatch::IsBatched(PartOf(4, 0)));
    EXPECT_TRUE(StaticBatch::IsBatched(PartOf(0, 0)));

    // Reshaping a merged part is picked up too.
    const std::size_t vertices = StaticBatch::Stats().Vertices;
    // Twice the segments give this crown more vertices, while the number of parts stays as it was.
    PartOf(5, 1).Segments = 16;
    EXPECT_GT(StaticBatch::Rebuild().Vertices, vertices);
}

TEST_F(StaticBatchTest, AnUnloadedSceneLeavesNoBatchBehind) {
    StaticBatch::Combine(forest);
    StaticBatch::Rebuild();
    // The runtime is ended here by hand, because the batches have to be examined after the
    // renderers are gone and before the fixture is destroyed.
    runtime.Quit();  // every scene unloads, with its renderers
    const Engine::StaticBatchStats stats = StaticBatch::Rebuild();
    EXPECT_EQ(stats.Batches, 0);
    EXPECT_EQ(stats.Renderers, 0);
}

}  // namespace

namespace {

// A meadow of 400 pebbles and 10 boulders, thinned by the prop density of the low quality.
class PropDensityTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    Engine::GameObject& meadow = Engine::GameObject::Create("Meadow");

    void SetUp() override {
        for (int i = 0; i < 410; ++i) {
            // Children keep the order of creation, so the tests use i as the child index: 0 to 399
            // are pebbles and 400 to 409 boulders.
            Engine::GameObject& prop = Engine::GameObject::Create(i < 400 ? "Pebble" : "Boulder", meadow.GetTransform());
            prop.GetTransform().SetPosition({static_cast<float>(i % 20) * 1.3f, 0, static_cast<float>(i / 20) * 1.7f});
            auto& renderer = prop.AddComponent<MeshRenderer>();
            renderer.Mesh = Engine::PrimitiveType::Sphere;
            renderer.Size = i < 400 ? Vector3(0.2f) : Vector3(2.0f);
        }
        StaticBatch::Combine(meadow);
    }
    // The density is set through a static function and outlives the fixture, so without this reset
    // a later test would start with thinned batches.
    void TearDown() override { StaticBatch::SetPropDensity(1.0f); }
};

TEST_F(PropDensityTest, ALowDensityLeavesOutSmallPartsOnlyAndAlwaysTheSameOnes) {
    EXPECT_EQ(StaticBatch::Rebuild().ThinnedOut, 0) << "all are drawn at full density";
    const std::size_t everything = StaticBatch::Stats().Vertices;
    // The renderers' segments are left at their default, and the 0 here must lead to the same
    // sphere, or the vertex sum below does not come out.
    const std::size_t pebble = Engine::BuildMesh({Engine::PrimitiveType::Sphere, Vector3(0.2f), 0, false}).Vertices.size();

    StaticBatch::SetPropDensity(0.5f);
    const Engine::StaticBatchStats half = StaticBatch::Rebuild();
    // Half of the 400 pebbles would be 200. The choice need not hit that number exactly, so a
    // margin of 50 is allowed on either side.
    EXPECT_GT(half.ThinnedOut, 150);
    EXPECT_LT(half.ThinnedOut, 250);
    EXPECT_EQ(half.Renderers, 410) << "left-out parts stay taken in, so they are not drawn on their own either";
    // If 200 parts are left out, exactly 200 pebbles' worth of vertices must be missing. A single
    // boulder among them would break the sum if its mesh had a different vertex count.
    EXPECT_EQ(half.Vertices, everything - static_cast<std::size_t>(half.ThinnedOut) * pebble) << "no boulder is left out";
    for (int i = 0; i < 410; ++i)
        EXPECT_TRUE(StaticBatch::IsBatched(
            *meadow.GetTransform().GetChild(i).GetGameObject().GetComponent<MeshRenderer>()));

    // A rebuild for another reason leaves out the same ones.
    meadow.GetTransform().GetChild(405).GetGameObject().SetActive(false);
    meadow.GetTransform().GetChild(405).GetGameObject().SetActive(true);
    EXPECT_EQ(StaticBatch::Rebuild().ThinnedOut, half.ThinnedOut);
    StaticBatch::SetPropDensity(0.0f);
    // Even at density zero the ten boulders stay, so 400 of the 410 props are left out.
    EXPECT_EQ(StaticBatch::Rebuild().ThinnedOut, 400);
    StaticBatch::SetPropDensity(1.0f);
    EXPECT_EQ(StaticBatch::Rebuild().Vertices, everything);
}

TEST_F(PropDensityTest, BatchesWithRoundDetailsHaveACoarseMeshForAfar) {
    // The boulders move to an area of their own, away from the pebbles (x from 0 to 24.7).
    for (int i = 400; i < 410; ++i) meadow.GetTransform().GetChild(i).SetPosition({60.0f + static_cast<float>(i - 400), 0, 5});
    // This is the first Rebuild after the move, so the boulders are merged at their new places
    // although Combine ran earlier in SetUp.
    StaticBatch::Rebuild();
    std::size_t withDetails = 0;
    for (const StaticBatch::Group& group : StaticBatch::Groups()) {
        // The first boulder is centred at x 60 with a radius of 1, so its batch begins at 59 or
        // later, while the pebbles end near 24.8.
        const bool boulders = group.Mesh.BoundsMin.x >= 59.0f;
        SCOPED_TRACE(boulders ? "boulders" : "pebbles");
        if (boulders) {
            EXPECT_TRUE(group.Coarse.Indices.empty()) << "nothing to spare";
            continue;
        }
        ++withDetails;
        ASSERT_FALSE(group.Coarse.Indices.empty());
        // In whole numbers this means at most half: of 100 triangles, 50 pass (100 < 101) and 51
        // do not.
        EXPECT_LT(group.Coarse.TriangleCount() * 2, group.Mesh.TriangleCount() + 1) << "half the sides or fewer";
        // With equal bounds, a visibility test gives the same answer whichever of the two meshes
        // is drawn.
        EXPECT_EQ(group.Coarse.BoundsMin, group.Mesh.BoundsMin);
        EXPECT_EQ(group.Coarse.BoundsMax, group.Mesh.BoundsMax);
        // A pebble's bounds: a 0.2 box at most (its polygon is a little narrower than its circle).
        EXPECT_GT(group.CoarseDetailRadius, 0.15f);
        // The upper limit is half the diagonal of a 0.2 cube, 0.1 * sqrt(3) or about 0.173, with a
        // little room for rounding.
        EXPECT_LE(group.CoarseDetailRadius, 0.1f * std::sqrt(3.0f) + 1e-4f);
    }
    EXPECT_GT(withDetails, 0u);
}

}  // namespace
