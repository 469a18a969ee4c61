// The crowd as a whole: who leads when the chief falls, where the others go then,
// what the follow camera watches, what every new member does to the formation, who
// may join, which saved entry a death takes out of the saved crowd, and when the
// crowd runs its per-member scans.
#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "crowd/CrowdScan.h"
#include "tests/world/WorldFixture.h"
#include "world/CrowdChopping.h"
#include "world/CrowdHunting.h"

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

TEST_F(CrowdControllerTest, ACavemanThatIsAMemberAlreadyIsNotTakenInAgain) {
    Crowd& crowd = AddCrowd({0, 2}, {0, 0, 0}, {{0, 0, 0}, {-2, 0, 0}, {-4, 0, 0}});
    Begin();
    Engine::Transform& formation = crowd.GroupTargetsController->GetTransform();
    log.Clear();
    const Vector3 scale = formation.LocalScale();
    EXPECT_FALSE(crowd.AddMember(Member(1), true)) << "with a slot to spare";
    EXPECT_FALSE(crowd.AddMember(Member(0), false));
    EXPECT_EQ(crowd.Members.size(), 2u);
    EXPECT_EQ(state->Crowd, (std::vector<int>{0, 2})) << "counted once in the saved crowd";
    EXPECT_EQ(formation.LocalScale(), scale);

    Caveman* third = crowd.AddRandomMember(true);
    ASSERT_NE(third, nullptr);
    const std::vector<int> full = state->Crowd;
    EXPECT_FALSE(crowd.AddMember(*third, true)) << "with the formation full";
    EXPECT_EQ(crowd.Members.size(), 3u);
    EXPECT_EQ(state->Crowd, full);
    EXPECT_EQ(log.Count("is a member already"), 3);
}

// A saved id that names no template (a save of another version of the game) is
// rebuilt with template 1's look; the save keeps the id it had.
struct SavedCrowdCase {
    const char* Name;
    std::vector<int> Saved;
    int Victim;  // index in the crowd
    std::vector<int> After;
};
void PrintTo(const SavedCrowdCase& row, std::ostream* out) { *out << row.Name; }

class CrowdDeathSaveTest : public CrowdControllerTest, public ::testing::WithParamInterface<SavedCrowdCase> {};

TEST_P(CrowdDeathSaveTest, ADeadMemberTakesItsOwnEntryOutOfTheSavedCrowd) {
    const SavedCrowdCase& row = GetParam();
    ASSERT_GT(config->CharacterPrefabs.size(), 2u);
    AddJoystick();
    Crowd& crowd = AddCrowd(row.Saved, {0, 0, 0});
    Begin();
    ASSERT_EQ(crowd.Members.size(), row.Saved.size());
    Kill(Member(row.Victim));
    EXPECT_EQ(state->Crowd, row.After);
    runtime.Frame();
    EXPECT_EQ(crowd.Members.size(), row.Saved.size() - 1);

    // The rest die in turn, from the last: each takes out an entry of its own, and the
    // saved crowd ends empty, however stand-ins and real members were mixed.
    while (!crowd.Members.empty()) {
        Kill(*crowd.Members.back());
        runtime.Frame();
    }
    EXPECT_TRUE(state->Crowd.empty());
}

// The first entry equal to the member's saved id goes, as for any death.
INSTANTIATE_TEST_SUITE_P(
    Crowd, CrowdDeathSaveTest,
    ::testing::Values(SavedCrowdCase{"UnknownIdAlone", {0, 9, 2}, 1, {0, 2}},
                      SavedCrowdCase{"UnknownIdBesideARealMemberOfItsLook", {0, 1, 9}, 2, {0, 1}},
                      SavedCrowdCase{"RealMemberBesideAnUnknownId", {0, 9, 1}, 2, {0, 9}},
                      SavedCrowdCase{"NegativeId", {0, -3, 3}, 1, {0, 3}},
                      SavedCrowdCase{"TwoEntriesOfOneUnknownId", {0, 7, 1, 7}, 3, {0, 1, 7}},
                      SavedCrowdCase{"KnownIdsOnly", {0, 2, 3, 2}, 3, {0, 3, 2}}),
    [](const ::testing::TestParamInfo<SavedCrowdCase>& row) { return std::string(row.param.Name); });

// Scans that write what they are asked into one list, in place of the world's.
std::vector<std::string> scanCalls;

template <char Kind>
class RecordingScan : public Ombrask::Controllers::CrowdScan {
public:
    static std::unique_ptr<CrowdScan> Make() { return std::make_unique<RecordingScan>(); }
    void Awake(Ombrask::Controllers::CrowdController& crowd) override {
        scanCalls.push_back(std::string(1, Kind) + " awake " + std::to_string(crowd.Members.size()));
    }
    void Start(Ombrask::Controllers::CrowdController& crowd) override {
        scanCalls.push_back(std::string(1, Kind) + " start " + std::to_string(crowd.Members.size()));
    }
    void Scan(Ombrask::Controllers::CrowdController& crowd, Ombrask::Controllers::CavemanCharacterController& member,
              int membersId) override {
        const bool inPlace = crowd.Members.at(static_cast<std::size_t>(membersId)).Get() == &member;
        scanCalls.push_back(std::string(1, Kind) + " " + std::to_string(membersId) + (inPlace ? "" : " (wrong member)"));
    }
};

struct ScanCase {
    const char* Name;
    bool Choping;
    bool Shooting;
    std::vector<std::string> Frame;  // the calls of the frame a crowd of three sees its middle one dead
};
void PrintTo(const ScanCase& row, std::ostream* out) { *out << row.Name; }

/// Puts other scans in place for one test, and the world's back after it.
struct ScansInPlace {
    ScansInPlace(Ombrask::Controllers::CrowdScanFactory chopping, Ombrask::Controllers::CrowdScanFactory hunting) {
        scanCalls.clear();
        Ombrask::Controllers::CrowdController::UseScans(chopping, hunting);
    }
    ~ScansInPlace() {
        Ombrask::Controllers::CrowdController::UseScans(&Ombrask::Controllers::CrowdChopping::Make,
                                                        &Ombrask::Controllers::CrowdHunting::Make);
    }
};

class CrowdScanTest : public CrowdControllerTest, public ::testing::WithParamInterface<ScanCase> {
protected:
    ScansInPlace scans{&RecordingScan<'c'>::Make, &RecordingScan<'h'>::Make};
};

TEST_P(CrowdScanTest, EachLivingMemberIsScannedInJoiningOrderByTheScansThatAreOn) {
    const ScanCase& row = GetParam();
    AddJoystick();
    Crowd& crowd = AddCrowd({0, 2, 3}, {0, 0, 0});
    crowd.ChopingEnabled = row.Choping;
    crowd.ShootingEnabled = row.Shooting;
    Begin();
    // Awake comes before the crowd is rebuilt from the save, Start once it is.
    ASSERT_GE(scanCalls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(scanCalls.begin(), scanCalls.begin() + 4),
              (std::vector<std::string>{"c awake 0", "h awake 0", "c start 3", "h start 3"}));

    Kill(Member(1));
    scanCalls.clear();
    runtime.Frame();
    EXPECT_EQ(scanCalls, row.Frame);
}

INSTANTIATE_TEST_SUITE_P(
    Crowd, CrowdScanTest,
    ::testing::Values(ScanCase{"BothOn", true, true, {"c 0", "h 0", "c 2", "h 2"}},
                      ScanCase{"ChoppingOff", false, true, {"h 0", "h 2"}},
                      ScanCase{"ShootingOff", true, false, {"c 0", "c 2"}},
                      ScanCase{"BothOff", false, false, {}}),
    [](const ::testing::TestParamInfo<ScanCase>& row) { return std::string(row.param.Name); });

TEST_F(CrowdControllerTest, ACrowdWithoutScansStillLeadsItsMembersToTheirSlots) {
    ScansInPlace none(nullptr, nullptr);
    AddJoystick();
    Crowd& crowd = AddCrowd({0, 2}, {0, 0, 0});
    Begin();
    Seconds(1);
    ASSERT_EQ(crowd.Members.size(), 2u);
    EXPECT_LT(Engine::Math::Distance(Member(1).Agent()->Destination(), crowd.GroupTargetsController->SlotPosition(1)),
              0.2f);
    EXPECT_FALSE(crowd.ChiefIsChoping);
}

}  // namespace
}  // namespace OmbraskTests
