// The object pools: Pool (first in, first out, by template), CommonPool (by entity
// type, under "[POOL]", built by the scene bootstrap), PoolableObject (returns itself
// after a real-time delay), PoolHelper<T> (children of a scene object, last in, first
// out) and EntityLifeTime (hides its object after a real-time delay).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Reflect.h"
#include "engine/data/TypeRegistry.h"
#include "app/GameTypes.h"
#include "framework/SceneStarter.h"
#include "framework/ToolBox.h"
#include "framework/pool/CommonPool.h"
#include "framework/pool/EntityLifeTime.h"
#include "framework/pool/Pool.h"
#include "framework/pool/PoolHelper.h"
#include "framework/pool/PoolableObject.h"

namespace PoolTests {

using Engine::GameObject;
using Engine::LogLevel;
using Template::Pool::CommonPool;
using Template::Pool::EntityType;
using Template::Pool::PoolableObject;
using Template::Pool::PoolPrefab;
using Velkor::Behaviour::EntityLifeTime;
using Velkor::Common::ToolBox;
using Velkor::Helpers::Pool;
using Velkor::Helpers::PoolHelper;
using Objects = std::vector<GameObject*>;

// One frame of the headless runtime lasts 1/60 s of real time.
constexpr int kOneSecond = 60;
// Frames that stay safely short of, and safely past, a 2 s delay.
constexpr int kJustBeforeTwoSeconds = 2 * kOneSecond - 6;
// The two limits are 114 frames (1.9 s) and 126 frames (2.1 s), so no test depends on the exact
// frame in which a 2 s delay ends.
constexpr int kJustAfterTwoSeconds = 2 * kOneSecond + 6;

// A component on pooled objects; counts its activations.
class PooledProbe : public Engine::Component {
public:
    // Set on a template and read on its copies, to show that a copy carries over component data.
    int Power = 0;
    int Enables = 0;
    void OnEnable() override { ++Enables; }
    // Makes Power known to the type registry by name, which SetUp relies on when it registers the
    // component.
    template <class B>
    static void Describe(B& type) {
        type.Field("Power", &PooledProbe::Power);
    }
};

// A component no template carries.
class Missing : public Engine::Component {};

// Gives the pool tests a live scene, a separate store for templates and an empty ToolBox. The
// ToolBox is shared by the whole process, so it is cleared before and after each test to keep the
// tools of one test out of the next.
class PoolFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Velkor::Common::RegisterGameTypes();
        Engine::TypeRegistry::Instance().RegisterComponent<PooledProbe>();
        ToolBox::Clear();
    }
    // Runs before the members are destroyed, so the tools are let go while the runtime and both
    // scenes still exist.
    void TearDown() override { ToolBox::Clear(); }

    // A template in the template store (not live), as loaded from "templates/<name>.json".
    GameObject& MakeTemplate(const std::string& name, int power = 7) {
        // The template goes into the store scene, so RootsNamed, which walks the live scene, never
        // counts it among the copies.
        GameObject& object = GameObject::Create(name, &templates);
        object.AddComponent<PooledProbe>().Power = power;
        return object;
    }
    // The live root objects of the test scene named `name`.
    Objects RootsNamed(const std::string& name) const {
        Objects found;
        // Looks at root objects only and compares the full name, so a copy placed under a parent
        // is not found. Copies are asked for as "Spear(Clone)".
        for (int i = 0; i < scene.RootCount(); ++i)
            if (scene.GetRoot(i).Name() == name) found.push_back(&scene.GetRoot(i));
        return found;
    }

    // The order of these three members matters: the scene is created by the runtime, and the
    // template store is destroyed before the runtime is.
    Engine::Runtime rt;
    Engine::Scene& scene = rt.CreateScene("Test");
    Engine::Scene templates{"Templates", "", false};
};

// ---- Pool -------------------------------------------------------------------------------

using PoolTest = PoolFixture;

TEST_F(PoolTest, InstantiateMakesInactiveIdleCopiesUnderTheParentOrAtTheRoot) {
    GameObject& spear = MakeTemplate("Spear");
    GameObject& holder = GameObject::Create("Holder");
    Pool pool;
    pool.Instantiate(spear, 3, &holder.GetTransform());

    const Objects idle = pool.IdleCopies(spear);
    ASSERT_EQ(idle.size(), 3u);
    EXPECT_EQ(holder.GetTransform().ChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Child i is idle entry i, so the list keeps the order of creation. The hand-out order
        // checked in the next test builds on this.
        EXPECT_EQ(&holder.GetTransform().GetChild(i).GetGameObject(), idle[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(idle[static_cast<std::size_t>(i)]->ActiveSelf());
        EXPECT_TRUE(idle[static_cast<std::size_t>(i)]->Name().starts_with("Spear"));
        EXPECT_EQ(idle[static_cast<std::size_t>(i)]->GetComponent<PooledProbe>()->Power, 7);
    }

    GameObject& arrow = MakeTemplate("Arrow");
    // Without a parent argument the copies become roots of the live scene.
    pool.Instantiate(arrow, 2);
    for (GameObject* copy : pool.IdleCopies(arrow)) {
        EXPECT_EQ(copy->GetTransform().Parent(), nullptr);
        EXPECT_FALSE(copy->ActiveSelf());
    }
    EXPECT_EQ(RootsNamed("Arrow(Clone)").size(), 2u);
}

TEST_F(PoolTest, CreateHandsOutTheCopiesInTheOrderTheyWereMadeThenAFreshOneListedOnlyAfterItsReturn) {
    GameObject& spear = MakeTemplate("Spear");
    GameObject& holder = GameObject::Create("Holder");
    Pool pool;
    pool.Instantiate(spear, 3, &holder.GetTransform());
    // Taken before the first Create, because Create removes what it hands out from the idle list.
    const Objects made = pool.IdleCopies(spear);

    for (std::size_t i = 0; i < 3; ++i) {
        GameObject& copy = pool.Create(spear);
        EXPECT_EQ(&copy, made[i]) << "copy " << i;
        EXPECT_TRUE(copy.ActiveSelf());
        // Three copies leave 2, 1 and 0 idle. The index stops at 2, so the unsigned subtraction
        // cannot wrap.
        EXPECT_EQ(pool.IdleCount(spear), static_cast<int>(2 - i));
    }

    GameObject& fresh = pool.Create(spear);
    EXPECT_EQ(std::count(made.begin(), made.end(), &fresh), 0);
    EXPECT_TRUE(fresh.ActiveSelf());
    EXPECT_EQ(fresh.GetTransform().Parent(), nullptr);  // made at once, with no parent
    EXPECT_EQ(fresh.GetComponent<PooledProbe>()->Power, 7);
    EXPECT_EQ(pool.IdleCount(spear), 0);

    // The fresh copy was never in the list, yet Return accepts it under its template and it
    // becomes the next one handed out.
    pool.Return(spear, fresh);
    EXPECT_FALSE(fresh.ActiveSelf());
    EXPECT_EQ(pool.IdleCopies(spear), Objects{&fresh});
    EXPECT_EQ(&pool.Create(spear), &fresh);
}

TEST_F(PoolTest, ReturnedCopiesAreHandedOutAgainInTheOrderTheyWereReturned) {
    GameObject& spear = MakeTemplate("Spear");
    Pool pool;
    pool.Instantiate(spear, 3);
    GameObject& a = pool.Create(spear);
    GameObject& b = pool.Create(spear);
    GameObject& c = pool.Create(spear);

    // Returned in the order c, a, b, which differs from the order of taking. This tells a
    // first-in, first-out list from one that remembers the original order.
    pool.Return(spear, c);
    pool.Return(spear, a);
    pool.Return(spear, b);
    EXPECT_EQ(pool.IdleCopies(spear), (Objects{&c, &a, &b}));
    EXPECT_EQ(&pool.Create(spear), &c);
    EXPECT_EQ(&pool.Create(spear), &a);
    pool.Return(spear, c);  // behind b
    EXPECT_EQ(&pool.Create(spear), &b);
    EXPECT_EQ(&pool.Create(spear), &c);
}

TEST_F(PoolTest, ALongRunOfTakingAndReturningKeepsTheOldestFirstOrder) {
    // Enough rounds for the list to drop its handed-out front many times.
    GameObject& spear = MakeTemplate("Spear");
    Pool pool;
    pool.Instantiate(spear, 40);
    const Objects made = pool.IdleCopies(spear);
    // 400 rounds over 40 copies go through the list ten times. Round 83, for example, must give
    // copy 83 % 40 = 3.
    for (int round = 0; round < 400; ++round) {
        GameObject& copy = pool.Create(spear);
        ASSERT_EQ(&copy, made[static_cast<std::size_t>(round % 40)]) << "round " << round;
        pool.Return(spear, copy);
        // The count must come back to 40 each round, so entries already handed out may not be
        // counted even while the list still stores them.
        ASSERT_EQ(pool.IdleCount(spear), 40);
    }
    // Taking several before giving back keeps the order too.
    Objects taken;
    for (int i = 0; i < 25; ++i) taken.push_back(&pool.Create(spear));
    for (GameObject* copy : taken) pool.Return(spear, *copy);
    // After 400 rounds the list is back in its first order. Taking copies 0 to 24 and returning
    // them leaves 25 to 39 in front, followed by 0 to 24.
    Objects expected(made.begin() + 25, made.end());
    expected.insert(expected.end(), made.begin(), made.begin() + 25);
    EXPECT_EQ(pool.IdleCopies(spear), expected);
}

TEST_F(PoolTest, InstantiatingATemplateAgainLeavesTheNewCopiesTrackedAndTheOldOnesUntracked) {
    GameObject& spear = MakeTemplate("Spear");
    Pool pool;
    pool.Instantiate(spear, 2);
    const Objects first = pool.IdleCopies(spear);
    // The second call replaces the list of this template and does not add to it, so two copies are
    // idle afterwards, not four.
    pool.Instantiate(spear, 2);
    const Objects second = pool.IdleCopies(spear);

    ASSERT_EQ(second.size(), 2u);
    for (GameObject* old : first) {
        EXPECT_EQ(std::count(second.begin(), second.end(), old), 0);
        EXPECT_FALSE(old->ActiveSelf());
        EXPECT_FALSE(old->IsDestroyRequested());
    }
    // Two copies from each call. The first pair stays in the scene, inactive and not destroyed,
    // but the pool no longer hands it out.
    EXPECT_EQ(RootsNamed("Spear(Clone)").size(), 4u);
    EXPECT_EQ(&pool.Create(spear), second[0]);
}

TEST_F(PoolTest, ATemplateNeverInstantiatedFailsWithKeyNotFoundNamingIt) {
    GameObject& spear = MakeTemplate("Spear");
    GameObject& stray = GameObject::Create("Stray");
    struct Case {
        const char* Operation;
        // Takes the pool as an argument, so one case can run against a new Pool each time.
        std::function<void(Pool&)> Call;
    };
    const std::vector<Case> cases = {
        {"Create", [&](Pool& pool) { pool.Create(spear); }},
        {"Create<T>", [&](Pool& pool) { pool.Create<PooledProbe>(spear); }},
        {"Return", [&](Pool& pool) { pool.Return(spear, stray); }},
        {"IdleCount", [&](Pool& pool) { pool.IdleCount(spear); }},
    };
    for (const Case& c : cases) {
        // A template is unknown in two ways: it was never instantiated, or Clear has forgotten it.
        // Both must fail alike.
        for (bool cleared : {false, true}) {
            Pool pool;
            if (cleared) {
                pool.Instantiate(spear, 1);
                pool.Clear();
            }
            // The catch is written out because the message must also name the template, which
            // EXPECT_THROW cannot check.
            try {
                c.Call(pool);
                ADD_FAILURE() << c.Operation << " did not fail (cleared: " << cleared << ")";
            } catch (const std::out_of_range& failure) {
                EXPECT_NE(std::string(failure.what()).find("'Spear'"), std::string::npos)
                    << c.Operation << ": " << failure.what();
            }
        }
    }
    EXPECT_TRUE(stray.ActiveSelf());  // a failed Return leaves the object alone
}

TEST_F(PoolTest, ClearForgetsTheTemplatesButLeavesTheCopiesInTheScene) {
    GameObject& spear = MakeTemplate("Spear");
    Pool pool;
    pool.Instantiate(spear, 2);
    GameObject& inUse = pool.Create(spear);
    pool.Clear();
    EXPECT_FALSE(pool.Contains(spear));
    // One copy is idle and one is in use; both are still roots of the scene after Clear.
    EXPECT_EQ(RootsNamed("Spear(Clone)").size(), 2u);
    EXPECT_TRUE(inUse.ActiveSelf());
    // A copy taken before Clear cannot be given back afterwards, since its template has no list
    // any more.
    EXPECT_THROW(pool.Return(spear, inUse), std::out_of_range);
}

TEST_F(PoolTest, BadInstantiateArgumentsFailAndKeepTheListThatWasThere) {
    GameObject& spear = MakeTemplate("Spear");
    Pool pool;
    pool.Instantiate(spear, 2);
    const Objects before = pool.IdleCopies(spear);

    // The arguments must be checked before the old list is dropped and before a copy is made. The
    // two checks after these calls would otherwise see a changed list or extra roots.
    EXPECT_THROW(pool.Instantiate(spear, -1), std::invalid_argument);
    EXPECT_THROW(pool.Instantiate(nullptr, 1), std::invalid_argument);
    EXPECT_EQ(pool.IdleCopies(spear), before);
    EXPECT_EQ(RootsNamed("Spear(Clone)").size(), 2u);

    pool.Instantiate(spear, 0);  // an empty list: every Create makes a fresh copy
    EXPECT_EQ(pool.IdleCount(spear), 0);
    EXPECT_TRUE(pool.Create(spear).ActiveSelf());
}

TEST_F(PoolTest, CreateOfAComponentTypeAnswersThatComponentOrNull) {
    GameObject& spear = MakeTemplate("Spear", 12);
    Pool pool;
    pool.Instantiate(spear, 2);
    // The component form takes a copy just as the plain form does and then looks up the component
    // on it, so a null answer still uses up a copy.
    PooledProbe* probe = pool.Create<PooledProbe>(spear);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Power, 12);
    EXPECT_TRUE(probe->GetGameObject().ActiveSelf());

    EXPECT_EQ(pool.Create<Missing>(spear), nullptr);  // still taken: the copy is in use now
    EXPECT_EQ(pool.IdleCount(spear), 0);
}

TEST_F(PoolTest, ACopyReturnedTwiceIsListedOnceSoItIsNeverHandedToTwoUsers) {
    GameObject& spear = MakeTemplate("Spear");
    Pool pool;
    pool.Instantiate(spear, 2);
    GameObject& a = pool.Create(spear);
    Engine::LogCapture log;
    pool.Return(spear, a);
    pool.Return(spear, a);
    // One copy never left the list and `a` came back once, which makes 2. The second Return adds
    // no entry and writes a warning instead.
    EXPECT_EQ(pool.IdleCount(spear), 2);
    EXPECT_EQ(log.Count("is already idle"), 1);
    EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 1u);

    GameObject& first = pool.Create(spear);
    GameObject& second = pool.Create(spear);
    EXPECT_NE(&first, &second);
}

TEST_F(PoolTest, AnIdleCopyDestroyedBehindThePoolsBackIsSkipped) {
    GameObject& spear = MakeTemplate("Spear");
    Pool pool;
    pool.Instantiate(spear, 3);
    const Objects made = pool.IdleCopies(spear);
    // Destroy only marks the object; it is freed in the next frame. This entry is still in memory
    // when Create passes over it.
    Engine::Destroy(*made[0]);
    EXPECT_EQ(&pool.Create(spear), made[1]);  // destroy requested: skipped at once
    // This was the last idle entry. After the frame its memory is gone, so the pool has to find
    // that out through a handle and not by reading the object.
    Engine::Destroy(*made[2]);
    rt.Frame();  // now freed
    // Both destroyed entries are dropped, nothing is left to hand out and a new copy is made.
    GameObject& fresh = pool.Create(spear);
    EXPECT_EQ(pool.IdleCount(spear), 0);
    EXPECT_TRUE(fresh.ActiveSelf());
    EXPECT_FALSE(fresh.IsDestroyRequested());
}

TEST_F(PoolTest, ADestroyedTemplateStillHandsOutItsIdleCopiesThenFailsClearly) {
    GameObject& spear = GameObject::Create("Spear");  // a scene object used as the template
    spear.AddComponent<PooledProbe>();
    spear.SetActive(false);
    Pool pool;
    pool.Instantiate(spear, 1);
    // The handle turns false once the object is freed, but it still serves as the key under which
    // the pool finds the template's list.
    const Engine::Ref<GameObject> original(spear);
    Engine::Destroy(spear);
    rt.Frame();
    ASSERT_FALSE(original);

    EXPECT_TRUE(pool.Create(original).ActiveSelf());
    // The single idle copy is gone now, so Create would have to copy the template, which no longer
    // exists.
    try {
        pool.Create(original);
        ADD_FAILURE() << "a copy of a destroyed template was made";
    } catch (const std::logic_error& failure) {
        // The message names the template after the object was freed, so the name has to be kept
        // apart from the object.
        EXPECT_NE(std::string(failure.what()).find("'Spear' was destroyed"), std::string::npos) << failure.what();
    }
}

TEST_F(PoolTest, AFreshCopyTakesTheTemplatesOwnActivation) {
    GameObject& hidden = MakeTemplate("Hidden");
    hidden.SetActive(false);
    Pool pool;
    // With one listed copy, the first Create below takes it from the list and the second has to
    // make its own.
    pool.Instantiate(hidden, 1);
    EXPECT_TRUE(pool.Create(hidden).ActiveSelf());    // a listed copy is activated
    EXPECT_FALSE(pool.Create(hidden).ActiveSelf());   // a fresh one is as its template
}

// ---- CommonPool ----------------------------------------------------------------------

class CommonPoolTest : public PoolFixture {
protected:
    // Builds the scene's bootstrap with a Pool and a CommonPool of the given entries, as
    // a scene file lists them, on an inactive object so its lists are set before it wakes.
    void Bootstrap(std::vector<PoolPrefab> prefabs, bool withPool = true) {
        auto common = std::make_shared<CommonPool>();
        common->PoolPrefabs = std::move(prefabs);
        std::vector<std::shared_ptr<Engine::ScriptableObject>> tools;
        // Added before the CommonPool because tools are initialised in list order and CommonPool
        // needs a registered Pool. Leaving it out produces the "no Pool is registered" failure.
        if (withPool) tools.push_back(std::make_shared<Pool>());
        tools.push_back(common);
        GameObject& object = GameObject::Create("Bootstrap");
        object.SetActive(false);
        auto& starter = object.AddComponent<Velkor::Common::SceneStarter>();
        starter.Tools = tools;
        // Activation wakes the SceneStarter, which initialises and registers the tools. Callers
        // can ask the ToolBox for them as soon as this returns.
        object.SetActive(true);
        // Kept so that a test can compare the asset put in the list with the tool that was
        // registered.
        designerAsset = common;
    }
    PoolPrefab Entry(int count) { return PoolPrefab{EntityType::MONEY_FX, Engine::Ref<GameObject>(money), count}; }

    // CommonPool looks for an active scene object of exactly this name and uses it as the parent
    // of its copies.
    GameObject& holder = GameObject::Create("[POOL]");
    GameObject& money = MakeTemplate("MoneyFx");
    std::shared_ptr<CommonPool> designerAsset;
};

TEST_F(CommonPoolTest, TheBootstrapBuildsItFromThePoolListedBeforeIt) {
    Bootstrap({Entry(2)});
    CommonPool* common = ToolBox::Get<CommonPool>();
    Pool* pool = ToolBox::Get<Pool>();
    ASSERT_NE(common, nullptr);
    ASSERT_NE(pool, nullptr);
    // The registered tool is a separate object made from the listed asset, so what it builds at
    // run time stays out of the asset.
    EXPECT_NE(common, designerAsset.get());
    EXPECT_EQ(common->Parent(), &holder.GetTransform());
    EXPECT_EQ(common->PrefabOf(EntityType::MONEY_FX), &money);
    EXPECT_EQ(designerAsset->PrefabOf(EntityType::MONEY_FX), nullptr);  // the shared asset is untouched

    const Objects idle = pool->IdleCopies(money);
    ASSERT_EQ(idle.size(), 2u);
    for (GameObject* copy : idle) {
        EXPECT_EQ(copy->GetTransform().Parent(), &holder.GetTransform());
        EXPECT_FALSE(copy->ActiveSelf());
    }
}

TEST_F(CommonPoolTest, CreateInactiveGivesACopyUnderThePoolObjectAndReturnPutsItBackThereInactive) {
    Bootstrap({Entry(1)});
    CommonPool& common = *ToolBox::Get<CommonPool>();
    Pool& pool = *ToolBox::Get<Pool>();

    GameObject& copy = common.Create(EntityType::MONEY_FX, false);
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_EQ(copy.GetTransform().Parent(), &holder.GetTransform());
    // A copy taken inactive counts as in use, even though it looks just like an idle one.
    EXPECT_EQ(pool.IdleCount(money), 0);

    GameObject& elsewhere = GameObject::Create("Elsewhere");
    // Moved away and switched on, so that the checks after Return show both changes undone.
    copy.GetTransform().SetParent(&elsewhere.GetTransform());
    copy.SetActive(true);
    common.Return(EntityType::MONEY_FX, copy);
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_EQ(copy.GetTransform().Parent(), &holder.GetTransform());
    EXPECT_EQ(pool.IdleCopies(money), Objects{&copy});
}

TEST_F(CommonPoolTest, CreateActiveAlsoPlacesAFreshCopyUnderThePoolObject) {
    // A count of 0 leaves nothing idle, so Create makes a fresh copy. Pool alone would leave that
    // copy at the root; CommonPool has to move it under the holder.
    Bootstrap({Entry(0)});
    CommonPool& common = *ToolBox::Get<CommonPool>();
    GameObject& fresh = common.Create(EntityType::MONEY_FX, true);
    EXPECT_TRUE(fresh.ActiveSelf());
    EXPECT_TRUE(fresh.ActiveInHierarchy());
    EXPECT_EQ(fresh.GetTransform().Parent(), &holder.GetTransform());
    EXPECT_EQ(fresh.GetComponent<PooledProbe>()->Power, 7);
}

TEST_F(CommonPoolTest, AFailedInitialisationIsLoggedAndLeavesTheCommonPoolUnregistered) {
    struct Case {
        const char* Name;
        // Optional change to the holder, run after the holder and the ToolBox are reset and before
        // the bootstrap is built.
        std::function<void()> Arrange;
        std::vector<PoolPrefab> Prefabs;
        bool WithPool;
        const char* Message;
    };
    const PoolPrefab good{EntityType::MONEY_FX, Engine::Ref<GameObject>(money), 2};
    const std::vector<Case> cases = {
        {"no Pool before it", nullptr, {good}, false, "no Pool is registered"},
        {"no [POOL] object", [this] { holder.SetName("Holder"); }, {good}, true,
         "no active scene object named \"[POOL]\""},
        {"inactive [POOL] object", [this] { holder.SetActive(false); }, {good}, true,
         "no active scene object named \"[POOL]\""},
        {"a type listed twice", nullptr, {good, good}, true, "PoolPrefabs[1] (MONEY_FX): the type is already listed"},
        {"an entry without a template", nullptr, {PoolPrefab{EntityType::MONEY_FX, {}, 2}}, true,
         "PoolPrefabs[0] (MONEY_FX) has no template"},
        {"a negative count", nullptr, {PoolPrefab{EntityType::MONEY_FX, Engine::Ref<GameObject>(money), -3}}, true,
         "asks for -3 copies"},
    };
    for (const Case& c : cases) {
        // Earlier cases rename or deactivate this same holder, so its name and state are restored
        // before each case.
        holder.SetName("[POOL]");
        holder.SetActive(true);
        ToolBox::Clear();
        if (c.Arrange) c.Arrange();
        Engine::LogCapture log;
        Bootstrap(c.Prefabs, c.WithPool);
        EXPECT_FALSE(ToolBox::Has<CommonPool>()) << c.Name;
        const auto failures = log.Lines(LogLevel::Exception);
        // Stops on a wrong count, because the next check reads entry 0. Exactly one exception line
        // is expected for each failed start.
        ASSERT_EQ(failures.size(), 1u) << c.Name;
        EXPECT_NE(failures[0].find(c.Message), std::string::npos) << c.Name << ": " << failures[0];
        EXPECT_TRUE(RootsNamed("MoneyFx(Clone)").empty()) << c.Name;  // checked before copying
        EXPECT_EQ(holder.GetTransform().ChildCount(), 0) << c.Name;
    }
}

TEST_F(CommonPoolTest, ATypeWithoutAnEntryFailsWithKeyNotFoundNamingIt) {
    Bootstrap({Entry(1)});
    CommonPool& common = *ToolBox::Get<CommonPool>();
    // A value with no entry in PoolPrefabs. The error gives it as a number, "entity type 7".
    const auto unknown = static_cast<EntityType>(7);
    GameObject& stray = GameObject::Create("Stray");
    try {
        common.Create(unknown, true);
        ADD_FAILURE() << "Create of an unknown type did not fail";
    } catch (const std::out_of_range& failure) {
        EXPECT_NE(std::string(failure.what()).find("entity type 7"), std::string::npos) << failure.what();
    }
    // The type is looked up before the object is touched: the stray keeps its place at the root
    // and stays active.
    EXPECT_THROW(common.Return(unknown, stray), std::out_of_range);
    EXPECT_EQ(stray.GetTransform().Parent(), nullptr);
    EXPECT_TRUE(stray.ActiveSelf());
}

// ---- PoolableObject ------------------------------------------------------------------

class PoolableObjectTest : public CommonPoolTest {
protected:
    // A fresh bootstrap whose one entry is a template with the given return time.
    void Build(float returnTime, int count = 2) {
        // Build can run more than once in a test, so the tools of the previous bootstrap are
        // removed first.
        ToolBox::Clear();
        // Has the same name as the fixture's `money` but is another object. Idle lists belong to
        // the template object, so Idle() must be asked about this one.
        GameObject& fx = MakeTemplate("MoneyFx");
        fx.AddComponent<PoolableObject>().ReturnTime = returnTime;
        Bootstrap({PoolPrefab{EntityType::MONEY_FX, Engine::Ref<GameObject>(fx), count}});
        common = ToolBox::Get<CommonPool>();
        pool = ToolBox::Get<Pool>();
        prefab = &fx;
        ASSERT_NE(common, nullptr);
    }
    int Idle() const { return pool->IdleCount(*prefab); }

    // These three are set by Build and point to the latest bootstrap. The tools are borrowed from
    // the ToolBox, so they must not be used after it is cleared.
    CommonPool* common = nullptr;
    Pool* pool = nullptr;
    GameObject* prefab = nullptr;
};

TEST_F(PoolableObjectTest, WithAPositiveReturnTimeItReturnsItselfThatLongAfterActivation) {
    Build(2);
    GameObject& copy = common->Create(EntityType::MONEY_FX, true);
    GameObject& elsewhere = GameObject::Create("Elsewhere");
    // Moved away so that the later parent check proves the timed return goes through CommonPool,
    // which puts the copy back under the holder.
    copy.GetTransform().SetParent(&elsewhere.GetTransform());
    rt.RunFrames(kJustBeforeTwoSeconds);
    EXPECT_TRUE(copy.ActiveSelf());
    EXPECT_EQ(Idle(), 1);
    // Twelve more frames bring the total to 126, just past the 2 s.
    rt.RunFrames(kJustAfterTwoSeconds - kJustBeforeTwoSeconds);
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_EQ(copy.GetTransform().Parent(), &holder.GetTransform());
    EXPECT_EQ(Idle(), 2);
    // A returned copy joins the end of the list, behind the one that was idle all along.
    EXPECT_EQ(pool->IdleCopies(*prefab).back(), &copy);
    rt.RunFrames(5 * kOneSecond);
    EXPECT_EQ(Idle(), 2);  // returned once
}

TEST_F(PoolableObjectTest, WithAReturnTimeOfZeroOrLessItNeverReturns) {
    // One value on each side of the boundary: -1 is the default and 0 is the largest value that
    // still means no return.
    for (float returnTime : {-1.0f, 0.0f}) {
        Build(returnTime);
        GameObject& copy = common->Create(EntityType::MONEY_FX, true);
        rt.RunFrames(5 * kOneSecond);
        EXPECT_TRUE(copy.ActiveSelf()) << returnTime;
        EXPECT_EQ(Idle(), 1) << returnTime;
    }
}

TEST_F(PoolableObjectTest, DeactivatedBeforeItsTimeItDoesNotReturnAndReactivationStartsTheTimeAgain) {
    Build(2);
    GameObject& copy = common->Create(EntityType::MONEY_FX, true);
    rt.RunFrames(kOneSecond);
    copy.SetActive(false);
    // Together with the second before it, 4 s have passed since activation, so a wait that
    // survived the deactivation would have ended by now.
    rt.RunFrames(3 * kOneSecond);
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_EQ(Idle(), 1);  // not listed: still in use

    copy.SetActive(true);
    // Almost 2 s after the reactivation the copy is still out, so the second spent before the
    // deactivation is not carried over.
    rt.RunFrames(kJustBeforeTwoSeconds);
    EXPECT_TRUE(copy.ActiveSelf());
    rt.RunFrames(kJustAfterTwoSeconds - kJustBeforeTwoSeconds);
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_EQ(Idle(), 2);
}

TEST_F(PoolableObjectTest, ACopyTakenInactiveCountsItsTimeFromItsActivation) {
    Build(2);
    GameObject& copy = common->Create(EntityType::MONEY_FX, false);
    // Three seconds pass while the copy is inactive. If time counted from Create, it would be over
    // before the activation.
    rt.RunFrames(3 * kOneSecond);
    EXPECT_EQ(Idle(), 1);
    copy.SetActive(true);
    rt.RunFrames(kJustBeforeTwoSeconds);
    EXPECT_EQ(Idle(), 1);
    rt.RunFrames(kJustAfterTwoSeconds - kJustBeforeTwoSeconds);
    EXPECT_EQ(Idle(), 2);
}

TEST_F(PoolableObjectTest, ReturnToPoolLooksAtTheObjectsOwnFlagOnly) {
    // A time of -1 starts no wait and a count of 0 leaves the list empty, so a change in the idle
    // count can come only from the direct ReturnToPool calls.
    Build(-1, 0);
    GameObject& off = common->Create(EntityType::MONEY_FX, false);
    off.GetComponent<PoolableObject>()->ReturnToPool();
    EXPECT_EQ(Idle(), 0);  // own flag clear: nothing happens

    GameObject& underHidden = common->Create(EntityType::MONEY_FX, true);
    GameObject& hidden = GameObject::Create("Hidden");
    hidden.SetActive(false);
    // Under an inactive parent the copy is not active in the scene, but its own flag is still set.
    // That flag is what decides, so the copy is returned.
    underHidden.GetTransform().SetParent(&hidden.GetTransform());
    underHidden.GetComponent<PoolableObject>()->ReturnToPool();
    EXPECT_EQ(pool->IdleCopies(*prefab), Objects{&underHidden});
    EXPECT_EQ(underHidden.GetTransform().Parent(), &holder.GetTransform());
    EXPECT_FALSE(underHidden.ActiveSelf());
}

TEST_F(PoolableObjectTest, WithoutACommonPoolTheMissIsLoggedAndTheObjectStays) {
    Build(2);
    GameObject& copy = common->Create(EntityType::MONEY_FX, true);
    // Removes the CommonPool while the copy's wait is running. The lookup happens when the time is
    // up, and its miss is logged.
    ToolBox::Clear();
    Engine::LogCapture log;
    rt.RunFrames(kJustAfterTwoSeconds);
    EXPECT_TRUE(copy.ActiveSelf());
    EXPECT_TRUE(log.Contains("ToolBox : not found Template.Pool.CommonPool"));
}

// ---- PoolHelper<T> ---------------------------------------------------------------------

class PoolHelperTest : public PoolFixture {
protected:
    // A child of "Enemies" with a PooledProbe.
    PooledProbe& Child(const std::string& name) {
        // PoolHelper takes its types from the children of "Enemies", so children must be added
        // before the helper is built.
        GameObject& child = GameObject::Create(name, enemies.GetTransform());
        return child.AddComponent<PooledProbe>();
    }
    int Children() const { return enemies.GetTransform().ChildCount(); }

    GameObject& enemies = GameObject::Create("Enemies");
};

TEST_F(PoolHelperTest, TheConstructorDeactivatesTheChildrenAndFillsEachTypeWithInactiveCopies) {
    PooledProbe& boar = Child("Boar");
    PooledProbe& wolf = Child("Wolf");
    // Set before the helper is built, since the copies made by the constructor take the value the
    // original has then.
    boar.Power = 3;
    PoolHelper<PooledProbe> helper(enemies.GetTransform(), 3);

    EXPECT_EQ(helper.EntityTypes(), (std::vector<std::string>{"Boar", "Wolf"}));
    EXPECT_FALSE(boar.GetGameObject().ActiveSelf());
    EXPECT_FALSE(wolf.GetGameObject().ActiveSelf());
    EXPECT_EQ(helper.Count("Boar"), 3u);
    EXPECT_EQ(helper.Count("Wolf"), 3u);
    // The count of 3 includes the original, so the constructor adds two copies for each type: 2
    // originals + 2 * 2 copies = 6.
    ASSERT_EQ(Children(), 6);
    // Children 0 and 1 are the originals. The copies follow type by type: 2 and 3 are boars, 4 and
    // 5 are wolves.
    for (int i = 2; i < 6; ++i) {
        const GameObject& copy = enemies.GetTransform().GetChild(i).GetGameObject();
        EXPECT_FALSE(copy.ActiveSelf());
        EXPECT_TRUE(copy.Name().starts_with(i < 4 ? "Boar" : "Wolf")) << copy.Name();
    }
    EXPECT_EQ(helper.Instantiate("Boar", true).Power, 3);
}

TEST_F(PoolHelperTest, WithACountOfOneEachInstantiateOfAnUntouchedTypeMakesOneCopyAndNeverHandsOutTheOriginal) {
    PooledProbe& boar = Child("Boar");
    PoolHelper<PooledProbe> helper(enemies.GetTransform(), 1);
    // With a count of 1 the list holds just the original, so the constructor makes no copy.
    EXPECT_EQ(Children(), 1);

    PooledProbe& first = helper.Instantiate("Boar", true);
    EXPECT_NE(&first, &boar);
    EXPECT_TRUE(first.GetGameObject().ActiveSelf());
    EXPECT_EQ(&first.GetGameObject().GetTransform().Parent()->GetGameObject(), &enemies);
    EXPECT_EQ(Children(), 2);
    PooledProbe& second = helper.Instantiate("Boar", false);
    EXPECT_NE(&second, &boar);
    EXPECT_NE(&second, &first);
    EXPECT_FALSE(second.GetGameObject().ActiveSelf());
    EXPECT_EQ(Children(), 3);
    // The original stays listed but is kept back as the source of further copies, so the count
    // never drops below 1 here.
    EXPECT_EQ(helper.Count("Boar"), 1u);
    EXPECT_FALSE(boar.GetGameObject().ActiveSelf());

    helper.Return(first);
    // The original and the returned copy.
    EXPECT_EQ(helper.Count("Boar"), 2u);
    EXPECT_EQ(&helper.Instantiate("Boar", true), &first);  // an idle copy: nothing new is made
    EXPECT_EQ(Children(), 3);
}

TEST_F(PoolHelperTest, CopiesAreHandedOutLastInFirstOut) {
    Child("Boar");
    PoolHelper<PooledProbe> helper(enemies.GetTransform(), 4);
    // Children 1 to 3 are the copies, and the one made last, child 3, comes out first.
    PooledProbe& a = helper.Instantiate("Boar", true);
    PooledProbe& b = helper.Instantiate("Boar", true);
    EXPECT_EQ(&a.GetGameObject(), &enemies.GetTransform().GetChild(3).GetGameObject());  // the newest copy first
    helper.Return(a);
    // `b` goes on top of `a`, so it is handed out first and `a` after it.
    helper.Return(b);
    EXPECT_FALSE(a.GetGameObject().ActiveSelf());
    EXPECT_EQ(&helper.Instantiate("Boar", true), &b);
    EXPECT_EQ(&helper.Instantiate("Boar", true), &a);
}

TEST_F(PoolHelperTest, AReturnedObjectIsFiledUnderTheFirstTypeItsNameBeginsWith) {
    Child("A");
    Child("AB");
    PoolHelper<PooledProbe> helper(enemies.GetTransform(), 1);
    PooledProbe& ab = helper.Instantiate("AB", true);
    ASSERT_TRUE(ab.GetGameObject().Name().starts_with("AB"));
    // The copy's name begins with "AB" and so also with "A". "A" is the earlier child and is tried
    // first, so the copy is filed there.
    helper.Return(ab);
    // "A" now lists its original and the AB copy, while "AB" is down to its original.
    EXPECT_EQ(helper.Count("A"), 2u);
    EXPECT_EQ(helper.Count("AB"), 1u);
    EXPECT_EQ(&helper.Instantiate("A", true), &ab);
}

TEST_F(PoolHelperTest, AnObjectOfNoTypeIsLoggedAndDroppedInactive) {
    Child("Boar");
    PoolHelper<PooledProbe> helper(enemies.GetTransform(), 2);
    GameObject& fox = GameObject::Create("Fox");
    PooledProbe& stray = fox.AddComponent<PooledProbe>();
    Engine::LogCapture log;
    // "Fox" begins with no known type name. The object is still deactivated, but it joins no list
    // and cannot be handed out later.
    helper.Return(stray);
    EXPECT_EQ(log.Lines(LogLevel::Error), std::vector<std::string>{"Not found type for Fox (PooledProbe)"});
    EXPECT_FALSE(fox.ActiveSelf());
    EXPECT_EQ(helper.Count("Boar"), 2u);
}

TEST_F(PoolHelperTest, AnObjectReturnedTwiceIsListedOnce) {
    PooledProbe& boar = Child("Boar");
    PoolHelper<PooledProbe> helper(enemies.GetTransform(), 2);
    PooledProbe& copy = helper.Instantiate("Boar", true);
    Engine::LogCapture log;
    helper.Return(copy);
    helper.Return(copy);
    helper.Return(boar);  // the original is listed already
    EXPECT_EQ(helper.Count("Boar"), 2u);
    // One warning for the second return of the copy and one for the original.
    EXPECT_EQ(log.Count("is already idle"), 2);
    // The order in which the two calls run is not fixed, but one takes the listed copy and the
    // other makes a new one, so the addresses must differ.
    EXPECT_NE(&helper.Instantiate("Boar", true), &helper.Instantiate("Boar", true));
}

TEST_F(PoolHelperTest, TwoChildrenOfOneNameFailWithADuplicateKeyErrorBeforeAnythingChanges) {
    PooledProbe& first = Child("Boar");
    Child("Wolf");
    Child("Boar");
    try {
        PoolHelper<PooledProbe> helper(enemies.GetTransform(), 3);
        ADD_FAILURE() << "duplicate names were accepted";
    } catch (const std::invalid_argument& failure) {
        EXPECT_NE(std::string(failure.what()).find("named 'Boar'"), std::string::npos) << failure.what();
    }
    // The names are checked before a child is deactivated or copied, so the failure leaves the
    // three children as they were.
    EXPECT_TRUE(first.GetGameObject().ActiveSelf());
    EXPECT_EQ(Children(), 3);
}

TEST_F(PoolHelperTest, UnknownTypesAndAnEmptyPoolFailWithOutOfRange) {
    {
        // "Enemies" has no children at this point, so the helper knows no types and there is
        // nothing to draw from.
        PoolHelper<PooledProbe> empty(enemies.GetTransform(), 3);
        EXPECT_TRUE(empty.EntityTypes().empty());
        EXPECT_THROW(empty.InstantiateRandom(true), std::out_of_range);
    }
    Child("Boar");
    PoolHelper<PooledProbe> helper(enemies.GetTransform(), 2);
    try {
        helper.Instantiate("Wolf", true);
        ADD_FAILURE() << "an unknown type was handed out";
    } catch (const std::out_of_range& failure) {
        EXPECT_NE(std::string(failure.what()).find("'Wolf'"), std::string::npos) << failure.what();
    }
}

TEST_F(PoolHelperTest, AChildWithoutTheComponentIsLeftOutWithAnErrorLine) {
    Child("Boar");
    GameObject& rock = GameObject::Create("Rock", enemies.GetTransform());
    Engine::LogCapture log;
    PoolHelper<PooledProbe> helper(enemies.GetTransform(), 2);
    EXPECT_EQ(helper.EntityTypes(), std::vector<std::string>{"Boar"});
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.Contains("'Rock'"));
    // A child left out of the pool is not deactivated, unlike the children the helper takes over.
    EXPECT_TRUE(rock.ActiveSelf());
}

TEST_F(PoolHelperTest, InstantiateRandomDrawsTheTypeFromTheEngineStream) {
    Child("Boar");
    Child("Wolf");
    Child("Bear");
    PoolHelper<PooledProbe> helper(enemies.GetTransform(), 1);
    const std::vector<std::string> types = helper.EntityTypes();
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Engine::Random::InitState(seed);
        // Predicts the draw: the index comes from one Range call over the three types. The upper
        // bound 3 must be exclusive, since index 3 would be past the end.
        const std::string expected = types[static_cast<std::size_t>(Engine::Random::Range(0, 3))];
        // Rewinds the stream to the same seed. InstantiateRandom must make its type draw first, or
        // it would see another number than the prediction did.
        Engine::Random::InitState(seed);
        PooledProbe& drawn = helper.InstantiateRandom(false);
        EXPECT_TRUE(drawn.GetGameObject().Name().starts_with(expected)) << seed << ": " << drawn.GetGameObject().Name();
        EXPECT_FALSE(drawn.GetGameObject().ActiveSelf());
    }
}

TEST_F(PoolHelperTest, ACopyDestroyedWhileIdleIsSkipped) {
    Child("Boar");
    PoolHelper<PooledProbe> helper(enemies.GetTransform(), 3);
    // With a count of 3 the copies are children 1 and 2. Child 2 was made last and would be the
    // next one out.
    GameObject& newest = enemies.GetTransform().GetChild(2).GetGameObject();
    Engine::Destroy(newest);
    rt.Frame();
    PooledProbe& next = helper.Instantiate("Boar", true);
    // Child 1 keeps its index, because the destroyed copy came after it.
    EXPECT_EQ(&next.GetGameObject(), &enemies.GetTransform().GetChild(1).GetGameObject());
}

// ---- EntityLifeTime ----------------------------------------------------------------------

class EntityLifeTimeTest : public PoolFixture {
protected:
    // An inactive effect object with a lifetime; the test activates it.
    EntityLifeTime& Effect(float lifeTime) {
        // Switched off before the component is added, so that LifeTime is set before an activation
        // starts the wait.
        effect.SetActive(false);
        EntityLifeTime& life = effect.AddComponent<EntityLifeTime>();
        life.LifeTime = lifeTime;
        return life;
    }
    GameObject& effect = GameObject::Create("Effect");
};

TEST_F(EntityLifeTimeTest, ItDeactivatesItsObjectAfterTheLifeTimeCallingOnTimeOutFirst) {
    EntityLifeTime& life = Effect(2);
    std::vector<bool> activeAtCall;
    // Records the object's own flag at the moment of the call. The single true entry shows that
    // the callback runs before the deactivation.
    life.OnTimeOut = [&] { activeAtCall.push_back(effect.ActiveSelf()); };
    effect.SetActive(true);
    rt.RunFrames(kJustBeforeTwoSeconds);
    EXPECT_TRUE(effect.ActiveSelf());
    EXPECT_TRUE(activeAtCall.empty());
    rt.RunFrames(kJustAfterTwoSeconds - kJustBeforeTwoSeconds);
    EXPECT_FALSE(effect.ActiveSelf());
    EXPECT_EQ(activeAtCall, std::vector<bool>{true});
    // Three more seconds while inactive must bring no second call.
    rt.RunFrames(3 * kOneSecond);
    EXPECT_EQ(activeAtCall.size(), 1u);
}

TEST_F(EntityLifeTimeTest, WithoutACallbackItOnlyDeactivates) {
    Effect(2);
    effect.SetActive(true);
    rt.RunFrames(kJustAfterTwoSeconds);
    EXPECT_FALSE(effect.ActiveSelf());
}

TEST_F(EntityLifeTimeTest, ReactivatingTheObjectStartsTheTimeAgain) {
    EntityLifeTime& life = Effect(2);
    int calls = 0;
    life.OnTimeOut = [&] { ++calls; };
    effect.SetActive(true);
    rt.RunFrames(kOneSecond);
    // Off and on again with no frame in between. The wait of the first activation must be dropped
    // at once, or it would end 2 s after that activation.
    effect.SetActive(false);
    effect.SetActive(true);
    rt.RunFrames(kJustBeforeTwoSeconds);  // 3 s since the first activation
    EXPECT_TRUE(effect.ActiveSelf());
    EXPECT_EQ(calls, 0);
    rt.RunFrames(kJustAfterTwoSeconds - kJustBeforeTwoSeconds);
    EXPECT_FALSE(effect.ActiveSelf());
    EXPECT_EQ(calls, 1);

    effect.SetActive(true);  // and after a time-out too
    rt.RunFrames(kJustAfterTwoSeconds);
    EXPECT_FALSE(effect.ActiveSelf());
    EXPECT_EQ(calls, 2);
}

TEST_F(EntityLifeTimeTest, ADeactivationFromAboveDropsThePendingTimeOut) {
    GameObject& parent = GameObject::Create("Parent");
    EntityLifeTime& life = Effect(2);
    effect.GetTransform().SetParent(&parent.GetTransform());
    int calls = 0;
    life.OnTimeOut = [&] { ++calls; };
    effect.SetActive(true);
    rt.RunFrames(kOneSecond);
    // The parent's change leaves the effect's own flag set but makes it inactive in the scene.
    // That is enough to drop the wait, so the flag is still true at the end.
    parent.SetActive(false);
    rt.RunFrames(3 * kOneSecond);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(effect.ActiveSelf());
}

TEST_F(EntityLifeTimeTest, ACallbackMayClearItselfOrDestroyTheObject) {
    EntityLifeTime& life = Effect(1);
    int calls = 0;
    life.OnTimeOut = [&] {
        ++calls;
        // Empties the std::function while it is being called, so the component may not depend on
        // OnTimeOut being set once the call returns.
        life.OnTimeOut = nullptr;
    };
    effect.SetActive(true);
    rt.RunFrames(kOneSecond + 6);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(effect.ActiveSelf());

    GameObject& other = GameObject::Create("Other");
    other.SetActive(false);
    EntityLifeTime& doomed = other.AddComponent<EntityLifeTime>();
    doomed.LifeTime = 1;
    // Turns false when the object is freed. The plain reference `other` cannot be used for the
    // check after that.
    const Engine::Ref<GameObject> handle(other);
    // Asks for destruction from inside the callback, before the component's own deactivation step,
    // which then meets an object already marked for destruction.
    doomed.OnTimeOut = [&other] { Engine::Destroy(other); };
    other.SetActive(true);
    rt.RunFrames(kOneSecond + 6);
    EXPECT_FALSE(handle);
}

TEST_F(EntityLifeTimeTest, ALifeTimeOfZeroTimesOutOnActivation) {
    EntityLifeTime& life = Effect(0);
    int calls = 0;
    life.OnTimeOut = [&] { ++calls; };
    effect.SetActive(true);
    // Two frames cover a time-out that comes with the activation or just after it. The count of 1
    // rules out a repeat.
    rt.RunFrames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(effect.ActiveSelf());
}


// ---- Designer data -------------------------------------------------------------------------

TEST_F(CommonPoolTest, DesignersWriteTheEntriesAndTheReturnTimeByName) {
    // Placed under the holder so that the path "[POOL]/Fx" in the JSON below leads to it.
    GameObject& sceneTemplate = GameObject::Create("Fx", holder.GetTransform());
    Engine::LoadContext context("configs/CommonPool.json");
    // Gives the context the scene in which object paths are looked up.
    context.SetScene(&scene);
    CommonPool common;
    Engine::ReadFields(Engine::Reflect<CommonPool>(), &common,
                       Engine::Json::parse(R"({"PoolPrefabs": [{"Type": "MONEY_FX", "Prefab": "[POOL]/Fx", "Count": 3}]})"),
                       context);
    PoolableObject poolable;
    Engine::ReadFields(Engine::Reflect<PoolableObject>(), &poolable,
                       Engine::Json::parse(R"({"Type": "MONEY_FX", "ReturnTime": 2.5})"), context);
    // Finishes the work that reading put off, so it has to come before the checks on the loaded
    // fields.
    context.RunDeferred();

    EXPECT_EQ(context.ErrorCount(), 0);
    ASSERT_EQ(common.PoolPrefabs.size(), 1u);
    EXPECT_EQ(common.PoolPrefabs[0].Type, EntityType::MONEY_FX);
    EXPECT_EQ(common.PoolPrefabs[0].Prefab.Get(), &sceneTemplate);
    EXPECT_EQ(common.PoolPrefabs[0].Count, 3);
    EXPECT_EQ(poolable.Type, EntityType::MONEY_FX);
    EXPECT_EQ(poolable.ReturnTime, 2.5f);
    // The values a designer gets by leaving the field out: no timed return for a PoolableObject,
    // and 2 s for an EntityLifeTime.
    EXPECT_EQ(PoolableObject().ReturnTime, -1.0f);
    EXPECT_EQ(EntityLifeTime().LifeTime, 2.0f);
}

}  // namespace PoolTests
