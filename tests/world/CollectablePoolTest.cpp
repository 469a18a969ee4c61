// Pickups: which pickup a launch takes and when it comes out, the throw's impulse,
// growing when every pickup is taken, and gathering: what it credits, that it
// credits once, and when the pickup is free again.
#include <ostream>
#include <string>

#include "tests/world/WorldFixture.h"

namespace OmbraskTests {
namespace {

// Runs one pool of pickups in a small world, frame by frame. A test adds its pool, calls Begin,
// and Play hands back the chosen pickup at once, still inactive; 15 frames of 1/60 s must pass
// before its place, body or active state can be checked. Gathering starts either from the signal
// that Gather sends or from a caveman's trigger, and what it credits is read from the shared
// state.
class CollectablePoolTest : public WorldFixture {
protected:
    static Engine::Animator& AnimatorOf(GameObject& pickup) { return *pickup.GetComponent<Engine::Animator>(); }
    // Sends the gather signal directly, so a test needs no caveman and decides the exact frame of
    // the touch.
    static void Gather(GameObject& pickup) {
        ToolBox::Signals().Send(Template::SignalItemGather{Engine::Ref<GameObject>(pickup)});
    }
};

TEST_F(CollectablePoolTest, LaunchesInOneFrameTakeTheFirstFreePickupsInOrderAndShowThemAQuarterSecondLater) {
    Pool& wood = AddWoodPool();
    Begin();
    ASSERT_EQ(wood.Pickups().size(), 10u);
    const Vector3 from[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    GameObject* launched[3];
    // All three launches fall in one frame, while the earlier picks are still inactive, so being
    // inactive cannot by itself mean free: a pool choosing on that alone would return the first
    // pickup three times.
    for (int i = 0; i < 3; ++i) launched[i] = wood.Play(from[i], {0, 0, 5});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(launched[i], wood.Pickups()[static_cast<std::size_t>(i)].Get()) << i;
    // 14 frames are 14/60 = 0.233 s, just short of the quarter second; the next frame reaches 0.25
    // s.
    Frames(14);
    for (GameObject* pickup : launched) EXPECT_FALSE(pickup->ActiveSelf()) << "still waiting";
    Frames(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(launched[i]->ActiveSelf());
        EXPECT_NEAR(Engine::Math::Distance(launched[i]->GetTransform().Position(), from[i] + Vector3(0, 1, 0)), 0.0f, 1e-5f);
    }
    for (std::size_t i = 3; i < wood.Pickups().size(); ++i) EXPECT_FALSE(wood.Pickups()[i]->ActiveSelf()) << i;
}

TEST_F(CollectablePoolTest, WithEveryPickupTakenALaunchMakesTheNextNumberedOne) {
    Pool& wood = AddWoodPool();
    Begin();
    for (int i = 0; i < 10; ++i) wood.Play({0, 0, 0}, {0, 0, 1});
    GameObject* eleventh = wood.Play({4, 0, 0}, {0, 0, 1});
    ASSERT_NE(eleventh, nullptr);
    ASSERT_EQ(wood.Pickups().size(), 11u);
    EXPECT_EQ(wood.Pickups().back().Get(), eleventh);
    EXPECT_TRUE(eleventh->Name().ends_with("10")) << eleventh->Name();
    Frames(15);
    EXPECT_TRUE(eleventh->ActiveSelf());
}

// The impulse of a throw from a point to itself: straight up by YForce, plus the
// random parts, which RandomOffset bounds.
class StraightUpTest : public CollectablePoolTest, public ::testing::WithParamInterface<float> {};

TEST_P(StraightUpTest, AThrowOntoItsOwnSpotGoesStraightUp) {
    const float spread = GetParam();
    Pool& wood = AddWoodPool();
    wood.RandomOffset = spread;
    Begin();
    for (int throwNumber = 0; throwNumber < 5; ++throwNumber) {
        // Start and target coincide, so the aimed sideways part is zero and only the random part
        // is left in x and z.
        GameObject* pickup = wood.Play({2, 0, 2}, {2, 0, 2});
        Frames(15);
        const auto& body = *pickup->GetComponent<Engine::Rigidbody>();
        // The body starts from rest, so velocity times mass gives back the impulse, whatever mass
        // the pickup has.
        const Vector3 impulse = body.Velocity() * body.Mass;
        EXPECT_LE(std::abs(impulse.x), spread + 1e-4f);
        EXPECT_LE(std::abs(impulse.z), spread + 1e-4f);
        // The random part only adds to the height, while sideways it may go either way: with a
        // spread of 1, y lies between YForce and YForce + 1, x and z between -1 and 1.
        EXPECT_GE(impulse.y, wood.YForce - 1e-4f);
        EXPECT_LE(impulse.y, wood.YForce + spread + 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Pickups, StraightUpTest, ::testing::Values(0.0f, 1.0f),
                         [](const ::testing::TestParamInfo<float>& row) {
                             return std::string(row.param == 0.0f ? "WithoutSpread" : "WithSpread");
                         });

TEST_F(CollectablePoolTest, AWoodPickupCreditsOneWoodHoweverManyCavemenTouchIt) {
    Pool& wood = AddWoodPool();
    AddPool("templates/Skin.json", Pool::ResType::SKINS);  // hears the same reports, owns none of them
    GameObject& neutrals = Child("Neutrals");
    Caveman* touching[] = {Place("templates/CavemanBrown.json", {-6, 0, 6}, &neutrals).GetComponent<Caveman>(),
                           Place("templates/CavemanGreen.json", {-8, 0, 6}, &neutrals).GetComponent<Caveman>(),
                           Place("templates/CavemanTan.json", {-10, 0, 6}, &neutrals).GetComponent<Caveman>()};
    Begin();
    GameObject* pickup = wood.Play({10, 0, 10}, {10, 0, 10});
    Frames(15);
    const int woodBefore = state->ResWood;
    for (Caveman* caveman : touching) caveman->OnTriggerEnter(ColliderOf(*pickup));
    // 0.1 s on, the pickup has not been put away yet (that takes 0.2 s), so the second round
    // touches one already being gathered.
    Frames(6);
    for (Caveman* caveman : touching) caveman->OnTriggerEnter(ColliderOf(*pickup));
    Seconds(1.5f);
    EXPECT_EQ(state->ResWood - woodBefore, 1);
    EXPECT_EQ(state->ResSkins, 0);
}

TEST_F(CollectablePoolTest, AGatheredPickupIsPutAwayAndFreeAgainOnePointTwoSecondsAfterTheTouch) {
    Pool& wood = AddWoodPool();
    Begin();
    GameObject& pickup = *wood.Play({5, 0, 5}, {5, 0, 5});
    Frames(15);
    Gather(pickup);
    EXPECT_TRUE(AnimatorOf(pickup).GetBool("isGathered"));
    Frames(11);
    EXPECT_GT(pickup.GetTransform().Position().y, -1.0f) << "shown gathered where it was touched";
    Frames(1);  // 0.2 s
    EXPECT_NEAR(Engine::Math::Distance(pickup.GetTransform().Position(), {0, -100, 0}), 0.0f, 1e-4f);
    EXPECT_FALSE(AnimatorOf(pickup).GetBool("isGathered"));
    // 12 + 59 = 71 frames is 1.183 s: the pickup is out of sight at y = -100 but still active.
    Frames(59);
    EXPECT_TRUE(pickup.ActiveSelf());
    Frames(1);  // 1.2 s
    EXPECT_FALSE(pickup.ActiveSelf());
    EXPECT_EQ(wood.Play({0, 0, 0}, {0, 0, 1}), &pickup) << "free again, and first in the list";
}

// What gathering credits, by the pickup's tag.
struct TagCase {
    const char* Tag;
    int Wood;
    int Food;
    int Skins;
};
// googletest finds this by argument-dependent lookup, so it must stay in TagCase's namespace;
// without it a failure prints the row as raw bytes.
void PrintTo(const TagCase& row, std::ostream* out) { *out << row.Tag; }

class GatherCreditTest : public CollectablePoolTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(GatherCreditTest, GatheringCreditsTheResourceItsTagNames) {
    const TagCase& row = GetParam();
    Pool& pool = AddWoodPool();
    Begin();
    GameObject& pickup = *pool.Play({0, 0, 0}, {0, 0, 0});
    // Every row uses a wood pool and only the tag changes, so a credit taken from the pool's own
    // type would fail the skin, food and meat rows.
    pickup.SetTag(row.Tag);
    Frames(15);
    Gather(pickup);
    Seconds(1.5f);
    EXPECT_EQ(state->ResWood, row.Wood);
    EXPECT_EQ(state->ResFood, row.Food);
    EXPECT_EQ(state->ResSkins, row.Skins);
    EXPECT_FALSE(pickup.ActiveSelf()) << "freed whatever it was worth";
}

INSTANTIATE_TEST_SUITE_P(Pickups, GatherCreditTest,
                         ::testing::Values(TagCase{"wood", 1, 0, 0}, TagCase{"skin", 0, 0, 1}, TagCase{"food", 0, 1, 0},
                                           TagCase{"meat", 0, 0, 0}),
                         [](const ::testing::TestParamInfo<TagCase>& row) { return std::string(row.param.Tag); });

}  // namespace
}  // namespace OmbraskTests
