// One caveman: enemy spears (how many kill, which spears count, who the chief hands
// a hit to), neutral cavemen already saved as joined, joining once the tribe has
// room again, the chop and throw actions, and stopping when anyone dies.
#include <ostream>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "tests/world/WorldFixture.h"

namespace OmbraskTests {
namespace {

// Spear hits and contacts are mostly delivered by calling OnTriggerEnter directly, so a test
// decides exactly how many land and on whom. Tests place the crowd, the neutrals and any saved
// flags first, because Begin starts the scene from them, and then look at the cavemen, the crowd's
// list and the saved state together. Index 0 in the crowd is the chief. A death or a removal may
// need one more frame before the lists show it.
class CavemanCharacterTest : public WorldFixture {
protected:
    /// A flying enemy spear enters `caveman`'s volume; answers the spear.
    GameObject& SpearHits(Caveman& caveman) {
        // A new spear for each hit, since a spear that has struck loses its tag and cannot hurt
        // again.
        GameObject& spear = FlyingSpear("BulletEnemy");
        caveman.OnTriggerEnter(ColliderOf(spear));
        return spear;
    }
    void SpearsHit(Caveman& caveman, int count) {
        for (int i = 0; i < count; ++i) SpearHits(caveman);
    }
    // The capsule must sit on the caveman's own object; the result is dereferenced without a
    // check.
    static Engine::CapsuleCollider& Capsule(Caveman& caveman) {
        return *caveman.GetGameObject().GetComponent<Engine::CapsuleCollider>();
    }
};

TEST_F(CavemanCharacterTest, TheFifthFlyingEnemySpearKillsAndLaterSpearsChangeNothing) {
    AddCrowd({0, 1}, {0, 0, 0});
    Begin();
    // The counts below rest on this value: with 5 hit points the fifth spear is the deadly one.
    // The assertion stops the test early if the configuration changes.
    ASSERT_EQ(config->CavemenHP, 5.0f);
    Caveman& member = Member(1);
    // Must exist before the first hit, as it only hears signals sent while it is alive.
    SignalCounter<Template::SignalCavemanDeath> deaths;
    // Hits 6 and 7 strike a body. The spears are still used up, but the death signal must not be
    // sent a second time.
    for (int hit = 1; hit <= 7; ++hit) {
        GameObject& spear = SpearHits(member);
        EXPECT_EQ(spear.Tag(), "Untagged") << "hit " << hit << ": a spear hits once";
        EXPECT_EQ(member.IsDead(), hit >= 5) << "hit " << hit;
        EXPECT_EQ(deaths.Heard.size(), hit >= 5 ? 1u : 0u) << "hit " << hit;
    }
    EXPECT_EQ(deaths.Heard.front().PrefabId, member.PrefabId());
    EXPECT_TRUE(member.Animator()->GetBool("dead"));
    // The body stops steering and colliding within the deadly hit itself; only its removal from
    // the crowd waits for the next frame.
    EXPECT_FALSE(member.Agent()->Enabled());
    EXPECT_FALSE(Capsule(member).Enabled());
    runtime.Frame();
    EXPECT_EQ(TheCrowd().Members.size(), 1u) << "the body is dropped from the crowd in the next frame";
    EXPECT_EQ(state->Crowd, (std::vector<int>{0}));
}

TEST_F(CavemanCharacterTest, ASpearLyingStillHurtsNobodyAndAThrownSpearHitsOnlyOnce) {
    AddCrowd({0, 1, 2}, {0, 0, 0});
    Begin();
    GameObject& lying = FlyingSpear("BulletEnemy");
    lying.GetComponent<Engine::Rigidbody>()->SetVelocity(Vector3(0));
    // Ten touches are twice the deadly number, so the member would be dead if a spear without
    // speed counted.
    for (int touch = 0; touch < 10; ++touch) Member(1).OnTriggerEnter(ColliderOf(lying));
    EXPECT_EQ(lying.Tag(), "BulletEnemy") << "still a live spear once thrown again";

    GameObject& spear = SpearHits(Member(1));
    Member(2).OnTriggerEnter(ColliderOf(spear));  // the same spear goes on into another member
    Member(1).OnTriggerEnter(ColliderOf(spear));
    // Had either touch counted, fewer spears would do.
    SpearsHit(Member(1), 3);
    // Member 1 has now taken 1 + 3 counted hits and member 2 has taken 4, so both stand one short
    // of the fifth.
    SpearsHit(Member(2), 4);
    EXPECT_FALSE(Member(1).IsDead());
    EXPECT_FALSE(Member(2).IsDead());
    SpearsHit(Member(1), 1);
    SpearsHit(Member(2), 1);
    EXPECT_TRUE(Member(1).IsDead());
    EXPECT_TRUE(Member(2).IsDead());
}

// Spears that reach the chief fall on the newest member while there is one.
struct ChiefShieldCase {
    const char* Name;
    std::vector<int> Crowd;
    // A position in the crowd, not a prefab id: in {0, 3, 1} the victim 2 is the member whose id
    // is 1.
    int Victim;
};
// GoogleTest finds this by its name and signature and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const ChiefShieldCase& row, std::ostream* out) { *out << row.Name; }

class ChiefShieldTest : public CavemanCharacterTest, public ::testing::WithParamInterface<ChiefShieldCase> {};

TEST_P(ChiefShieldTest, SpearsThatReachTheChiefFallOnTheNewestMember) {
    const ChiefShieldCase& row = GetParam();
    AddCrowd(row.Crowd, {0, 0, 0});
    Begin();
    // Five spears kill exactly one caveman and only if all of them fall on the same one; spread
    // over several, nobody would die. The members are checked before another frame runs, because a
    // body dropped from the crowd would shift the positions.
    SpearsHit(Member(0), 5);
    for (int i = 0; i < static_cast<int>(row.Crowd.size()); ++i) EXPECT_EQ(Member(i).IsDead(), i == row.Victim) << i;
}

INSTANTIATE_TEST_SUITE_P(Cavemen, ChiefShieldTest,
                         ::testing::Values(ChiefShieldCase{"ChiefAlone", {0}, 0},
                                           ChiefShieldCase{"ChiefAndOne", {0, 3}, 1},
                                           ChiefShieldCase{"ChiefAndTwo", {0, 3, 1}, 2}),
                         [](const ::testing::TestParamInfo<ChiefShieldCase>& row) { return std::string(row.param.Name); });

// A neutral caveman at scene start, by its saved flag.
class SavedNeutralTest : public CavemanCharacterTest, public ::testing::WithParamInterface<bool> {};

// Runs once with the saved flag set and once without. With it set, both the neutral and its marker
// must be gone after the start; without it, both stay and the neutral waits outside the crowd.
TEST_P(SavedNeutralTest, ANeutralCavemanAlreadyInTheTribeIsRemovedWithItsMarker) {
    const bool joinedBefore = GetParam();
    // The flag has to be in place before Begin, when the neutral is checked against it. Index 0 is
    // the only neutral in this scene.
    state->NeutralUnitsState.at(0) = joinedBefore;
    AddCrowd({0}, {0, 0, 0});
    GameObject& sign = Place("templates/TutorSign.json", {6, 3, 6});
    GameObject& neutral = Place("templates/CavemanGreen.json", {6, 0, 6}, &Child("Neutrals"));
    neutral.GetComponent<Caveman>()->TutorSign = sign;
    // Held through Ref because the start may destroy the objects: a Ref then answers null, where
    // the plain references above would dangle.
    const Engine::Ref<GameObject> neutralRef(neutral);
    const Engine::Ref<GameObject> signRef(sign);
    Begin();
    EXPECT_EQ(!neutralRef.Get(), joinedBefore);
    EXPECT_EQ(!signRef.Get(), joinedBefore);
    // Past this point the neutral is used, so the case in which it was removed has to end here.
    if (joinedBefore) return;
    Caveman& waiting = *neutralRef->GetComponent<Caveman>();
    EXPECT_TRUE(waiting.IsNeutral());
    EXPECT_EQ(Capsule(waiting).Radius, config->NeutralUnitCatchRadius) << "widened to catch the crowd";
    EXPECT_EQ(TheCrowd().Members.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cavemen, SavedNeutralTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             // These names become the suffixes of the two generated tests.
                             return std::string(row.param ? "JoinedBefore" : "NotYetJoined");
                         });

TEST_F(CavemanCharacterTest, ANeutralThatJoinedBeforeIsNotTakenInAgainByTheCrowdStandingAtItsPlace) {
    state->NeutralUnitsState.at(0) = true;
    AddCrowd({0, 1}, {0, 0, 0});
    // About 0.71 units from the chief, near enough to join if the saved flag did not remove it
    // first.
    Place("templates/CavemanGreen.json", {0.5f, 0, 0.5f}, &Child("Neutrals"));  // within reach of the chief
    Begin();
    // A few frames give any contact time to take effect; a neutral taken in again would show up as
    // a third member and a third id.
    runtime.RunFrames(3);
    EXPECT_EQ(state->Crowd, (std::vector<int>{0, 1}));
    EXPECT_EQ(TheCrowd().Members.size(), 2u);
}

TEST_F(CavemanCharacterTest, ANeutralTurnedAwayByAFullTribeJoinsOnceAHouseIsBuilt) {
    // The loop below fills the tribe up to its start limit with ids 2, 3, 4, 1 and so on, never
    // repeating the chief's 0. With a limit of 3 the tribe is {0, 2, 3}.
    std::vector<int> full{0};  // the tribe's limit without a house
    while (static_cast<int>(full.size()) < config->PeopleStartMaxCount) full.push_back(1 + static_cast<int>(full.size()) % 4);
    AddCrowd(full, {0, 0, 0});
    GameObject& sign = Place("templates/TutorSign.json", {12, 3, 0});
    Caveman& neutral = *Place("templates/CavemanGrey.json", {12, 0, 0}, &Child("Neutrals")).GetComponent<Caveman>();
    neutral.TutorSign = sign;
    // Read before Begin, which widens the capsule of a waiting neutral to the catch radius;
    // joining must bring back this value.
    const float memberRadius = Capsule(neutral).Radius;
    const Engine::Ref<GameObject> signRef(sign);
    Begin();
    ASSERT_EQ(state->GetMaxPeopleCount(), static_cast<int>(full.size()));

    // The tribe is full, so the touch must change nothing: neither the saved ids nor the joined
    // flag. That leaves the neutral free to be asked again.
    neutral.OnTriggerEnter(Capsule(Member(1)));
    EXPECT_TRUE(neutral.IsNeutral());
    EXPECT_EQ(state->Crowd, full);
    EXPECT_FALSE(state->NeutralUnitsState[0]);

    // The house raises the limit above the present count, and the same touch as before now
    // succeeds.
    state->UpgradeBuildingLevel("House1");
    ASSERT_GT(state->GetMaxPeopleCount(), static_cast<int>(full.size()));
    neutral.OnTriggerEnter(Capsule(Member(1)));
    EXPECT_FALSE(neutral.IsNeutral());
    ASSERT_EQ(TheCrowd().Members.size(), full.size() + 1);
    // The newcomer goes to the end of the members, and its id to the end of the saved list, so the
    // two orders keep matching.
    EXPECT_EQ(TheCrowd().Members.back().Get(), &neutral);
    EXPECT_EQ(neutral.GetTransform().Parent(), &TheCrowd().GetTransform());
    full.push_back(neutral.PrefabId());
    EXPECT_EQ(state->Crowd, full);
    EXPECT_TRUE(state->NeutralUnitsState[0]);
    EXPECT_EQ(Capsule(neutral).Radius, memberRadius);
    // The marker is checked only after a frame, which gives its removal time to take effect.
    runtime.Frame();
    EXPECT_FALSE(signRef);
}

TEST_F(CavemanCharacterTest, AChopFacesTheTreeAndItsSoundFollowsThreeTenthsOfASecondLater) {
    Tree& tree = AddTree({-3, 0, 4});
    AddCrowd({0, 1}, {0, 0, 0});
    config->WoodChopIntervalS = 1000;  // no chop of the crowd's own
    Begin();
    Caveman& member = Member(1);
    Engine::AudioMixer& mixer = Engine::AudioMixer::Current();
    const std::string clip = sounds->Chop->Name();
    // Sounds are compared with this count, so clips started earlier do not matter.
    const int before = mixer.StartedCount(clip);
    member.Chop(tree.GetTransform());
    EXPECT_EQ(member.LastChopTime, Engine::Time::GameTime());
    EXPECT_TRUE(member.Animator()->GetBool("chop"));
    Vector3 toTree = At(tree) - At(member);
    // The height difference is dropped because a caveman turns only on the ground plane. A dot
    // product above 0.999 means he faces the tree to within about 2.6 degrees.
    toTree.y = 0;
    EXPECT_GT(glm::dot(member.GetTransform().Forward(), glm::normalize(toTree)), 0.999f);
    // 17 frames of 1/60 s are 0.283 s, just short of the delay; the eighteenth completes 0.3 s.
    Frames(17);
    EXPECT_EQ(mixer.StartedCount(clip), before);
    Frames(1);
    EXPECT_EQ(mixer.StartedCount(clip), before + 1);
}

TEST_F(CavemanCharacterTest, AThrowFacesTheTargetAndSoundsAtOnce) {
    Animal& deer = AddAnimal("templates/Deer.json", {5, 0, -5});
    AddCrowd({0, 1}, {0, 0, 0});
    Begin();
    Caveman& member = Member(1);
    Engine::AudioMixer& mixer = Engine::AudioMixer::Current();
    const std::string clip = sounds->Shot->Name();
    const int before = mixer.StartedCount(clip);
    member.Shot(deer.GetTransform());
    EXPECT_EQ(member.LastShotTime, Engine::Time::GameTime());
    EXPECT_TRUE(member.Animator()->GetBool("throw"));
    Vector3 toDeer = At(deer) - At(member);
    toDeer.y = 0;
    EXPECT_GT(glm::dot(member.GetTransform().Forward(), glm::normalize(toDeer)), 0.999f);
    // One frame is enough here, while the chop's sound takes eighteen.
    runtime.Frame();
    EXPECT_EQ(mixer.StartedCount(clip), before + 1);
}

TEST_F(CavemanCharacterTest, AnyDeathStopsEveryCavemanWalkingUntilTheCrowdSendsThemOn) {
    AddJoystick();
    AddCrowd({0, 1, 2}, {0, 0, 0});
    Caveman& neutral = *Place("templates/CavemanTan.json", {10, 0, 10}, &Child("Neutrals")).GetComponent<Caveman>();
    Begin();
    Frames(2);
    // The neutral is sent off by hand, since the crowd gives orders to its own members only; it
    // stands about 14 units away, out of the crowd's reach.
    ASSERT_TRUE(neutral.Agent()->SetDestination({14, 0, 10}));
    Member(1).Agent()->SetDestination({-10, 0, 10});
    runtime.Frame();
    // Without a path at this point, finding none after the death would prove nothing.
    ASSERT_TRUE(neutral.Agent()->HasPath());
    SpearsHit(Member(2), 5);
    // Checked without a frame in between: the death stops the walkers inside the deadly hit, a
    // neutral as well as a member.
    EXPECT_FALSE(neutral.Agent()->HasPath());
    EXPECT_FALSE(Member(1).Agent()->HasPath());
    // The crowd steers its members again in this frame, so member 1 gets a new path, while nobody
    // sends the neutral on and it stays where it is.
    runtime.Frame();
    EXPECT_TRUE(Member(1).Agent()->HasPath()) << "back on its way to its slot";
    EXPECT_FALSE(neutral.Agent()->HasPath());
}

}  // namespace
}  // namespace OmbraskTests
