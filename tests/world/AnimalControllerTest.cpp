// Animals: wandering with pauses, noticing the crowd, fleeing and settling again,
// an aggressive animal's choice of target, its pace and its persistence, and what a
// kill yields.
#include <ostream>
#include <string>
#include <vector>

#include "tests/world/WorldFixture.h"

namespace OmbraskTests {
namespace {

// Each test follows the same path: it places animals, a crowd and any pools, sets their public
// fields, calls Begin(), then steps frames and reads the animal's state, destination or spears.
// Moves made with Put() come after Begin(), so an animal starts with the crowd at its first place
// and meets the change on a later frame. The helpers read through to an animal's components,
// measure distance on the ground plane and count the pickups on show.
class AnimalControllerTest : public WorldFixture {
protected:
    // The component pointer is dereferenced unchecked, so the animal's template has to provide a
    // NavMeshAgent.
    static Engine::NavMeshAgent& AgentOf(Animal& animal) { return *animal.GetGameObject().GetComponent<Engine::NavMeshAgent>(); }
    static Engine::Animator& AnimatorOf(Animal& animal) { return *animal.GetGameObject().GetComponent<Engine::Animator>(); }
    // Leaves out y, so a height difference between a body and its destination doesn't count: (3,
    // 5, 4) to the origin gives 5.
    static float Flat(Vector3 a, Vector3 b) { return glm::length(Engine::Vector2(a.x - b.x, a.z - b.z)); }
    // Null entries and inactive pickups in the pool are passed over, so the result can be smaller
    // than the list.
    static int Shown(const Pool& pool) {
        int count = 0;
        for (const auto& pickup : pool.Pickups())
            if (pickup && pickup->ActiveSelf()) ++count;
        return count;
    }
};

// An idle animal's pause on reaching its wander target.
struct PauseCase {
    const char* Name;
    float Min;
    float Max;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const PauseCase& row, std::ostream* out) { *out << row.Name; }

class IdlePauseTest : public AnimalControllerTest, public ::testing::WithParamInterface<PauseCase> {};

// Times each pause from outside: it starts on the frame that begins within 0.5 of the goal and
// ends on the frame that changes the destination. The run stops at four pauses or at the frame
// limit, and at least three are needed.
TEST_P(IdlePauseTest, AnIdleAnimalPausesOnArrivalThenWalksOnInsideItsWanderArea) {
    const PauseCase& row = GetParam();
    Animal& deer = AddAnimal("templates/Deer.json", {0, 0, 0});
    deer.IdleMoveRadius = 4;
    deer.IdleMinPauseS = row.Min;
    deer.IdleMaxPauseS = row.Max;
    Begin();
    const Vector3 home = At(deer);
    Engine::NavMeshAgent& agent = AgentOf(deer);
    std::vector<float> pauses;
    float arrivedAt = -1;
    Vector3 last = At(deer);
    for (int frame = 0; frame < 40 * kFramesPerSecond && pauses.size() < 4; ++frame) {
        const Vector3 goal = agent.Destination();
        // `last` is the position after the previous frame, so this judges what the animal has
        // reached before the coming frame moves it. The arrivedAt test keeps the first arrival
        // time while the animal stands there.
        const bool arriving = arrivedAt < 0 && Engine::Math::Distance(last, goal) < 0.5f;
        runtime.Frame();
        if (arriving) arrivedAt = Engine::Time::GameTime();
        // `goal` was read before the frame, so a different destination now means that the pause is
        // over. Resetting arrivedAt to -1 below arms the timer for the next arrival.
        if (arrivedAt >= 0 && Engine::Math::Distance(agent.Destination(), goal) > 1e-3f) {
            pauses.push_back(Engine::Time::GameTime() - arrivedAt);
            arrivedAt = -1;
            EXPECT_LE(Flat(agent.Destination(), home), deer.IdleMoveRadius + 0.1f) << "a point of its wander area";
        }
        last = At(deer);
    }
    ASSERT_GE(pauses.size(), 3u);
    // Both ends of a pause are seen only at whole frames, hence the slack of one and a half
    // frames. For FixedPause, Min equals Max, so the measured time must be 1.5 s give or take that
    // slack.
    const float frame = 1.0f / kFramesPerSecond;
    for (float pause : pauses) {
        EXPECT_GE(pause, row.Min - 1.5f * frame);
        EXPECT_LE(pause, row.Max + 1.5f * frame);
    }
}

// The generator uses Name as the test's suffix, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Animals, IdlePauseTest,
                         ::testing::Values(PauseCase{"FixedPause", 1.5f, 1.5f}, PauseCase{"RandomPause", 0.5f, 2.5f}),
                         [](const ::testing::TestParamInfo<PauseCase>& row) { return std::string(row.param.Name); });

TEST_F(AnimalControllerTest, ADeadMemberIsNeverNoticed) {
    Animal& deer = AddAnimal("templates/Deer.json", {0, 0, 0});  // looks before the crowd drops the dead
    AddCrowd({0, 1}, {-20, 0, 0}, {{0, 0, 0}, {18, 0, 0}});
    Begin();
    GameObject& spear = FlyingSpear("BulletEnemy");
    for (int hit = 0; hit < 5; ++hit) {
        Member(1).Hit(ColliderOf(spear));
    }
    ASSERT_TRUE(Member(1).IsDead());
    // Set only once the member is dead. The body's starting place is -20 + 18 = -2 on x, well
    // inside this radius, while the chief at -20 is outside it.
    deer.LookForEnemiesRadius = 5;
    Seconds(1);
    EXPECT_EQ(deer.State(), Animal::AnimalState::IDLE) << "the body a few units away goes unnoticed";
    // Shows that the radius does work: with the same settings a living member at this distance
    // sets the deer running, so the idle state above comes from the death.
    Put(Member(0), {-3, 0, 0});
    Frames(2);
    EXPECT_EQ(deer.State(), Animal::AnimalState::ESCAPE) << "the living chief is noticed";
}

TEST_F(AnimalControllerTest, AFleeingAnimalRunsToThePointMirroredAwayFromTheMemberAndSettlesWhereItStops) {
    Animal& deer = AddAnimal("templates/Deer.json", {0, 0, 0});
    deer.LookForEnemiesRadius = 5;
    deer.IdleMoveRadius = 2;
    Crowd& crowd = AddCrowd({0}, {-20, 0, 0});
    crowd.ShootingEnabled = false;
    Begin();
    Put(Member(0), {-3, 0, 1});
    Frames(2);
    ASSERT_EQ(deer.State(), Animal::AnimalState::ESCAPE);
    // With the deer at the origin and the member at (-3, 0, 1), this is (3, 0, -1): as far from
    // the deer as the member, on the opposite side.
    const Vector3 mirrored = 2.0f * At(deer) - At(Member(0));
    EXPECT_LT(Flat(AgentOf(deer).Destination(), mirrored), 0.1f);
    EXPECT_EQ(AgentOf(deer).Speed, deer.RunSpeed);

    Put(Member(0), {-25, 0, 0});  // the crowd is gone: the deer runs on to its last flight point
    // Kept now because an idle animal picks new destinations, which would replace the flight
    // point.
    const Vector3 flightPoint = AgentOf(deer).Destination();
    ASSERT_GT(FramesUntil([&] { return deer.State() == Animal::AnimalState::IDLE; }, 10 * kFramesPerSecond), 0);
    EXPECT_LT(glm::length(AgentOf(deer).Velocity()), 0.1f);
    EXPECT_LT(Flat(At(deer), flightPoint), 1.0f) << "it ran on to where it last fled to";
    EXPECT_EQ(AgentOf(deer).Speed, deer.WalkSpeed);
    // The wander area is now centred here and no longer on the starting place, so every later
    // destination is measured from this point.
    const Vector3 settled = At(deer);
    for (int frame = 0; frame < 6 * kFramesPerSecond; ++frame) {
        runtime.Frame();
        ASSERT_LE(Flat(AgentOf(deer).Destination(), settled), deer.IdleMoveRadius + 0.1f) << "it wanders round its new home";
    }
}

// Whom an aggressive animal throws at, with the crowd placed round it.
struct TargetCase {
    const char* Name;
    Engine::Vector3 Chief;
    Engine::Vector3 Second;
    Engine::Vector3 Third;
    // Index for Member(): 0 is the chief, 1 the second, 2 the third.
    int Target;
};
void PrintTo(const TargetCase& row, std::ostream* out) { *out << row.Name; }

class AggressiveTargetTest : public AnimalControllerTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(AggressiveTargetTest, AnAggressiveAnimalSparesTheChiefWhileAnotherMemberLives) {
    const TargetCase& row = GetParam();
    Spears& spears = AddSpearPool();
    Animal& boar = AddAnimal("templates/Boar.json", {0, 0, 0});
    boar.LookForEnemiesRadius = 5;
    Crowd& crowd = AddCrowd({0, 1, 2}, {-20, 0, -20});
    crowd.ShootingEnabled = false;
    Begin();
    Put(Member(0), row.Chief);
    Put(Member(1), row.Second);
    Put(Member(2), row.Third);
    GameObject* spear = nullptr;
    ASSERT_GT(FramesUntil([&] { return (spear = ThrownFrom(spears, At(boar))) != nullptr; }, 4 * kFramesPerSecond), 0);
    EXPECT_EQ(boar.State(), Animal::AnimalState::AGRESSION);
    EXPECT_GT(AimAt(*spear, At(Member(row.Target))), 0.999f);
    EXPECT_EQ(spear->Tag(), "BulletEnemy");
}

// The radius is 5. In the first case only the chief, at 3, is within it, yet member 2 at 12 is the
// target. In the second, member 1 at 3 is preferred to the chief at the same distance. In the
// third the chief is out at 15, members 1 and 2 stand at 3 and 4, and member 1 is chosen.
INSTANTIATE_TEST_SUITE_P(
    Animals, AggressiveTargetTest,
    ::testing::Values(TargetCase{"OnlyTheChiefInRangeTheNewestMemberWherever", {3, 0, 0}, {-12, 0, 0}, {0, 0, 12}, 2},
                      TargetCase{"TheChiefAndAnotherInRangeTheOther", {3, 0, 0}, {0, 0, -3}, {0, 0, 12}, 1},
                      TargetCase{"WithoutTheChiefTheFirstListed", {15, 0, 0}, {0, 0, -3}, {0, 0, 4}, 1}),
    [](const ::testing::TestParamInfo<TargetCase>& row) { return std::string(row.param.Name); });

TEST_F(AnimalControllerTest, AnAggressiveAnimalKeepsItsPaceAndStaysAggressiveAfterTheCrowdLeaves) {
    AddSpearPool();
    Animal& boar = AddAnimal("templates/Boar.json", {0, 0, 0});
    boar.LookForEnemiesRadius = 5;
    boar.ShotIntervalSeconds = 0.5f;
    Crowd& crowd = AddCrowd({0, 1}, {-20, 0, 0}, {{0, 0, 0}, {20, 0, -3}});  // the member stands 3 from the boar
    crowd.ShootingEnabled = false;
    // Lets the member outlast the spears thrown at it, so the boar keeps a target in range
    // throughout the timing.
    config->CavemenHP = 1000;
    Begin();
    std::vector<float> throws;
    for (int frame = 0; frame < 3 * kFramesPerSecond; ++frame) {
        const float before = boar.LastShotTime;
        runtime.Frame();
        // A throw shows as a change of LastShotTime across one frame.
        if (boar.LastShotTime != before) throws.push_back(boar.LastShotTime);
    }
    // Three seconds at one throw per 0.5 s gives about six, so five leaves room for a late first
    // throw.
    ASSERT_GE(throws.size(), 5u);
    for (std::size_t i = 1; i < throws.size(); ++i) {
        EXPECT_GE(throws[i] - throws[i - 1], 0.5f - 1e-4f);
        // A throw can only happen on a frame, so it may come up to a frame after the interval has
        // run out; it must not come before.
        EXPECT_LT(throws[i] - throws[i - 1], 0.5f + 1.5f / kFramesPerSecond);
    }

    Put(Member(1), {0, 0, -12});
    const float lastThrow = boar.LastShotTime;
    Seconds(2);
    EXPECT_EQ(boar.State(), Animal::AnimalState::AGRESSION);
    EXPECT_EQ(boar.LastShotTime, lastThrow) << "nobody in range, nothing thrown";
    Put(Member(1), {0, 0, -3});
    // The two idle seconds are longer than the 0.5 s interval, so no wait is left and the first
    // frame has to bring a throw.
    EXPECT_EQ(FramesUntil([&] { return boar.LastShotTime != lastThrow; }, 10), 1) << "throws as soon as it is back";
}

TEST_F(AnimalControllerTest, AKillThrowsOutItsMeatAndSkinsAndCreditsItsFoodAtOnce) {
    Pool& meat = AddPool("templates/Meat.json", Pool::ResType::MEAT);
    Pool& skins = AddPool("templates/Skin.json", Pool::ResType::SKINS);
    Animal& boar = AddAnimal("templates/Boar.json", {4, 0, 4});
    boar.TotalHealth = 2;
    // The three yields differ, so a mix-up between meat, skins and food would show in the counts.
    boar.ResMeat = 2;
    boar.ResSkins = 1;
    boar.ResFood = 3;
    Begin();
    const int foodBefore = state->ResFood;

    // Spears that do not count: one lying still, and thrown ones of the wrong side.
    GameObject& lying = PlayerSpear(5);
    lying.GetComponent<Engine::Rigidbody>()->SetVelocity(Vector3(0));
    GameObject& enemys = PlayerSpear(5);
    enemys.SetTag("BulletEnemy");
    GameObject& spent = PlayerSpear(5);
    spent.SetTag("Untagged");
    for (GameObject* spear : {&lying, &enemys, &spent}) boar.OnTriggerEnter(ColliderOf(*spear));
    EXPECT_EQ(boar.Health(), 2.0f);

    // Calling the trigger directly lands the hit without waiting for physics. Each counted spear
    // takes one point here: 2 to 1, then the second one kills.
    boar.OnTriggerEnter(ColliderOf(PlayerSpear(1)));
    EXPECT_EQ(boar.Health(), 1.0f);
    EXPECT_TRUE(AnimatorOf(boar).GetBool("hit"));
    EXPECT_FALSE(boar.Dead());
    Frames(30);  // the hit plays out

    boar.OnTriggerEnter(ColliderOf(PlayerSpear(1)));
    EXPECT_TRUE(boar.Dead());
    EXPECT_TRUE(AnimatorOf(boar).GetBool("hit"));
    EXPECT_TRUE(AnimatorOf(boar).GetBool("dead"));
    // Checked before another frame runs, whereas the meat and skins are looked for only after 15
    // frames.
    EXPECT_EQ(state->ResFood - foodBefore, 3) << "the food is the tribe's at once";
    // Pickups are compared with the place of death: meat at one unit to -x and one up, the skin at
    // one unit to +x and one up.
    const Vector3 p = At(boar);
    Frames(15);
    ASSERT_EQ(Shown(meat), 2);
    ASSERT_EQ(Shown(skins), 1);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(Engine::Math::Distance(meat.Pickups()[static_cast<std::size_t>(i)]->GetTransform().Position(),
                                         p + Vector3(-1, 1, 0)),
                  1e-3f)
            << "meat leaves from the -x side";
    EXPECT_LT(Engine::Math::Distance(skins.Pickups()[0]->GetTransform().Position(), p + Vector3(1, 1, 0)), 1e-3f);

    // A kill pays out once: food stays 3 above the start, with two pieces of meat and one skin on
    // show.
    boar.OnTriggerEnter(ColliderOf(PlayerSpear(1)));  // a spear into the body
    Frames(15);
    EXPECT_EQ(state->ResFood - foodBefore, 3);
    EXPECT_EQ(Shown(meat), 2);
    EXPECT_EQ(Shown(skins), 1);
}

}  // namespace
}  // namespace OmbraskTests
