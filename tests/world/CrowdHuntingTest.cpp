// The crowd's hunting: a member throws at the first living animal in the scene's
// order within reach, not at the nearest, passes over the dead, and keeps its pace.
#include <vector>

#include "tests/world/WorldFixture.h"

namespace OmbraskTests {
namespace {

class CrowdHuntingTest : public WorldFixture {};

TEST_F(CrowdHuntingTest, AMemberThrowsAtTheFirstLivingAnimalInOrderAtItsOwnPace) {
    Spears& spears = AddSpearPool();
    Animal& first = AddAnimal("templates/Deer.json", {8, 0, 0});
    Animal& nearer = AddAnimal("templates/Deer.json", {0, 0, 3});
    first.TotalHealth = nearer.TotalHealth = 1000;
    AddCrowd({0}, {0, 0, 0});
    Begin();
    Caveman& chief = Member(0);
    std::vector<float> throws;
    std::vector<Animal*> targets;
    for (int frame = 0; frame < 9 * kFramesPerSecond / 2; ++frame) {
        if (frame == 2 * kFramesPerSecond + 30) first.OnTriggerEnter(ColliderOf(PlayerSpear(5000)));
        const float before = chief.LastShotTime;
        runtime.Frame();
        if (chief.LastShotTime == before) continue;
        throws.push_back(chief.LastShotTime);
        GameObject* spear = ThrownFrom(spears, At(chief));
        ASSERT_NE(spear, nullptr);
        EXPECT_EQ(spear->Tag(), "Bullet");
        targets.push_back(AimAt(*spear, At(first)) > 0.999f ? &first : AimAt(*spear, At(nearer)) > 0.999f ? &nearer : nullptr);
    }
    ASSERT_TRUE(first.Dead());
    // Throws at about 1, 2, 3 and 4 s; the first animal died at 2.5 s.
    ASSERT_EQ(throws.size(), 4u);
    EXPECT_EQ(targets, (std::vector<Animal*>{&first, &first, &nearer, &nearer}));
    for (std::size_t i = 1; i < throws.size(); ++i) EXPECT_GE(throws[i] - throws[i - 1], config->SpearShotIntervalS - 1e-4f);
}

}  // namespace
}  // namespace OmbraskTests
