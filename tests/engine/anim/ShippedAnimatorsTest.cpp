// The controllers in assets/animators/ on figures built to the part conventions:
// every file loads and plays without a complaint, each reacts to the parameters
// the game sets, and the motions keep the timing the game relies on (the chop
// lands at 0.3 s, the spear leaves the hand at 0.25 s, a dead figure lies down).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/detail/RuntimeHooks.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/TypeRegistry.h"

namespace {

using Engine::Animator;
using Engine::AnimatorController;
using Engine::GameObject;
using Engine::Transform;
using Engine::Vector3;

// Turns frame counts into seconds. It doesn't set the runtime's step, so the timing checks hold
// only while a frame lasts 1/60 s.
constexpr float kFrame = 1.0f / 60.0f;

// gtest builds a new fixture for each test, so every test gets its own runtime and scene. The type
// registry and asset database are process-wide instances and outlive it, so the constructor
// prepares them each time.
class ShippedAnimators : public ::testing::Test {
protected:
    ShippedAnimators() {
        Engine::RegisterAnimTypes(Engine::TypeRegistry::Instance());
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        Engine::AssetDatabase::Instance().Clear();  // each test reads the files afresh
    }

    Engine::Runtime rt;
    // Initialised from rt, so it must stay declared after it.
    Engine::Scene& scene = rt.CreateScene("Test");

    // A failed load is recorded but doesn't stop the test, because gtest's ASSERT macros can't be
    // used in a function that returns a value. A caller that needs the controller itself has to
    // assert on it, as the first test does.
    std::shared_ptr<AnimatorController> Load(const std::string& path) {
        auto controller = Engine::AssetDatabase::Instance().Load<AnimatorController>(path);
        EXPECT_TRUE(controller) << path;
        return controller;
    }
    Animator& Animate(GameObject& figure, const std::string& path) {
        Animator& animator = figure.AddComponent<Animator>();
        animator.SetRuntimeAnimatorController(Load(path));
        return animator;
    }
    static Transform& PartOf(GameObject& figure, const char* path) {
        Transform* part = figure.GetTransform().Find(path);
        EXPECT_NE(part, nullptr) << path;
        return *part;
    }
    // Where the hand at the end of a hanging arm is, in the figure's own frame.
    static Vector3 Hand(GameObject& figure) {
        // Takes the point one arm length below the shoulder joint through the arm's current pose
        // into the world, then back into the root's frame. The result can be compared with the
        // Figure constants wherever the figure stands.
        const Vector3 world = PartOf(figure, "ArmR").TransformPoint({0, -Engine::Figure::HumanArmLength, 0});
        return figure.GetTransform().InverseTransformPoint(world);
    }
};

// True when position, scale and rotation hold no NaN or infinity, which a bad blend or a division
// by zero would leave in a pose.
bool Finite(const Transform& part) {
    const Vector3 p = part.LocalPosition();
    const Vector3 s = part.LocalScale();
    const auto q = part.LocalRotation();
    for (float v : {p.x, p.y, p.z, s.x, s.y, s.z, q.x, q.y, q.z, q.w})
        if (!std::isfinite(v)) return false;
    return true;
}

TEST_F(ShippedAnimators, EveryControllerLoadsAndPlaysEveryStateWithoutAComplaint) {
    // Keyed by file name without extension. A new controller in the folder needs an entry here, or
    // the ASSERT_NE below ends the test.
    const std::map<std::string, std::function<GameObject&(const char*)>> figures = {
        {"Caveman", AnimTest::Humanoid}, {"Soldier", AnimTest::Humanoid},  {"Animal", AnimTest::FourLegged},
        {"Tree", AnimTest::Tree},        {"Building", AnimTest::Building}, {"Pickup", AnimTest::WithModel},
        {"Wheat", AnimTest::WithModel},
    };
    const std::filesystem::path folder = std::filesystem::path(OMBRASK_DEFAULT_ASSETS_DIR) / "animators";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        const std::string stem = entry.path().stem().string();
        SCOPED_TRACE(stem);
        // Made anew for each file and before the load, so complaints from loading, building and
        // playing all count against the file named in the trace.
        Engine::LogCapture log;
        auto controller = Load("animators/" + entry.path().filename().string());
        ASSERT_TRUE(controller);
        EXPECT_TRUE(controller->Build());
        EXPECT_FALSE(controller->States.empty());

        auto figure = figures.find(stem);
        ASSERT_NE(figure, figures.end()) << "give the test a figure for " << stem;
        GameObject& root = figure->second(stem.c_str());
        Animator& animator = root.AddComponent<Animator>();
        animator.SetRuntimeAnimatorController(controller);
        for (const auto& state : controller->States) {
            // Play enters the state by name instead of through transitions, so states that need a
            // rare mix of parameters are covered too. Each gets 45 frames, or 0.75 s.
            animator.Play(state.Name);
            rt.RunFrames(45);
        }
        // Every parameter the game may set, in turn, then the defaults again.
        for (const auto& parameter : controller->Parameters) {
            // The value follows the declared type, since each kind has its own setter. A bool, int
            // or float keeps its value while later parameters are tried, so combinations are met
            // as well.
            switch (parameter.Type) {
                case Engine::AnimatorParameterType::Trigger: animator.SetTrigger(parameter.Name); break;
                case Engine::AnimatorParameterType::Bool: animator.SetBool(parameter.Name, true); break;
                case Engine::AnimatorParameterType::Int: animator.SetInteger(parameter.Name, 3); break;
                case Engine::AnimatorParameterType::Float: animator.SetFloat(parameter.Name, 0.5f); break;
            }
            rt.RunFrames(40);
        }
        for (int i = 0; i < root.GetTransform().ChildCount(); ++i) {
            Transform& part = root.GetTransform().GetChild(i);
            EXPECT_TRUE(Finite(part)) << part.GetGameObject().Name();
        }
        // No error, no warning, and no part the poses name that the figure lacks.
        EXPECT_TRUE(log.Entries().empty()) << log.Lines().front();
    }
    // Guards against a wrong or empty folder, where the loop would run zero times and the test
    // would pass without checking anything.
    EXPECT_GE(files, 7);
}

TEST_F(ShippedAnimators, SceneDataPutsAnAnimatorOnAnObjectWithItsControllerPath) {
    // The children carry the part names that the other caveman tests look up, with no components
    // of their own: posing needs only their transforms.
    const auto description = Engine::Json::parse(R"({
        "name": "Caveman",
        "components": [ { "type": "Animator", "Controller": "animators/Caveman.json" } ],
        "children": [ { "name": "Body" }, { "name": "Head" }, { "name": "ArmL" }, { "name": "ArmR" },
                      { "name": "LegL" }, { "name": "LegR" } ] })");
    Engine::LoadContext context("scenes/AnimTest.json");
    Engine::Detail::RuntimeHooks::BeginBatch(rt);
    GameObject* root = Engine::BuildObject(description, scene, nullptr, context);
    Engine::Detail::RuntimeHooks::EndBatch(rt, {root});
    // Stops here if the description was not read cleanly, before the root's animator is
    // dereferenced.
    ASSERT_EQ(context.ErrorCount(), 0);
    Animator& animator = *root->GetComponent<Animator>();
    ASSERT_TRUE(animator.RuntimeAnimatorController());
    EXPECT_EQ(animator.RuntimeAnimatorController()->AssetPath(), "animators/Caveman.json");
    // A matching path alone would not prove that the controller works, so a parameter must also
    // drive it into another state within 20 frames.
    animator.SetBool("isRunning", true);
    rt.RunFrames(20);
    EXPECT_EQ(animator.CurrentStateName(), "Run");
}

// ---------------------------------------------------------------------------
// Cavemen

TEST_F(ShippedAnimators, TheCavemansChopLandsAtThreeTenthsOfASecond) {
    GameObject& caveman = AnimTest::Humanoid("Caveman");
    Animator& animator = Animate(caveman, "animators/Caveman.json");
    // Half a second to settle first, so that the chop starts from a steady pose and the measured
    // speeds belong to it alone.
    rt.RunFrames(30);
    animator.SetTrigger("chop");
    // The swing is fast until the club meets the tree, then the arm all but stops.
    std::vector<float> speed;  // degrees per frame of the right arm
    // Taken before the first frame, so speed[0] is the movement made during the trigger's own
    // frame.
    auto before = PartOf(caveman, "ArmR").LocalRotation();
    for (int frame = 1; frame <= 36; ++frame) {
        rt.Frame();
        const auto now = PartOf(caveman, "ArmR").LocalRotation();
        speed.push_back(Engine::Math::Angle(before, now));
        before = now;
        if (frame == 1) {
            EXPECT_EQ(animator.NextStateName(), "Chop");  // cross-fading into it
        }
    }
    // The end of the blow is the last frame faster than half the peak: with a peak of 20 degrees,
    // the last one above 10. A relative limit survives retuning of the swing, but a recovery
    // faster than half the peak would be taken for the blow.
    const float peak = *std::max_element(speed.begin(), speed.end());
    int lastFast = 0;
    for (int i = 0; i < static_cast<int>(speed.size()); ++i)
        if (speed[i] > peak / 2) lastFast = i;
    // Frame i + 1 after the trigger's frame ends (i + 1) / 60 s into the chop; the blow ends within it.
    EXPECT_NEAR(lastFast * kFrame, 0.3f, 1.5f * kFrame);
    // 15 degrees in one frame is 900 degrees a second.
    EXPECT_GT(peak, 15.0f) << "a real blow, not a nudge";

    animator.SetBool("isRunning", false);
    // The chop has to end by itself: with the 36 frames above, the caveman must be idle again 66
    // frames, or 1.1 s, after the trigger.
    rt.RunFrames(30);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
}

TEST_F(ShippedAnimators, TheCavemansSpearLeavesTheHandAtAQuarterOfASecond) {
    GameObject& caveman = AnimTest::Humanoid("Caveman");
    Animator& animator = Animate(caveman, "animators/Caveman.json");
    rt.RunFrames(30);
    animator.SetTrigger("throw");
    // Given in the figure's frame, as Hand() is, so the two can be compared directly. Positive z
    // is forward.
    const Vector3 shoulder = Engine::Figure::HumanShoulderR;
    rt.RunFrames(10);  // 0.15 s into the throw: drawn back
    EXPECT_EQ(animator.CurrentStateName(), "Throw");
    EXPECT_LT(Hand(caveman).z, shoulder.z - 0.2f);
    EXPECT_GT(Hand(caveman).y, shoulder.y) << "raised over the shoulder";
    // The trigger's frame counts as time zero, so 10 + 6 = 16 frames reach 15/60 = 0.25 s.
    rt.RunFrames(6);  // 0.25 s: in front and above, the moment of release
    const Vector3 release = Hand(caveman);
    EXPECT_GT(release.z, shoulder.z + 0.4f);
    EXPECT_GT(release.y, shoulder.y);
    rt.Frame();
    // One frame after release the hand may slip back by up to 0.01 but must already be lower, so
    // the release pose is the top of the arc and not a point on the way up.
    EXPECT_GT(Hand(caveman).z - release.z, -0.01f);
    EXPECT_LT(Hand(caveman).y, release.y) << "coming down into the follow-through";
}

TEST_F(ShippedAnimators, TheRunCycleSwingsArmsAgainstLegs) {
    GameObject& caveman = AnimTest::Humanoid("Caveman");
    Animator& animator = Animate(caveman, "animators/Caveman.json");
    animator.SetBool("isRunning", true);
    rt.RunFrames(20);
    ASSERT_EQ(animator.CurrentStateName(), "Run");
    auto pitch = [&](const char* part) {  // forward swing is negative
        const Vector3 e = Engine::Math::EulerAngles(PartOf(caveman, part).LocalRotation());
        // Folds the angle to the range around zero, so 330 reads as -30. Without this a swing
        // through zero would jump by 360 and spoil both the correlation and the widest angle.
        return Engine::Math::DeltaAngle(0, e.x);
    };
    std::vector<float> legL, legR, armL;
    for (int frame = 0; frame < 36; ++frame) {  // one cycle
        rt.Frame();
        legL.push_back(pitch("LegL"));
        legR.push_back(pitch("LegR"));
        armL.push_back(pitch("ArmL"));
    }
    // Pearson correlation: 1 when two series move together, -1 when they mirror each other,
    // whatever their size. Both must have the same length. A limb that never moves gives 0/0, and
    // the NaN fails the comparisons below.
    auto correlation = [](const std::vector<float>& a, const std::vector<float>& b) {
        float ma = 0, mb = 0;
        for (std::size_t i = 0; i < a.size(); ++i) ma += a[i] / a.size(), mb += b[i] / b.size();
        float ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ab += (a[i] - ma) * (b[i] - mb);
            aa += (a[i] - ma) * (a[i] - ma);
            bb += (b[i] - mb) * (b[i] - mb);
        }
        return ab / std::sqrt(aa * bb);
    };
    EXPECT_LT(correlation(legL, legR), -0.95f) << "one leg forward while the other is back";
    EXPECT_LT(correlation(legL, armL), -0.9f) << "each arm swings against its leg";
    // The larger swing in either direction: with a maximum of 20 and a minimum of -30 it is 30.
    const float widest =
        std::max(*std::max_element(legL.begin(), legL.end()), -*std::min_element(legL.begin(), legL.end()));
    EXPECT_GT(widest, 25.0f);
}

TEST_F(ShippedAnimators, ADeadCavemanFallsAndStaysDown) {
    GameObject& caveman = AnimTest::Humanoid("Caveman");
    Animator& animator = Animate(caveman, "animators/Caveman.json");
    rt.RunFrames(10);
    animator.SetBool("dead", true);
    rt.RunFrames(90);
    EXPECT_EQ(animator.CurrentStateName(), "Death");
    // Position() is the height in the world, so the fall counts whether the parts move or the root
    // tips over.
    EXPECT_LT(PartOf(caveman, "Body").Position().y, 0.3f);
    EXPECT_LT(PartOf(caveman, "Head").Position().y, 0.4f);
    // Orders that reach a dead member change nothing.
    animator.SetTrigger("chop");
    animator.SetTrigger("throw");
    animator.SetBool("isRunning", true);
    // A full second for a stray transition to show. The head is measured again because a pose
    // could change without the state's name doing so.
    rt.RunFrames(60);
    EXPECT_EQ(animator.CurrentStateName(), "Death");
    EXPECT_LT(PartOf(caveman, "Head").Position().y, 0.4f);
}

// ---------------------------------------------------------------------------
// Animals, trees, buildings, pickups, soldiers

TEST_F(ShippedAnimators, AnAnimalFlinchesAndFallsOnItsSideWhenKilled) {
    GameObject& animal = AnimTest::FourLegged("Boar");
    Animator& animator = Animate(animal, "animators/Animal.json");
    animator.SetFloat("Offset", 0.3f);
    rt.RunFrames(10);
    // Both are set before the next frame, so the animator meets them together and must end in
    // Death whichever it takes first.
    animator.SetTrigger("hit");  // the killing spear: "hit", then "dead", in one call
    animator.SetBool("dead", true);
    rt.RunFrames(90);
    EXPECT_EQ(animator.CurrentStateName(), "Death");
    EXPECT_LT(PartOf(animal, "Body").Position().y, 0.35f);
    rt.RunFrames(60);
    EXPECT_EQ(animator.CurrentStateName(), "Death") << "the unused hit does not get a dead animal up";
}

TEST_F(ShippedAnimators, ATreeShakesWhenChoppedAndItsCrownShrinksWithItsWood) {
    GameObject& tree = AnimTest::Tree("Tree");
    Animator& animator = Animate(tree, "animators/Tree.json");
    rt.Frame();
    EXPECT_NEAR(PartOf(tree, "Crown").LocalScale().x, 1.0f, 1e-4f);
    animator.SetTrigger("chop");
    animator.SetFloat("hp", 0.5f);
    rt.RunFrames(4);
    EXPECT_EQ(animator.CurrentStateName(), "Shake");
    EXPECT_GT(Engine::Math::Angle(PartOf(tree, "Trunk").LocalRotation(), Engine::Math::Identity()), 3.0f);
    // The crown keeps 0.35 of its size with no wood and has all of it at hp 1. Here it is 0.35 +
    // 0.325 = 0.675.
    const float half = 0.35f + 0.65f * 0.5f;
    // Checked during the shake and again in Idle, because the size has to follow hp in both
    // states.
    EXPECT_NEAR(PartOf(tree, "Crown").LocalScale().y, half, 1e-3f);
    rt.RunFrames(60);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_NEAR(PartOf(tree, "Crown").LocalScale().y, half, 1e-3f);
    EXPECT_LT(Engine::Math::Angle(PartOf(tree, "Trunk").LocalRotation(), Engine::Math::Identity()), 0.01f);
}

TEST_F(ShippedAnimators, ABuildingShowsTheChildOfItsLevelOnly) {
    GameObject& house = AnimTest::Building("House");
    Animator& animator = Animate(house, "animators/Building.json");
    // Lists the digits of the active level children: "" for none, "2" for one, "23" if two were
    // shown at once. One comparison thus proves both that the right level is on and that the
    // others are off.
    auto shown = [&] {
        std::string levels;
        for (int level = 0; level < Engine::Figure::BuildingLevels; ++level)
            if (PartOf(house, ("Level" + std::to_string(level)).c_str()).GetGameObject().ActiveSelf())
                levels += std::to_string(level);
        return levels;
    };
    // A locked building: its animator off and its children hidden, as the building does it.
    animator.SetEnabled(false);
    for (int i = 0; i < house.GetTransform().ChildCount(); ++i)
        house.GetTransform().GetChild(i).GetGameObject().SetActive(false);
    // A disabled animator must leave the hidden children alone, even though frames go by.
    rt.RunFrames(5);
    EXPECT_EQ(shown(), "");
    // Unlocked at level 2: the zone is the building's business, the level child the animator's.
    PartOf(house, "Zone").GetGameObject().SetActive(true);
    animator.SetEnabled(true);
    animator.SetInteger("level", 2);
    // A single frame has to be enough: the level is set before the animator first runs again, so
    // no other level may linger.
    rt.Frame();
    EXPECT_EQ(animator.CurrentStateName(), "Level2");
    EXPECT_EQ(shown(), "2");
    animator.SetInteger("level", 3);
    rt.RunFrames(40);
    EXPECT_EQ(shown(), "3");
    EXPECT_NEAR(PartOf(house, "Level3").LocalScale().x, 1.0f, 1e-3f) << "risen into place";
    EXPECT_TRUE(PartOf(house, "Zone").GetGameObject().ActiveSelf());
}

TEST_F(ShippedAnimators, AGatheredPickupVanishesWithinItsGatheringTime) {
    GameObject& wood = AnimTest::WithModel("Wood");
    Animator& animator = Animate(wood, "animators/Pickup.json");
    rt.RunFrames(10);
    animator.SetBool("isGathered", true);
    // 0.2 s is 12 frames, plus the one in which the flag is first seen.
    rt.RunFrames(13);  // the pool moves it away 0.2 s after
    EXPECT_NEAR(PartOf(wood, "Model").LocalScale().x, 0.0f, 1e-3f);
    animator.SetBool("isGathered", false);
    // The return has only one frame, so a reused pickup does not start out shrunken.
    rt.Frame();
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_NEAR(PartOf(wood, "Model").LocalScale().x, 1.0f, 1e-3f) << "ready for its next launch";
}

TEST_F(ShippedAnimators, EachSoldierTriggerEntersItsState) {
    GameObject& soldier = AnimTest::Humanoid("Soldier");
    Animator& animator = Animate(soldier, "animators/Soldier.json");
    // The cases run in order on one soldier, so each state must be reachable from the one before,
    // including out of a death. StartRun comes first so that Idle is really entered and not just
    // kept.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"StartRun", "Run"},
        {"Idle", "Idle"},
        {"FireSitting", "FireSitting"},
        {"FireProne", "FireProne"},
        {"FireStanding", "FireStanding"},
        {"Death", "Death"},
        {"Death1", "Death1"},
        {"Death2", "Death2"},
        {"Death3", "Death3"},
    };
    // Opened after the controller is loaded, so it covers only the triggers and the playing.
    Engine::LogCapture log;
    for (const auto& [trigger, state] : cases) {
        SCOPED_TRACE(trigger);
        // As the soldier does: every trigger reset, then one set.
        for (const char* name : {"Idle", "StartRun", "StopRun", "FireSitting", "FireProne", "FireStanding", "Death",
                                 "Death1", "Death2", "Death3"})
            animator.ResetTrigger(name);
        animator.SetTrigger(trigger);
        rt.RunFrames(30);
        EXPECT_EQ(animator.CurrentStateName(), state);
    }
    EXPECT_TRUE(log.Entries().empty());
    // With the 30 frames of its own case, Death3 has had 90 frames, or 1.5 s, to bring the body
    // down.
    rt.RunFrames(60);
    EXPECT_LT(PartOf(soldier, "Body").Position().y, 0.35f) << "the last death lies down";
}

}  // namespace
