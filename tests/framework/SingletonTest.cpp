// The singleton bases: one plain object per type for the process, and one
// component per type that is found, or made, and survives scene loads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/MonoSingleton.h"
#include "framework/Singleton.h"

namespace SingletonTests {

using Engine::GameObject;
using Engine::LogLevel;
using Velkor::Common::MonoSingleton;
using Velkor::Common::Singleton;

// Covers two ways of having a single object per type. The plain one is requested from several
// threads at once and checked by address and by a count of constructions. The component one runs
// in a fresh runtime for each test: Instance looks for a component in the scenes or makes a
// persistent object, while Initialize lets a component claim the place and answers whether it got
// it. Scene root counts show whether an object was made, moved or left alone.
class Saver : public Singleton<Saver> {
public:
    Saver() { ++Made; }
    // Atomic because the constructor may run on any of the threads; if two of them did construct,
    // a plain int could miss one.
    static inline std::atomic<int> Made{0};
};
class OtherSaver : public Singleton<OtherSaver> {};

TEST(Singleton, InstanceIsOneObjectForEveryCallerAndThread) {
    // Sized in advance with one slot per thread, so the threads write to separate elements and
    // need no lock. The slots are read only after the joins.
    std::vector<Saver*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &Saver::Instance(); });
    for (std::thread& thread : threads) thread.join();

    for (Saver* saver : seen) EXPECT_EQ(saver, &Saver::Instance());
    EXPECT_EQ(Saver::Made.load(), 1);
    // The two types are unrelated, so their addresses can be compared only as void pointers.
    EXPECT_NE(static_cast<void*>(&OtherSaver::Instance()), static_cast<void*>(&Saver::Instance()));
}

// Each test uses its own component types: the flags and the held instance are per type.
template <int N>
class Sdk : public MonoSingleton<Sdk<N>> {
public:
    // The base depends on N, so the call needs this-> for the compiler to look the name up there.
    void Awake() override { Answered = this->Initialize(); }
    bool Answered = false;  // what Initialize said: whether this one is the instance
};
// Never calls Initialize itself, so Instance has to find it.
template <int N>
class Found : public MonoSingleton<Found<N>> {};

class MonoSingletonTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("CampScene");
};

TEST_F(MonoSingletonTest, InstanceMakesOnePersistentObjectNamedAfterTheType) {
    using Made = Sdk<1>;
    Made* made = Made::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGameObject().Name(), "Sdk<1>");
    EXPECT_EQ(made->GetGameObject().GetScene(), &runtime.PersistentScene());
    EXPECT_EQ(scene.RootCount(), 0);

    runtime.CreateScene("HuntingScene");
    EXPECT_EQ(Made::Instance(), made);
    // Still one object after the scene change: the second call returned the held one and did not
    // make another.
    EXPECT_EQ(runtime.PersistentScene().RootCount(), 1);
}

TEST_F(MonoSingletonTest, InstanceHoldsTheComponentAlreadyInTheScenes) {
    using Placed = Found<1>;
    Placed& placed = GameObject::Create("SdkStarter").AddComponent<Placed>();
    EXPECT_EQ(Placed::Instance(), &placed);
    EXPECT_EQ(Placed::Instance(), &placed);
    EXPECT_EQ(scene.RootCount(), 1);
    // Finding a component does not move it. It stays in CampScene, unlike one that calls
    // Initialize, whose object goes to the persistent scene.
    EXPECT_EQ(runtime.PersistentScene().RootCount(), 0);
}

TEST_F(MonoSingletonTest, DuplicateComponentsAreReportedAndTheFirstFoundIsUsed) {
    using Twice = Found<2>;
    Twice& first = GameObject::Create("a").AddComponent<Twice>();
    GameObject::Create("b").AddComponent<Twice>();

    Engine::LogCapture capture;
    EXPECT_EQ(Twice::Instance(), &first);
    EXPECT_EQ(capture.Lines(LogLevel::Error),
              (std::vector<std::string>{"[Singleton] Something went really wrong  - there should never be more than 1 "
                                        "singleton! Reopening the scene might fix it."}));
    EXPECT_EQ(scene.RootCount(), 2);  // nothing is destroyed
}

TEST_F(MonoSingletonTest, ASecondComponentThatInitializesLeavesTheFirstAsTheInstance) {
    using Starter = Sdk<2>;
    Starter& first = GameObject::Create("first").AddComponent<Starter>();
    Starter& second = GameObject::Create("second").AddComponent<Starter>();

    EXPECT_EQ(first.GetGameObject().GetScene(), &runtime.PersistentScene());
    // Only the winner is moved to the persistent scene. The loser stays where it was made and will
    // end with that scene.
    EXPECT_EQ(second.GetGameObject().GetScene(), &scene);
    EXPECT_TRUE(first.Answered);
    EXPECT_FALSE(second.Answered) << "told it is not the instance, so it can give way";
    EXPECT_TRUE(first.Initialize()) << "asked again, the instance is still itself";
    Engine::LogCapture capture;
    EXPECT_EQ(Starter::Instance(), &first);
    // There are two components here as well, but no duplicate error: first was already held from
    // its Awake, so Instance had no need to search the scenes.
    EXPECT_TRUE(capture.Entries().empty());
}

// Asks for the instance from its own Awake, which runs inside Instance() when it is made there.
class Eager : public MonoSingleton<Eager> {
public:
    // Runs before the outer Instance call has finished. The inner call must find the component
    // being woken; otherwise it would make another, whose Awake would ask again.
    void Awake() override { SeenInAwake = Instance(); }
    Eager* SeenInAwake = nullptr;
};

TEST_F(MonoSingletonTest, AComponentThatAsksForTheInstanceWhileWakingGetsItself) {
    Eager* made = Eager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->SeenInAwake, made);
    EXPECT_EQ(runtime.PersistentScene().RootCount(), 1);
}

TEST_F(MonoSingletonTest, OnceDisabledTheInstanceAnswersEmptyForGood) {
    using Disabled = Sdk<3>;
    Disabled* held = Disabled::Instance();
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(Disabled::isQuittingOrChangingScene());
    held->SetEnabled(false);
    // Enabling again does not undo it. Disabling has set applicationIsQuitting for this type, and
    // Instance answers null from then on.
    held->SetEnabled(true);

    Engine::LogCapture capture;
    EXPECT_EQ(Disabled::Instance(), nullptr);
    EXPECT_TRUE(Disabled::applicationIsQuitting);
    EXPECT_TRUE(Disabled::isQuittingOrChangingScene());
    EXPECT_EQ(capture.Lines(LogLevel::Warning),
              (std::vector<std::string>{"[Singleton] Instance 'SingletonTests.Sdk<3>' already destroyed on application "
                                        "quit. Won't create again - returning null."}));
}

TEST_F(MonoSingletonTest, QuittingTheAppEndsTheInstanceToo) {
    using Quitting = Sdk<4>;
    ASSERT_NE(Quitting::Instance(), nullptr);
    runtime.Quit();
    EXPECT_TRUE(Quitting::applicationIsQuitting);
    EXPECT_EQ(Quitting::Instance(), nullptr);
}

TEST_F(MonoSingletonTest, ChangingSceneIsOnlyReportedAndDoesNotStopTheInstance) {
    using Changing = Sdk<5>;
    Changing::changingScene = true;
    EXPECT_TRUE(Changing::isQuittingOrChangingScene());
    EXPECT_NE(Changing::Instance(), nullptr);
    EXPECT_FALSE(Changing::applicationIsQuitting);
    // The flag is static and would outlive the test, so it is put back by hand.
    Changing::changingScene = false;
    // The flags belong to one type, so setting them on Sdk<5> says nothing about Sdk<6>.
    EXPECT_FALSE(Sdk<6>::isQuittingOrChangingScene());
}

}  // namespace SingletonTests
