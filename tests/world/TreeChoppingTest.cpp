// Trees and the crowd's chopping: what a chop takes from a tree and when, where its
// wood flies, who may chop, how often, and where the others go while the chief
// stands at a tree.
#include <ostream>
#include <vector>

#include "tests/world/WorldFixture.h"

namespace OmbraskTests {
namespace {

class TreeChoppingTest : public WorldFixture {
protected:
    /// Runs frames until `who` begins a chop; false when none begins within `limit`.
    bool UntilChop(Caveman& who, int limit = 3 * kFramesPerSecond) {
        const float before = who.LastChopTime;
        return FramesUntil([&] { return who.LastChopTime != before; }, limit) > 0;
    }
    static int Launched(const Pool& pool) {
        int count = 0;
        for (const auto& pickup : pool.Pickups())
            if (pickup && pickup->ActiveSelf()) ++count;
        return count;
    }
    /// Keeps the wood where it lands: the caveman no longer picks anything up.
    static void StopGathering(Caveman& who) {
        who.GetGameObject().GetComponent<Engine::CapsuleCollider>()->SetEnabled(false);
    }
    static float Hp(Tree& tree) { return tree.GetGameObject().GetComponent<Engine::Animator>()->GetFloat("hp"); }
};

TEST_F(TreeChoppingTest, ThreeChopsEmptyAThreeUnitTreeWhichHidesWhenTheLastAxeLands) {
    Pool& wood = AddWoodPool();
    Tree& tree = AddTree({1, 0, 0}, 3);
    AddCrowd({0}, {0, 0, 0});
    Begin();
    StopGathering(Member(0));
    const float hp[] = {2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    for (int chop = 0; chop < 3; ++chop) {
        ASSERT_TRUE(UntilChop(Member(0))) << "chop " << chop;
        Frames(17);
        EXPECT_EQ(tree.WoodCapacity, 3.0f - static_cast<float>(chop)) << "the axe has not landed yet";
        EXPECT_TRUE(tree.GetGameObject().ActiveSelf());
        Frames(1);  // 0.3 s after the chop began
        EXPECT_EQ(tree.WoodCapacity, 2.0f - static_cast<float>(chop));
        EXPECT_NEAR(Hp(tree), hp[chop], 1e-6f);
        EXPECT_EQ(tree.GetGameObject().ActiveSelf(), chop < 2) << "chop " << chop;
        Frames(15);  // the pickup comes out 0.25 s after the axe lands
        EXPECT_EQ(Launched(wood), chop + 1);
    }
}

TEST_F(TreeChoppingTest, TwoChopsAtTheLastUnitBothYieldWoodAndOverdrawTheTree) {
    Pool& wood = AddWoodPool();
    Tree& tree = AddTree({-1, 0, 0}, 1);
    AddCrowd({0, 1}, {0, 0, 0});  // the second member stands at (-2, 0, 0): both reach the tree
    Begin();
    StopGathering(Member(0));
    StopGathering(Member(1));
    ASSERT_TRUE(UntilChop(Member(0)));
    EXPECT_EQ(Member(1).LastChopTime, Member(0).LastChopTime) << "both chop in the same frame";
    Frames(18);
    EXPECT_EQ(tree.WoodCapacity, -1.0f);
    EXPECT_NEAR(Hp(tree), -1.0f, 1e-6f);
    EXPECT_FALSE(tree.GetGameObject().ActiveSelf()) << "the first axe to land took the last unit";
    Frames(15);
    EXPECT_EQ(Launched(wood), 2);
}

TEST_F(TreeChoppingTest, WoodFliesTowardWhereTheChopperStoodWhenTheChopBegan) {
    Pool& wood = AddWoodPool();
    Tree& tree = AddTree({1.2f, 0, 0.4f});
    AddCrowd({0}, {0, 0, 0});
    Begin();
    StopGathering(Member(0));
    ASSERT_TRUE(UntilChop(Member(0)));
    const Vector3 stood = At(Member(0));
    Put(Member(0), {-4, 0, -3});  // walks off before the axe lands (and out of reach)
    GameObject* pickup = nullptr;
    ASSERT_GT(FramesUntil([&] { return Launched(wood) > 0; }, 60), 0);
    for (const auto& made : wood.Pickups())
        if (made->ActiveSelf()) pickup = made.Get();
    const Vector3 from = At(tree);
    EXPECT_NEAR(Engine::Math::Distance(pickup->GetTransform().Position(), from + Vector3(0, 1, 0)), 0.0f, 1e-4f);
    // One impulse: (to - from) * ShotPower plus YForce upwards, on a still body.
    const Vector3 impulse = (stood - from) * wood.ShotPower + Vector3(0, wood.YForce, 0);
    const auto& body = *pickup->GetComponent<Engine::Rigidbody>();
    EXPECT_NEAR(Engine::Math::Distance(body.Velocity(), impulse / body.Mass), 0.0f, 1e-4f);
}

TEST_F(TreeChoppingTest, MembersChopOnlyWhileTheChiefStandsAtATree) {
    Tree& byMember = AddTree({7, 0, 0});
    AddTree({-8, 0, 0});
    AddWoodPool();
    AddCrowd({0, 1}, {0, 0, 0}, {{0, 0, 0}, {6, 0, 0}});  // the member stands 1 unit from its tree
    Begin();
    ASSERT_LT(Distance(Member(1), byMember), byMember.Radius);
    Seconds(3);
    EXPECT_EQ(Member(1).LastChopTime, 0.0f);
    EXPECT_EQ(byMember.WoodCapacity, 10.0f);

    Put(Member(0), {-7, 0, 0});  // the chief reaches the other tree
    ASSERT_TRUE(UntilChop(Member(1), 2));
    Frames(18);
    EXPECT_EQ(byMember.WoodCapacity, 9.0f);
}

TEST_F(TreeChoppingTest, AChopperChopsAtMostOncePerInterval) {
    Tree& tree = AddTree({1, 0, 0});
    AddWoodPool();
    AddCrowd({0}, {0, 0, 0});
    config->WoodChopIntervalS = 0.75f;
    Begin();
    std::vector<float> chops;
    for (int frame = 0; frame < 4 * kFramesPerSecond; ++frame) {
        const float before = Member(0).LastChopTime;
        runtime.Frame();
        if (Member(0).LastChopTime != before) chops.push_back(Member(0).LastChopTime);
    }
    ASSERT_EQ(chops.size(), 5u);  // at 0.75, 1.5, 2.25, 3 and 3.75 s
    for (std::size_t i = 1; i < chops.size(); ++i) {
        EXPECT_GE(chops[i] - chops[i - 1], 0.75f - 1e-4f);
        EXPECT_LT(chops[i] - chops[i - 1], 0.75f + 1.5f / kFramesPerSecond);
    }
    Frames(18);
    EXPECT_EQ(tree.WoodCapacity, 5.0f);
}

TEST_F(TreeChoppingTest, AChopperInsideTwoTreesChopsTheEarlierOneNotTheNearer) {
    Tree& earlier = AddTree({1.5f, 0, 0});
    Tree& nearer = AddTree({-0.8f, 0, 0});
    AddWoodPool();
    AddCrowd({0}, {0, 0, 0});
    Begin();
    ASSERT_TRUE(UntilChop(Member(0)));
    Frames(18);
    EXPECT_EQ(earlier.WoodCapacity, 9.0f);
    EXPECT_EQ(nearer.WoodCapacity, 10.0f);
}

// A tree that runs out leaves the scan at once; the turns after it, in the same frame
// and later, still find each remaining tree (the earlier trees' places move up).
TEST_F(TreeChoppingTest, TurnsAfterATreeRunsOutStillFindTheTreesBehindIt) {
    // Each stands clear of the members, whose agents its obstacle would push away.
    Tree& spent = AddTree({1.0f, 0, 0}, 0);   // the chief's first: it leaves at the first chop
    Tree& far = AddTree({-3.2f, 0, 0});       // only the second member's
    Tree& beside = AddTree({0, 0, 1.2f});     // the chief's next
    AddWoodPool();
    AddCrowd({0, 1}, {0, 0, 0});  // the second member stands at (-2, 0, 0)
    Begin();
    StopGathering(Member(0));
    StopGathering(Member(1));
    ASSERT_TRUE(UntilChop(Member(0)));
    EXPECT_EQ(Member(1).LastChopTime, Member(0).LastChopTime) << "the second member chops its own tree in that frame";
    Frames(18);
    EXPECT_EQ(spent.WoodCapacity, -1.0f);
    EXPECT_EQ(far.WoodCapacity, 9.0f);
    EXPECT_EQ(beside.WoodCapacity, 10.0f);
    ASSERT_TRUE(UntilChop(Member(0)));
    Frames(18);
    EXPECT_EQ(beside.WoodCapacity, 9.0f) << "the chief's next chop goes to the tree behind the spent one";
    EXPECT_EQ(spent.WoodCapacity, -1.0f) << "a tree that left the scan is never chopped again";
}

// Where a member goes while the chief chops: one unit from its nearest tree, the
// earlier one in the scene on a tie.
struct NearestTreeCase {
    const char* Name;
    float LaterTreeX;      // the earlier tree stands at x = -3, the member at x = 0
    float ExpectedGoalX;
};
void PrintTo(const NearestTreeCase& row, std::ostream* out) { *out << row.Name; }

class NearestTreeTest : public TreeChoppingTest, public ::testing::WithParamInterface<NearestTreeCase> {};

TEST_P(NearestTreeTest, WhileTheChiefChopsAMemberGoesNextToItsNearestTree) {
    const NearestTreeCase& row = GetParam();
    AddTree({-3, 0, -6});
    AddTree({row.LaterTreeX, 0, -6});
    AddTree({1, 0, 0});  // the chief's tree
    AddWoodPool();
    AddCrowd({0, 1}, {0, 0, 0}, {{0, 0, 0}, {0, 0, -6}});
    Begin();
    Frames(1);
    const Vector3 goal = Member(1).Agent()->Destination();
    // The goal is snapped to the walkable ground round the trunk; the two trees' goals
    // lie four units or more apart.
    EXPECT_NEAR(goal.x, row.ExpectedGoalX, 0.5f);
    EXPECT_NEAR(goal.z, -6.0f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Trees, NearestTreeTest,
                         ::testing::Values(NearestTreeCase{"TieGoesToTheEarlierTree", 3.0f, -2.0f},
                                           NearestTreeCase{"ANearerLaterTreeWins", 2.8f, 1.8f}),
                         [](const ::testing::TestParamInfo<NearestTreeCase>& row) { return std::string(row.param.Name); });

TEST_F(TreeChoppingTest, MembersFarFromTreesKeepTheirGoalAndAllReturnToTheFormationWhenTheChiefLeaves) {
    AddTree({10, 0, 0});  // the chief's
    AddTree({-4, 0, 0});  // near the first member's slot
    AddWoodPool();
    AddJoystick();
    config->WoodFindRadius = 4;
    Crowd& crowd = AddCrowd({0, 1, 2}, {0, 0, 0}, {{0, 0, 0}, {-2, 0, 0}, {0, 0, -8}});
    Begin();
    Seconds(2);
    const GroupTargetsController& formation = *crowd.GroupTargetsController;
    const Vector3 before = Member(2).Agent()->Destination();
    ASSERT_NEAR(Engine::Math::Distance(before, formation.SlotPosition(2)), 0.0f, 0.2f);

    Put(Member(0), {9, 0, 0});
    Frames(1);
    EXPECT_NEAR(Engine::Math::Distance(Member(1).Agent()->Destination(), {-3, 0, 0}), 0.0f, 0.2f)
        << "one unit from its tree, on its side";
    EXPECT_NEAR(Engine::Math::Distance(Member(2).Agent()->Destination(), before), 0.0f, 0.05f)
        << "no tree within reach: it keeps its last formation goal";
    EXPECT_GT(Engine::Math::Distance(Member(2).Agent()->Destination(), formation.SlotPosition(2)), 5.0f);

    Put(Member(0), {20, 0, 0});
    Frames(1);
    for (int i = 1; i <= 2; ++i)
        EXPECT_NEAR(Engine::Math::Distance(Member(i).Agent()->Destination(), formation.SlotPosition(i)), 0.0f, 0.2f)
            << "member " << i << " is back on its slot's way in the same frame";
}

}  // namespace
}  // namespace OmbraskTests
