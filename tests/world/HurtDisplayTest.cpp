// Hits seen: an animal or a caveman flashes when hit and shows a small health bar
// while hurt (none at full health, none once dead); the flash gives each renderer
// its own material back, and the bar follows its body and goes with it.
#include <gtest/gtest.h>

#include "crowd/HurtDisplay.h"
#include "engine/render/MeshRenderer.h"
#include "tests/world/WorldFixture.h"

namespace OmbraskTests {
namespace {

using Ombrask::Controllers::HurtDisplay;

class HurtDisplayTest : public WorldFixture {
protected:
    HurtDisplay& AddDisplay() { return Child("Hurt Display").AddComponent<HurtDisplay>(); }
    /// The bar object now over `body` (null when none shows).
    static GameObject* BarOver(const HurtDisplay& display, const GameObject& body) {
        const Engine::Transform& own = display.GetTransform();
        for (int i = 0; i < own.ChildCount(); ++i) {
            GameObject& bar = own.GetChild(i).GetGameObject();
            const Vector3 at = body.GetTransform().Position() + Vector3(0, display.BarHeight, 0);
            if (bar.ActiveSelf() && Engine::Math::Distance(bar.GetTransform().Position(), at) < 1e-3f) return &bar;
        }
        return nullptr;
    }
};

TEST_F(HurtDisplayTest, TheBarShowsOnlyWhileTheBodyIsHurtAndAlive) {
    HurtDisplay& display = AddDisplay();
    GameObject& body = Child("Body");
    Begin();
    struct Case {
        float Health;
        float Max;
        bool Bar;
        float Fill;
    };
    const Case cases[] = {
        {5, 5, false, 0},    // a hit that took nothing
        {4, 5, true, 0.8f},  // hurt
        {1, 5, true, 0.2f},
        {6, 5, false, 0},  // healed beyond the full
        {2, 4, true, 0.5f},
        {0, 5, false, 0},   // dead
        {-3, 5, false, 0},  // overkill
        {3, 0, false, 0},   // no health to measure against
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Health) + " of " + std::to_string(c.Max));
        display.Hit(body, c.Health, c.Max);
        Frames(1);
        EXPECT_EQ(display.ShowsBar(body), c.Bar);
        EXPECT_NEAR(display.BarFill(body), c.Fill, 1e-5f);
        EXPECT_EQ(BarOver(display, body) != nullptr, c.Bar);
    }
    EXPECT_LE(display.GetTransform().ChildCount(), 1) << "one bar, reused";
}

TEST_F(HurtDisplayTest, AHitFlashesTheBodyBrieflyAndGivesEachRendererItsOwnMaterialBack) {
    HurtDisplay& display = AddDisplay();
    Caveman& caveman = *Place("templates/Caveman.json", {0, 0, 0}).GetComponent<Caveman>();
    Begin();
    std::vector<Engine::MeshRenderer*> renderers;
    caveman.GetGameObject().GetComponentsInChildren<Engine::MeshRenderer>(renderers);
    ASSERT_GE(renderers.size(), 2u);
    // One renderer has a copy of its own, the others share the template's.
    renderers[0]->MaterialInstance().Color = Engine::Color{0.1f, 0.2f, 0.3f, 1};
    std::vector<std::shared_ptr<Engine::Material>> before;
    for (auto* renderer : renderers) before.push_back(renderer->MaterialPointer());

    display.Hit(caveman.GetGameObject(), 2, 3);
    EXPECT_TRUE(display.IsFlashing(caveman.GetGameObject()));
    for (auto* renderer : renderers) EXPECT_EQ(renderer->MaterialPointer()->Color, display.FlashColor);
    Frames(2);
    display.Hit(caveman.GetGameObject(), 1, 3);  // a second hit while the flash runs
    Seconds(display.FlashSeconds + 0.1f);
    EXPECT_FALSE(display.IsFlashing(caveman.GetGameObject()));
    for (std::size_t i = 0; i < renderers.size(); ++i) EXPECT_EQ(renderers[i]->MaterialPointer(), before[i]) << i;
    EXPECT_EQ(renderers[0]->MaterialPointer()->Color, (Engine::Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_TRUE(display.ShowsBar(caveman.GetGameObject())) << "the bar outlasts the flash";
}

TEST_F(HurtDisplayTest, SpearsOnAnAnimalAndOnAMemberShowOnTheirBarsUntilTheyDie) {
    HurtDisplay& display = AddDisplay();
    AddCrowd({0, 1}, {0, 0, 0});
    Animal& deer = AddAnimal("templates/Deer.json", {10, 0, 10});
    Begin();
    deer.OnTriggerEnter(ColliderOf(PlayerSpear(1)));
    Frames(1);
    EXPECT_TRUE(display.ShowsBar(deer.GetGameObject()));
    EXPECT_NEAR(display.BarFill(deer.GetGameObject()), deer.Health() / deer.TotalHealth, 1e-5f);
    // The bar keeps over the animal as it runs.
    Frames(30);
    EXPECT_NE(BarOver(display, deer.GetGameObject()), nullptr);
    for (int hit = 0; hit < 100 && !deer.Dead(); ++hit) deer.OnTriggerEnter(ColliderOf(PlayerSpear(1)));
    Frames(1);
    ASSERT_TRUE(deer.Dead());
    EXPECT_FALSE(display.ShowsBar(deer.GetGameObject()));

    Caveman& member = Member(1);
    GameObject& spear = FlyingSpear("BulletEnemy");
    member.Hit(ColliderOf(spear));
    Frames(1);
    ASSERT_GT(config->CavemenHP, 1) << "a member that dies of one spear shows no bar";
    EXPECT_TRUE(display.ShowsBar(member.GetGameObject()));
    EXPECT_NEAR(display.BarFill(member.GetGameObject()), (config->CavemenHP - 1) / config->CavemenHP, 1e-5f);
    for (int hit = 0; hit < 100 && !member.IsDead(); ++hit) {
        spear.SetTag("BulletEnemy");
        member.Hit(ColliderOf(spear));
    }
    Frames(1);
    ASSERT_TRUE(member.IsDead());
    EXPECT_FALSE(display.ShowsBar(member.GetGameObject()));
}

TEST_F(HurtDisplayTest, ABodyDestroyedWhileHurtTakesItsMarkAwayAndFreesItsBar) {
    HurtDisplay& display = AddDisplay();
    GameObject& first = Child("First");
    Begin();
    display.Hit(first, 1, 2);
    Frames(1);
    ASSERT_TRUE(display.ShowsBar(first));
    Engine::Destroy(first);
    Frames(2);
    GameObject& second = Child("Second");
    display.Hit(second, 1, 3);
    Frames(1);
    EXPECT_TRUE(display.ShowsBar(second));
    EXPECT_EQ(display.GetTransform().ChildCount(), 1) << "the first bar serves the second body";
}

}  // namespace
}  // namespace OmbraskTests
