// One wheat patch from the shipped template, on the world fixture: a gatherer that
// walks in harvests one food and cuts the patch to stubble; touches while it regrows
// give nothing; after the growth time it is ripe again and can be harvested once
// more. The growth stake fills from empty to full over the regrowth, on that patch
// only, and nothing but a gatherer harvests.
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "tests/world/WorldFixture.h"
#include "world/WheatController.h"

namespace OmbraskTests {
namespace {

using Wheat = Ombrask::Controllers::WheatController;

class WheatTest : public WorldFixture {
protected:
    static constexpr Vector3 kAway{8, 0, 8};

    Wheat& AddWheat(Vector3 at) { return *Place("templates/Wheat.json", at).GetComponent<Wheat>(); }
    /// A visitor with a gatherer's trigger, tagged `tag`, waiting away from the patches.
    GameObject& AddVisitor(const std::string& tag) {
        GameObject& visitor = Place("templates/Gatherer.json", kAway);
        visitor.SetTag(tag);
        return visitor;
    }
    /// The visitor walks into the patch and stays a moment.
    void Enter(GameObject& visitor, const Wheat& wheat) {
        visitor.GetTransform().SetPosition(At(wheat) + Vector3(0.2f, 0, 0.1f));
        Frames(3);
    }
    void Leave(GameObject& visitor) {
        visitor.GetTransform().SetPosition(kAway);
        Frames(3);
    }
    static float Fill(const Wheat& wheat) {
        return wheat.ProgressMeshRenderer->MaterialPointer()->GetFloat("_fillPercent", -1);
    }
    static float StalkHeight(const Wheat& wheat) {
        return wheat.GetTransform().Find("Model")->LocalScale().y;
    }
    static bool PickedUp(const Wheat& wheat) {
        return wheat.GetGameObject().GetComponent<Engine::Animator>()->GetBool("isPickedUp");
    }
    float Growth() const { return config->WheatGrowthTimeS; }
};

TEST_F(WheatTest, AGathererHarvestsARipePatchOnceUntilItHasRegrown) {
    Wheat& wheat = AddWheat({0, 0, 0});
    GameObject& gatherer = AddVisitor("gather");
    Begin();
    const int food = state->ResFood;
    SignalCounter<Template::SignalUIOnGameStateChanged> changes;
    ASSERT_GT(Growth(), 2.0f);
    EXPECT_FALSE(wheat.Gathered());
    EXPECT_FLOAT_EQ(StalkHeight(wheat), 1.0f);

    Enter(gatherer, wheat);
    const float harvestedAt = Engine::Time::GameTime();  // within the last three frames
    EXPECT_EQ(state->ResFood, food + 1);
    EXPECT_FALSE(changes.Heard.empty()) << "the counters hear of the food";
    EXPECT_TRUE(wheat.Gathered());
    EXPECT_TRUE(PickedUp(wheat));
    Seconds(0.5f);
    EXPECT_LT(StalkHeight(wheat), 0.3f) << "cut down to stubble";

    // Back and forth through the stubble while it regrows: nothing more.
    for (int pass = 0; pass < 3; ++pass) {
        Leave(gatherer);
        Enter(gatherer, wheat);
    }
    Leave(gatherer);
    Seconds(harvestedAt + Growth() - 0.5f - Engine::Time::GameTime());
    Enter(gatherer, wheat);
    EXPECT_EQ(state->ResFood, food + 1) << "half a second before it is ripe";
    EXPECT_TRUE(wheat.Gathered());
    Leave(gatherer);

    Seconds(1.0f);
    EXPECT_FALSE(wheat.Gathered());
    EXPECT_FALSE(PickedUp(wheat));
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(StalkHeight(wheat), 1.0f) << "grown back to full height";

    Enter(gatherer, wheat);
    EXPECT_EQ(state->ResFood, food + 2);
    EXPECT_TRUE(wheat.Gathered());
}

TEST_F(WheatTest, TheGrowthStakeFillsFromEmptyToFullOverTheRegrowthOfItsOwnPatch) {
    Wheat& cut = AddWheat({0, 0, 0});
    Wheat& ripe = AddWheat({3, 0, 0});
    GameObject& gatherer = AddVisitor("gather");
    Begin();
    ASSERT_TRUE(cut.ProgressMeshRenderer) << "the template names its growth stake";
    EXPECT_FLOAT_EQ(Fill(cut), 1.0f) << "a ripe patch shows a full stake";

    Enter(gatherer, cut);
    Leave(gatherer);
    const float start = Fill(cut);
    EXPECT_LT(start, 0.01f) << "empty right after the harvest";
    std::vector<float> samples{start};
    const int seconds = static_cast<int>(Growth());
    for (int second = 1; second < seconds; ++second) {
        Seconds(1.0f);
        samples.push_back(Fill(cut));
        EXPECT_GT(samples.back(), samples[samples.size() - 2]) << "at " << second << " s";
        EXPECT_NEAR(samples.back(), static_cast<float>(second) / Growth(), 0.01f) << "at " << second << " s";
    }
    Seconds(1.5f);
    EXPECT_FALSE(cut.Gathered());
    EXPECT_GT(cut.ProgressMeshRenderer->MaterialPointer()->FillFraction(), 0.99f) << "drawn full once ripe again";
    EXPECT_FLOAT_EQ(Fill(ripe), 1.0f) << "the other patch's stake never moved";
}

TEST_F(WheatTest, OnlyAGathererHarvests) {
    struct Case {
        const char* tag;
        int food;
    };
    const std::vector<Case> cases{{"character", 0}, {"Untagged", 0}, {"Bullet", 0}, {"wood", 0}, {"gather", 1}};
    std::vector<Wheat*> patches;
    std::vector<GameObject*> visitors;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        patches.push_back(&AddWheat({3.0f * static_cast<float>(i), 0, 0}));
        visitors.push_back(&AddVisitor(cases[i].tag));
    }
    Begin();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].tag);
        const int food = state->ResFood;
        Enter(*visitors[i], *patches[i]);
        Seconds(0.5f);
        EXPECT_EQ(state->ResFood, food + cases[i].food);
        EXPECT_EQ(patches[i]->Gathered(), cases[i].food > 0);
        EXPECT_EQ(StalkHeight(*patches[i]) == 1.0f, cases[i].food == 0);
        Leave(*visitors[i]);
    }
}

}  // namespace
}  // namespace OmbraskTests
