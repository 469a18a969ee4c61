// Spears: which spear a throw takes (one at rest or fallen before any newer one, a
// new one when all fly), the throw's impulse and aim, and the side's tag and layer.
#include <ostream>
#include <string>

#include "engine/physics/Collider.h"
#include "framework/PhysicsLayers.h"
#include "tests/world/WorldFixture.h"

namespace OmbraskTests {
namespace {

// Spears are addressed by their index in the pool's list, which is the order they were made in.
// Pool settings are changed between AddSpearPool and Begin.
class SpearPoolTest : public WorldFixture {
protected:
    static Engine::Rigidbody& Body(GameObject& spear) { return *spear.GetComponent<Engine::Rigidbody>(); }
    // An index past the end throws from at() and fails the test instead of reading beyond the
    // list.
    static GameObject& SpearAt(const Spears& pool, int index) { return *pool.Spears().at(static_cast<std::size_t>(index)); }
};

// No frame runs between the throws, so each spear still has its launch velocity when the next is
// chosen and none can be taken twice.
TEST_F(SpearPoolTest, WithTenSpearsFlyingTheEleventhThrowMakesSpearEleven) {
    Spears& pool = AddSpearPool();
    Begin();
    ASSERT_EQ(pool.PoolSizeInfo, 10);
    // The lowest free index wins: throw 0 takes spear 0, throw 1 finds that one moving and takes
    // spear 1, and so on.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pool.Shot({0, 0, 0}, {0, 0, 8}, false), &SpearAt(pool, i)) << i;
    GameObject* eleventh = pool.Shot({0, 0, 0}, {0, 0, 8}, false);
    EXPECT_EQ(pool.Spears().size(), 11u);
    EXPECT_EQ(pool.PoolSizeInfo, 11);
    // The new spear goes to the end of the list, so the indices of the first ten stay as they
    // were.
    EXPECT_EQ(eleventh, &SpearAt(pool, 10));
}

TEST_F(SpearPoolTest, SpearsThatLandedAreTakenAgainBeforeNewerOnes) {
    Spears& pool = AddSpearPool();
    Begin();
    // Damped, so that they settle within seconds: the shipped spear's ball-shaped
    // collider rolls on across the ground for many seconds.
    for (const auto& spear : pool.Spears()) {
        Body(*spear).Drag = 3;
        Body(*spear).AngularDrag = 3;
    }
    // The two throws run parallel, four units apart, so the spears keep out of each other's way.
    pool.Shot({0, 0, 0}, {3, 0, 0}, false);
    pool.Shot({0, 0, 4}, {3, 0, 4}, false);
    // Rest means a velocity of exactly zero, the same condition that frees a spear for reuse. The
    // result is positive only if both stop within ten seconds.
    ASSERT_GT(FramesUntil([&] { return Body(SpearAt(pool, 0)).Velocity() == Vector3(0) &&
                                       Body(SpearAt(pool, 1)).Velocity() == Vector3(0); },
                          10 * kFramesPerSecond),
              0)
        << "both spears come to rest on the ground";
    // Taking spear 0 sets it moving again, so the next throw passes over it and takes spear 1.
    EXPECT_EQ(pool.Shot({0, 0, 0}, {0, 0, 8}, false), &SpearAt(pool, 0));
    EXPECT_EQ(pool.Shot({0, 0, 0}, {0, 0, 8}, false), &SpearAt(pool, 1)) << "before the never-thrown spear 2";
    EXPECT_EQ(pool.Spears().size(), 10u);
}

// Whether a thrown spear that is still in the air may be taken again.
struct ReuseCase {
    const char* Name;
    Engine::Vector3 Position;
    Engine::Vector3 Velocity;
    // True when the throw takes the prepared spear; false when it goes on to spear 3, the first
    // never thrown.
    bool Reused;
};
void PrintTo(const ReuseCase& row, std::ostream* out) { *out << row.Name; }

class SpearReuseTest : public SpearPoolTest, public ::testing::WithParamInterface<ReuseCase> {};

TEST_P(SpearReuseTest, AThrownSpearIsTakenAgainWhenStillOrFallenOutOfTheWorld) {
    const ReuseCase& row = GetParam();
    Spears& pool = AddSpearPool();
    Begin();
    // Spears 0, 1 and 2 are in flight. Only the middle one is then altered, so a reuse can only
    // come from the row's position and velocity.
    for (int i = 0; i < 3; ++i) pool.Shot({0, 0, 0}, {0, 0, 8}, false);
    GameObject& middle = SpearAt(pool, 1);
    middle.GetTransform().SetPosition(row.Position);
    // The throw follows without a frame in between, so physics cannot change the row's values
    // before the pool looks at them.
    Body(middle).SetVelocity(row.Velocity);
    GameObject* taken = pool.Shot({2, 0, 0}, {2, 0, 6}, true);
    EXPECT_EQ(taken, row.Reused ? &middle : &SpearAt(pool, 3));
    // A spear taken again starts still: its old motion does not add to the throw.
    const Vector3 impulse = (Vector3(2, 0, 6) - Vector3(2, 0, 0)) * pool.ShotPower + Vector3(0, pool.AdditionalYForce, 0);
    // The launch velocity is the impulse over the mass. Had the spear kept its motion, the
    // FallenFarBelow row would be off by (1, -30, 0).
    EXPECT_NEAR(Engine::Math::Distance(Body(*taken).Velocity(), impulse / Body(*taken).Mass), 0.0f, 1e-4f);
}

// The rows pin both limits: a height of -10 counts as fallen while -9.9 does not, and stillness
// has no tolerance, so a speed of 1e-4 still counts as flying.
INSTANTIATE_TEST_SUITE_P(
    Spears, SpearReuseTest,
    ::testing::Values(ReuseCase{"LyingStill", {3, 0.1f, 3}, {0, 0, 0}, true},
                      ReuseCase{"FallenToMinusTenAndStillFalling", {3, -10, 3}, {0, -20, 0}, true},
                      ReuseCase{"FallenFarBelow", {3, -40, 3}, {1, -30, 0}, true},
                      ReuseCase{"FlyingJustAboveMinusTen", {3, -9.9f, 3}, {0, -20, 0}, false},
                      ReuseCase{"BarelyMoving", {3, 0.1f, 3}, {0, 0, 1e-4f}, false}),
    [](const ::testing::TestParamInfo<ReuseCase>& row) { return std::string(row.param.Name); });

TEST_F(SpearPoolTest, WithoutSpreadASpearIsThrownStraightAtItsTargetWithTheUpwardPush) {
    Spears& pool = AddSpearPool();
    Begin();
    const Vector3 from{1, 0, 2};
    const Vector3 to{6, 0.5f, -3};
    GameObject& spear = *pool.Shot(from, to, false);
    // The spear starts one unit above the given point, here at (1, 1, 2).
    EXPECT_NEAR(Engine::Math::Distance(spear.GetTransform().Position(), from + Vector3(0, 1, 0)), 0.0f, 1e-5f);
    // No frame has run, so neither gravity nor drag has acted and velocity times mass gives back
    // the throw's impulse.
    const Vector3 impulse = Body(spear).Velocity() * Body(spear).Mass;
    EXPECT_NEAR(impulse.x, (to.x - from.x) * pool.ShotPower, 1e-4f);
    EXPECT_NEAR(impulse.z, (to.z - from.z) * pool.ShotPower, 1e-4f);
    // The height difference is 0.5 - 0 = 0.5; taken from the launch point it would be 0.5 - 1 =
    // -0.5 and the throw would fall short.
    EXPECT_NEAR(impulse.y, (to.y - from.y) * pool.ShotPower + pool.AdditionalYForce, 1e-4f)
        << "measured from the thrower's feet, not from the raised launch point";
    const Vector3 facing = spear.GetTransform().Forward();
    // Unlike the impulse, the facing is measured from the raised launch point, along (5, -0.5,
    // -5). A dot product above 0.9999 allows less than one degree of error.
    const Vector3 toTarget = glm::normalize(to - spear.GetTransform().Position());
    EXPECT_GT(glm::dot(facing, toTarget), 0.9999f);
}

TEST_F(SpearPoolTest, WithSpreadTheAimLandsOnTheDiscAroundTheTarget) {
    Spears& pool = AddSpearPool();
    pool.RandomOffset = 1;
    Begin();
    const Vector3 from{0, 0, 0};
    const Vector3 to{0, 0.5f, 9};
    // The offset is random, so several throws are sampled; each has to stay within the disc.
    for (int i = 0; i < 10; ++i) {
        GameObject& spear = *pool.Shot(from, to, false);
        // Undoes the throw's formula to find the point aimed at: take off the upward push, divide
        // by ShotPower, then add the start.
        const Vector3 aim = (Body(spear).Velocity() * Body(spear).Mass - Vector3(0, pool.AdditionalYForce, 0)) / pool.ShotPower + from;
        EXPECT_NEAR(aim.y, to.y, 1e-4f) << "at the target's height";
        EXPECT_LE(glm::length(Engine::Vector2(aim.x - to.x, aim.z - to.z)), 1.0f + 1e-4f);
    }
}

TEST_F(SpearPoolTest, EachThrowTagsTheSpearAndPutsItOnTheLayerOfItsSide) {
    Spears& pool = AddSpearPool();
    // With a single spear each throw has to reuse it, so a tag or layer left from the previous
    // side would show. The sides alternate to cover the change in both directions.
    pool.PreloadCapacity = 1;
    Begin();
    const bool sides[] = {false, true, false};
    for (bool enemy : sides) {
        GameObject& spear = *pool.Shot({0, 0, 0}, {0, 0, 5}, enemy);
        EXPECT_EQ(&spear, &SpearAt(pool, 0)) << "the one spear serves both sides";
        EXPECT_EQ(spear.Tag(), enemy ? "BulletEnemy" : "Bullet");
        // An animal's spear must reach members, the tribe's animals; each flies through its own side.
        EXPECT_EQ(spear.GetComponent<Engine::Collider>()->Layer,
                  static_cast<int>(enemy ? Velkor::Common::PhysicsLayer::Spear : Velkor::Common::PhysicsLayer::TribeSpear));
        spear.SetTag("Untagged");  // as after a hit
        // A still spear is free again; without this the next throw would make a second one and the
        // check for spear 0 would fail.
        Body(spear).SetVelocity(Vector3(0));
    }
}

}  // namespace
}  // namespace OmbraskTests
