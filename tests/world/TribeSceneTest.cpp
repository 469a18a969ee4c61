// End-to-end play on the tribe's test scene, headless: chopping and gathering wood,
// hunting, an aggressive animal fighting back, the end of the game, neutral cavemen
// joining, and the choices the game makes where its design leaves one.
#include <algorithm>
#include <cmath>

#include "crowd/GroupTargetsController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/input/Input.h"
#include "engine/ui/Interface.h"
#include "tests/world/TribeFixture.h"
#include "world/AnimalController.h"
#include "world/CollectablePool.h"
#include "world/SpearPool.h"
#include "world/TreeController.h"

namespace OmbraskTests {
namespace {

using Engine::Vector3;
using Ombrask::Controllers::AnimalController;
using Ombrask::Pool::CollectablePool;
using _0_Project::Scripts::Controllers::TreeController;

class TribeSceneTest : public TribeFixture {};

int ChopsCompleted() {
    // Each tree starts with 10 wood (templates/Tree.json) and loses one per completed chop.
    int chops = 0;
    for (TreeController* tree : Engine::FindObjectsOfType<TreeController>(true))
        chops += 10 - static_cast<int>(std::lround(tree->WoodCapacity));
    return chops;
}

TEST_F(TribeSceneTest, SavedCrowdIsRebuiltInItsFormation) {
    SaveStart({0, 1, 2, 3, 4});
    Load();
    ASSERT_EQ(Crowd().Members.size(), 5u);
    EXPECT_EQ(Crowd().NStartUnits(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Member(i).PrefabId(), i);
        EXPECT_FALSE(Member(i).IsNeutral());
        EXPECT_TRUE(Member(i).GetGameObject().CompareTag("character"));
    }
    EXPECT_TRUE(Member(0).IsChief());
    EXPECT_FALSE(Member(1).IsChief());
    // Five members added in this scene: the slots drew in by 0.984 each time.
    EXPECT_NEAR(Find("Formation").GetTransform().LocalScale().x, std::pow(0.984f, 5.0f), 1e-5f);
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << log.Lines(Engine::LogLevel::Error).front();
    Seconds(3);
    // The members stand at their slots around the chief.
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(Engine::Math::Distance(Member(i).GetTransform().Position(),
                                         Find("Formation").GetTransform().GetChild(i).Position()), 0.6f) << i;
}

TEST_F(TribeSceneTest, ChiefAtATreeSetsTheTribeChoppingAndEveryCompletedChopGivesOneWood) {
    SaveStart({0, 1, 2, 3, 4});
    Load();
    const int woodBefore = State().ResWood;
    PutChief({8, 0, 1});  // near the grove, out of every tree's reach: the tribe gathers round
    Seconds(3);
    EXPECT_EQ(ChopsCompleted(), 0);
    PutChief({8, 0, 4.8f});  // 1.2 from the first tree of the grove
    Seconds(2);
    // The others went to the trees nearest them (those that share a tree stand
    // round it as the crowd's spacing allows) and chop there too.
    int atTrees = 0;
    for (int i = 1; i < 5; ++i) {
        float nearest = 1e9f;
        for (TreeController* tree : Engine::FindObjectsOfType<TreeController>())
            nearest = std::min(nearest, Engine::Math::Distance(Member(i).GetTransform().Position(), tree->GetTransform().Position()));
        if (nearest < 1.7f) ++atTrees;
        EXPECT_LT(nearest, 3.0f) << "member " << i << " went to a tree";
    }
    EXPECT_GE(atTrees, 2);
    Seconds(2);
    EXPECT_GT(ChopsCompleted(), 6);  // more than the chief's one chop a second

    // Every pickup thrown is touched (some already were, where it fell on a member).
    Crowd().ChopingEnabled = false;
    Seconds(1);  // the last chops land
    const int thrown = ChopsCompleted();
    CollectablePool* wood = CollectablePool::FindLast(CollectablePool::ResType::WOOD);
    ASSERT_NE(wood, nullptr);
    for (int round = 0; round < 3; ++round) {
        for (const auto& pickup : wood->Pickups())
            if (pickup && pickup->ActiveSelf() && pickup->GetTransform().Position().y > -50) {
                pickup->GetTransform().SetPosition(Member(0).GetTransform().Position() + Vector3(0, 0.9f, 0));
                if (auto* body = pickup->GetComponent<Engine::Rigidbody>()) body->SetVelocity(Vector3(0, -0.1f, 0));
            }
        Seconds(0.5f);
    }
    EXPECT_EQ(State().ResWood - woodBefore, thrown);
}

TEST_F(TribeSceneTest, TimidAnimalFleesFromTheTribe) {
    SaveStart({0, 1});
    Load();
    Crowd().ShootingEnabled = false;
    AnimalController& deer = *Find("Deer (0)").GetComponent<AnimalController>();
    const Vector3 start = deer.GetTransform().Position();
    PutChief(start + Vector3(4, 0, 0));
    Seconds(0.5f);
    EXPECT_EQ(deer.State(), AnimalController::AnimalState::ESCAPE);
    Seconds(1.5f);
    EXPECT_LT(deer.GetTransform().Position().x, start.x - 2);  // away from the tribe, on the far side
}

TEST_F(TribeSceneTest, SpearsKillTheBoarWhichYieldsItsFoodAtOnceAndItsPickups) {
    SaveStart({0, 1, 2, 3, 4});
    Load();
    AnimalController& boar = *Find("Boar").GetComponent<AnimalController>();
    int foodAtDeath = -1;
    const int foodBefore = State().ResFood;
    PutChief(boar.GetTransform().Position() + Vector3(0, 0, 7));
    for (int frame = 0; frame < 60 * 30 && !boar.Dead(); ++frame) {
        runtime.Frame();
        if (boar.Dead()) foodAtDeath = State().ResFood;
    }
    ASSERT_TRUE(boar.Dead()) << "the tribe's spears should kill the boar";
    EXPECT_EQ(foodAtDeath - foodBefore, 3);  // ResFood of templates/Boar.json, credited at the death
    Seconds(0.5f);
    auto thrown = [](CollectablePool::ResType type) {
        int count = 0;
        for (const auto& pickup : CollectablePool::FindLast(type)->Pickups())
            if (pickup && pickup->ActiveSelf()) ++count;
        return count;
    };
    EXPECT_EQ(thrown(CollectablePool::ResType::MEAT), 2);
    EXPECT_EQ(thrown(CollectablePool::ResType::SKINS), 2);
    EXPECT_TRUE(boar.GetGameObject().ActiveSelf());  // the body stays where it fell
}

TEST_F(TribeSceneTest, AggressiveAnimalKillsTheNewestMemberFirstAndTheLastDeathEndsTheGame) {
    SaveStart({0, 1, 2});
    Load();
    Crowd().ShootingEnabled = false;  // the tribe does not fight back
    Engine::Destroy(Find("Neutrals"));  // nobody joins on the way
    Find("SpearPool").GetComponent<Ombrask::Pool::SpearPool>()->RandomOffset = 0;
    AnimalController& boar = *Find("Boar").GetComponent<AnimalController>();
    boar.ShotIntervalSeconds = 0.4f;
    boar.LookForEnemiesRadius = 0;  // notices nobody until the tribe has gathered
    // The chief faces the boar from 6 units; its two members stand behind it, out of
    // the boar's sight, so the boar throws at the newest member, then the next.
    PutChief(boar.GetTransform().Position() + Vector3(0, 0, -6));
    Seconds(2);
    boar.LookForEnemiesRadius = 6.5f;
    SignalCounter<Template::SignalGameOver> gameOver;
    SignalCounter<Template::SignalCavemanDeath> deaths;
    const int newest = Member(2).PrefabId();
    for (int frame = 0; frame < 60 * 120 && gameOver.Heard.empty(); ++frame) runtime.Frame();
    ASSERT_EQ(gameOver.Heard.size(), 1u);
    ASSERT_EQ(deaths.Heard.size(), 3u);
    EXPECT_EQ(deaths.Heard.front().PrefabId, newest);
    EXPECT_EQ(deaths.Heard.back().PrefabId, 0);  // the chief falls last
    EXPECT_EQ(gameOver.Heard.front().nLostUnits, 3);
    EXPECT_TRUE(State().NeedToShowRevive);
    EXPECT_TRUE(State().Crowd.empty());
}

TEST_F(TribeSceneTest, NeutralCavemanJoinsWhenTouchedWhileTheTribeHasRoom) {
    SaveStart({0, 1});
    Load();
    Engine::GameObject& neutral = Find("Neutrals/Neutral (0)");
    auto* caveman = neutral.GetComponent<Ombrask::Controllers::CavemanCharacterController>();
    ASSERT_TRUE(caveman->IsNeutral());
    ASSERT_NE(Engine::SceneManager::GetActiveScene()->Find("Sign (0)"), nullptr);
    PutChief(neutral.GetTransform().Position() + Vector3(2, 0, 0));  // inside its widened reach
    Seconds(0.5f);
    EXPECT_FALSE(caveman->IsNeutral());
    ASSERT_EQ(Crowd().Members.size(), 3u);
    EXPECT_EQ(Crowd().Members.back().Get(), caveman);
    EXPECT_EQ(State().Crowd, (std::vector<int>{0, 1, caveman->PrefabId()}));
    EXPECT_TRUE(State().NeutralUnitsState[0]);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Find("Sign (0)"), nullptr);
}

TEST_F(TribeSceneTest, NeutralCavemanStaysWhileTheTribeIsFull) {
    // The limit with one house: the start count (5) and a house's worth (3).
    std::vector<int> full{0};
    while (full.size() < 8) full.push_back(1 + static_cast<int>(full.size()) % 4);
    auto state = SaveStart(full);
    Load();
    Engine::GameObject& neutral = Find("Neutrals/Neutral (1)");
    PutChief(neutral.GetTransform().Position() + Vector3(2, 0, 0));
    Seconds(0.5f);
    EXPECT_TRUE(neutral.GetComponent<Ombrask::Controllers::CavemanCharacterController>()->IsNeutral());
    EXPECT_EQ(State().Crowd.size(), full.size());
    EXPECT_EQ(State().GetMaxPeopleCount(), static_cast<int>(full.size()));
    EXPECT_FALSE(State().NeutralUnitsState[1]);
}

TEST_F(TribeSceneTest, ANeutralCavemansDeathCostsTheTribeNothing) {
    SaveStart({0, 1, 1});
    Load();
    auto* neutral = Find("Neutrals/Neutral (1)").GetComponent<Ombrask::Controllers::CavemanCharacterController>();
    Engine::GameObject& spear = Engine::GameObject::Create("Spear");
    Engine::Collider& tip = spear.AddComponent<Engine::SphereCollider>();
    SignalCounter<Template::SignalCavemanDeath> deaths;
    for (int hit = 0; hit < 5; ++hit) neutral->Hit(tip);
    EXPECT_TRUE(neutral->IsDead());
    EXPECT_EQ(deaths.Heard.size(), 1u);
    runtime.Frame();
    EXPECT_EQ(State().Crowd, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(Crowd().Members.size(), 3u);
}

TEST_F(TribeSceneTest, SavedTemplatesThatDoNotExistLoadAsAMemberWithAWarning) {
    SaveStart({0, 99});
    Load();
    ASSERT_EQ(Crowd().Members.size(), 2u);
    EXPECT_EQ(Member(1).PrefabId(), 1);
    EXPECT_EQ(log.Count("the saved member template 99 does not exist"), 1);
}

TEST_F(TribeSceneTest, EmptySavedCrowdComesBackAsTheChiefAlone) {
    auto state = SaveStart({});
    Load();
    ASSERT_EQ(Crowd().Members.size(), 1u);
    EXPECT_EQ(Member(0).PrefabId(), 0);
    EXPECT_EQ(State().LostUnits, state->LostUnits - 1);
}

TEST_F(TribeSceneTest, AMemberBeyondTheFormationIsRefusedAndTheStateIsKept) {
    SaveStart({0});
    Load();
    auto& formation = *Find("Formation").GetComponent<GroupTargetsController>();
    formation.Targets.resize(2);  // room for the chief and one more
    EXPECT_NE(Crowd().AddRandomMember(true), nullptr);
    EXPECT_EQ(Crowd().AddRandomMember(true), nullptr);
    EXPECT_EQ(Crowd().Members.size(), 2u);
    EXPECT_EQ(State().Crowd.size(), 2u);
    EXPECT_EQ(log.Count("no free formation slot"), 1);
    EXPECT_NE(Member(1).PrefabId(), 0);  // a bought member is never the chief's template
}

TEST_F(TribeSceneTest, ChiefWalksAtItsAgentSpeedTimesTheModifier) {
    SaveStart({0});
    Load();
    const Vector3 start = Member(0).GetTransform().Position();
    Engine::Input::SetKey(Engine::Key::Right, true);
    Seconds(1);
    Engine::Input::SetKey(Engine::Key::Right, false);
    const float speed = Member(0).Agent()->Speed;
    EXPECT_NEAR(Member(0).GetTransform().Position().x - start.x, 0.93f * speed, 0.1f);
    Seconds(1);  // the stick at rest: the chief stands
    EXPECT_NEAR(Member(0).GetTransform().Position().x - start.x, 0.93f * speed, 0.1f);
}

}  // namespace
}  // namespace OmbraskTests

namespace OmbraskTests {
namespace {

TEST_F(TribeFixture, WatchAdButtonPaysItsFoodWhenTheVideoEnds) {
    SaveStart({0});
    Load();
    Crowd().ShootingEnabled = false;  // no hunting meanwhile: the stock changes only by the reward
    const int food = State().ResFood;
    Seconds(8);  // the seeded local network has loaded a video by now
    ASSERT_TRUE(Engine::Interface::PressButton("Hud/Watch Ad"));
    Seconds(20);  // the video runs its 15 s of real time and closes itself headless
    EXPECT_EQ(log.Count("Rewarded video watched: food +10"), 1);
    EXPECT_EQ(State().ResFood, food + 10);
}

}  // namespace
}  // namespace OmbraskTests
