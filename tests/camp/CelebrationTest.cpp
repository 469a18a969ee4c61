// The celebrations of the camp: a level risen and a tribesman bought each throw one
// burst when they happen (not again on the frames after), and a pop scales its
// target up and back to the scale it had, however often it is popped meanwhile.
#include <gtest/gtest.h>

#include "camp/Celebration.h"
#include "engine/render/ParticleBurst.h"
#include "engine/tween/Tween.h"
#include "tests/camp/CampFixture.h"

namespace OmbraskTests {
namespace {

using Ombrask::Controllers::ArmoryController;
using Ombrask::Controllers::Celebration;
using Moment = Ombrask::Controllers::Celebration::Moment;

// Builds a small camp by hand and counts the plays of each moment, so that one too many shows as
// clearly as none.
class CelebrationTest : public CampFixture {
protected:
    // The burst goes on the same object as the celebration, and before it. BurstOf relies on the
    // two sharing that object.
    Celebration& AddCelebration() {
        GameObject& object = Child("Celebration");
        object.AddComponent<Engine::ParticleBurst>();
        return object.AddComponent<Celebration>();
    }
    static const Engine::ParticleBurst& BurstOf(const Celebration& celebration) {
        return *celebration.GetGameObject().GetComponent<Engine::ParticleBurst>();
    }
};

// Each step loads one wood. The first level needs two steps and the second three, so the rises
// come on steps 2 and 5. Five of the ten wood are left over, which shows that the last steps are
// quiet because of the top level and not for want of wood.
TEST_F(CelebrationTest, ALevelRisenIsCelebratedOnceWhereTheBuildingStands) {
    state->ResWood = 10;
    Building& hut = AddBuilding("Hut", {Needs(2), Needs(3)}, {5, 0, 5});
    AddChief();
    AddDialogs();
    Celebration& celebration = AddCelebration();
    Begin();
    Enter(hut);
    Steps(1);
    EXPECT_EQ(celebration.Plays(Moment::LevelUp), 0) << "not before the level rises";
    Steps(1);
    ASSERT_EQ(hut.CurrentLevel(), 1);
    EXPECT_EQ(celebration.Plays(Moment::LevelUp), 1);
    ASSERT_TRUE(BurstOf(celebration).IsPlaying());
    EXPECT_LT(Engine::Math::Distance(BurstOf(celebration).GetTransform().Position(), {5, 0, 5}), 1e-3f);
    Steps(2);
    EXPECT_EQ(celebration.Plays(Moment::LevelUp), 1) << "the frames after the rise add none";
    Steps(1);
    ASSERT_EQ(hut.CurrentLevel(), 2);
    EXPECT_EQ(celebration.Plays(Moment::LevelUp), 2);
    Steps(3);
    EXPECT_EQ(celebration.Plays(Moment::LevelUp), 2) << "the top level loads nothing more";
    EXPECT_EQ(celebration.Plays(Moment::TribesmanBought), 0);
}

TEST_F(CelebrationTest, ABoughtTribesmanIsCelebratedOnceAndHisModelPopsBackToItsSize) {
    config->PeopleStartPrice = 10;
    state->ResFood = 30;
    Building& armory = AddBuilding("Armory", {Needs(0), Needs(99)}, {6, 0, 0});
    armory.GetGameObject().AddComponent<ArmoryController>();
    // The armory is put at level 1 through the state before Begin, so no rise has to be played out
    // first.
    state->UpgradeBuildingLevel("Armory");
    AddCrowd({0}, {20, 0, 20});
    Dialogs& dialogs = AddDialogs();
    Celebration& celebration = AddCelebration();
    Begin();
    Enter(armory);
    Frames(2);
    dialogs.ArmoryDialog->Buy();
    ASSERT_EQ(TheCrowd().Members.size(), 2u);
    EXPECT_EQ(celebration.Plays(Moment::TribesmanBought), 1);
    EXPECT_TRUE(BurstOf(celebration).IsPlaying());

    Caveman& bought = Member(1);
    // The pop works on the model below the member, so the test follows the first child and checks
    // the root separately.
    Engine::Transform& part = bought.GetTransform().GetChild(0);
    // Recorded before any frame has run since the purchase, so it is the model's resting scale and
    // not one from the middle of the pop.
    const Vector3 own = part.LocalScale();
    Frames(5);
    EXPECT_GT(part.LocalScale().x, own.x * 1.05f) << "the model swells";
    EXPECT_EQ(bought.GetTransform().LocalScale(), Vector3(1)) << "the member itself, with its collider, keeps its size";
    Seconds(1);
    EXPECT_LT(Engine::Math::Distance(part.LocalScale(), own), 1e-4f);
    EXPECT_EQ(celebration.Plays(Moment::TribesmanBought), 1);
}

TEST_F(CelebrationTest, APopStartedAgainHalfWayStillEndsAtTheTargetsOwnScale) {
    Celebration& celebration = AddCelebration();
    GameObject& target = Child("Target");
    // Three different values, so that an end at scale one or with the axes mixed up would be
    // noticed.
    target.GetTransform().SetLocalScale({2, 3, 4});
    Begin();
    struct Case {
        int FramesBetween;  // frames run between two pops
    };
    // With 0 both pops come on the same frame; the other cases let frames pass between them. The
    // second pop must not take a scale from the middle of the first as the one to return to, or
    // the target would end up larger.
    for (const Case& c : {Case{0}, Case{4}, Case{9}, Case{20}}) {
        SCOPED_TRACE(c.FramesBetween);
        celebration.Pop(target.GetTransform());
        Frames(c.FramesBetween);
        celebration.Pop(target.GetTransform());
        Seconds(1);
        EXPECT_LT(Engine::Math::Distance(target.GetTransform().LocalScale(), {2, 3, 4}), 1e-4f);
        // Kill returns how many tweens it ended, so 0 means the pops had finished by themselves.
        EXPECT_EQ(Engine::Tween::Kill(target.GetTransform()), 0) << "no tween left running";
    }
}

}  // namespace
}  // namespace OmbraskTests
