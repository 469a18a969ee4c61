// The crowd as a whole: who leads when the chief falls, where the others go then,
// what the follow camera watches, and what every new member does to the formation.
#include <cmath>
#include <set>
#include <vector>

#include "tests/world/WorldFixture.h"

namespace OmbraskTests {
namespace {

class CrowdControllerTest : public WorldFixture {
protected:
    void Kill(Caveman& caveman) {
        GameObject& spear = FlyingSpear("BulletEnemy");
        for (int hit = 0; hit < static_cast<int>(config->CavemenHP); ++hit) caveman.Hit(ColliderOf(spear));
    }
};

TEST_F(CrowdControllerTest, WhenTheChiefFallsTheNextMemberLeadsTheCameraFollowsItAndTheRestMoveUpASlot) {
    AddJoystick();
    Engine::VirtualCamera& camera = AddFollowCamera();
    Crowd& crowd = AddCrowd({0, 2, 3, 2}, {0, 0, 0});
    Begin();
    Seconds(1);
    ASSERT_EQ(camera.Follow(), &Member(0).GetTransform());
    Caveman& fallen = Member(0);
    Caveman& second = Member(1);
    Caveman& third = Member(2);
    Caveman& fourth = Member(3);

    Kill(fallen);
    EXPECT_EQ(crowd.Chief(), &fallen) << "listed until the crowd's next step";
    EXPECT_EQ(state->Crowd, (std::vector<int>{2, 3, 2}));
    runtime.Frame();
    ASSERT_EQ(crowd.Members.size(), 3u);
    EXPECT_EQ(crowd.Chief(), &second);
    EXPECT_TRUE(second.IsChief());
    EXPECT_EQ(crowd.Members[1].Get(), &third);
    EXPECT_EQ(crowd.Members[2].Get(), &fourth);
    EXPECT_EQ(camera.Follow(), &second.GetTransform());
    EXPECT_EQ(camera.LookAt(), &second.GetTransform());

    runtime.Frame();
    const GroupTargetsController& formation = *crowd.GroupTargetsController;
    EXPECT_LT(Engine::Math::Distance(formation.GetTransform().Position(), At(second)), 1e-4f) << "the formation follows the new chief";
    EXPECT_LT(Engine::Math::Distance(third.Agent()->Destination(), formation.SlotPosition(1)), 0.2f);
    EXPECT_LT(Engine::Math::Distance(fourth.Agent()->Destination(), formation.SlotPosition(2)), 0.2f);
}

TEST_F(CrowdControllerTest, EveryNewMemberDrawsTheFormationInAndABoughtOneIsNeverTheChiefsTemplate) {
    std::vector<Vector3> slots;
    for (int i = 0; i < 60; ++i) slots.emplace_back(-1.5f * static_cast<float>(i % 10), 0, -1.5f * static_cast<float>(i / 10));
    Crowd& crowd = AddCrowd({0}, {10, 0, 10}, slots);
    Begin();
    Engine::Transform& formation = crowd.GroupTargetsController->GetTransform();
    const Vector3 start = formation.LocalScale();
    for (int i = 0; i < 3; ++i) ASSERT_NE(crowd.AddRandomMember(true), nullptr);
    const float drawnIn = std::pow(0.984f, 3.0f);
    EXPECT_NEAR(formation.LocalScale().x, start.x * drawnIn, 1e-5f);
    EXPECT_NEAR(formation.LocalScale().y, start.y * drawnIn, 1e-5f);
    EXPECT_NEAR(formation.LocalScale().z, start.z * drawnIn, 1e-5f);
    ASSERT_EQ(state->Crowd.size(), 4u);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(state->Crowd[static_cast<std::size_t>(i)], Member(i).PrefabId());

    Kill(Member(3));
    runtime.Frame();
    EXPECT_NEAR(formation.LocalScale().x, start.x * drawnIn, 1e-5f) << "a death does not widen it again";

    const int templates = static_cast<int>(config->CharacterPrefabs.size());
    std::set<int> drawn;
    for (int i = 0; i < 50; ++i) {
        Caveman* bought = crowd.AddRandomMember(false);
        ASSERT_NE(bought, nullptr);
        drawn.insert(bought->PrefabId());
    }
    EXPECT_EQ(state->Crowd.size(), 3u) << "not written to the saved crowd";
    EXPECT_FALSE(drawn.contains(0));
    EXPECT_EQ(static_cast<int>(drawn.size()), templates - 1) << "every other template can be drawn";
    EXPECT_LT(*drawn.rbegin(), templates);
}

}  // namespace
}  // namespace OmbraskTests
