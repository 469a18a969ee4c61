// Components on the signal buses: SignalReceiver on the process-wide bus while it
// is enabled, Entity with its own bus, and the Behaviours that register on it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/Behaviour.h"
#include "framework/Entity.h"
#include "framework/IReceive.h"
#include "framework/SignalReceiver.h"
#include "framework/ToolBox.h"
#include "state/Signals.h"

namespace SignalReceiverTests {

using Engine::GameObject;
using Template::SignalBuildingUpgrade;
using Template::SignalGameOver;
using Template::SignalUIOnGameStateChanged;
using Velkor::Common::IReceive;
using Velkor::Common::ToolBox;
using Lines = std::vector<std::string>;

// Delivers records to live components and compares what their handlers wrote to a shared journal.
// A test creates objects, sends on the process-wide bus or on an entity's own bus, and calls Take,
// which also empties the journal, so the next check sees only what arrived since. The recurring
// question is when a component joins or leaves a bus: the flags that control it are set before or
// after enabling, and components are disabled, destroyed or left behind by a scene change. The
// process-wide bus outlives a test, so the fixture empties it before and after.
Lines& Journal() {
    static Lines journal;
    return journal;
}

Lines Take() {
    Lines taken = Journal();
    Journal().clear();
    return taken;
}

// Writes "<object>:over" or "<object>:changed" for every record it receives, the
// way the HUD receives both kinds.
class Recorder : public Velkor::Controllers::SignalReceiver,
                 public IReceive<SignalGameOver>,
                 public IReceive<SignalUIOnGameStateChanged> {
public:
    // Runs inside the delivery, after the journal line is written, so a test can change the bus
    // while a Send is still under way. Left empty, it does nothing.
    std::function<void()> OnOver;

    void HandleSignal(SignalGameOver) override {
        Journal().push_back(GetGameObject().Name() + ":over");
        if (OnOver) OnOver();
    }
    void HandleSignal(SignalUIOnGameStateChanged) override { Journal().push_back(GetGameObject().Name() + ":changed"); }
};

// A receiver base with nothing to receive, like a pool that only wants the base's life cycle.
class Silent : public Velkor::Controllers::SignalReceiver {};

class SignalReceiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ToolBox::Clear();
        ToolBox::Signals().Dispose();
        Journal().clear();
    }
    void TearDown() override {
        // The bus is emptied while the runtime and its components still exist, so no receiver of
        // this test is left on it for the next one.
        ToolBox::Signals().Dispose();
        ToolBox::Clear();
    }

    // The new object is active, so the recorder is enabled and on the bus by the time this
    // returns. Tests that need to set a flag first build an inactive object by hand instead.
    static Recorder& MakeRecorder(const std::string& name) { return GameObject::Create(name).AddComponent<Recorder>(); }
    static void SendBoth() {
        ToolBox::Signals().Send(SignalGameOver{});
        ToolBox::Signals().Send(SignalUIOnGameStateChanged{});
    }

    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("CampScene");
};

TEST_F(SignalReceiverTest, AnEnabledReceiverGetsEachKindOfRecordOnce) {
    MakeRecorder("hud");
    MakeRecorder("dialog");
    SendBoth();
    // The lines are grouped by record and not by object, because SendBoth finishes the game-over
    // delivery before it sends the state change. Within a record the order is that of joining.
    EXPECT_EQ(Take(), (Lines{"hud:over", "dialog:over", "hud:changed", "dialog:changed"}));
}

struct Departure {
    const char* Name;
    // Also gets the runtime, because some departures need a frame to run or a new scene to be
    // created.
    std::function<void(Engine::Runtime&, Recorder&)> Leave;
    Lines Expected;  // what a game-over and a state change reach afterwards
};

// GoogleTest finds this by argument lookup and uses it to show the parameter. Without it a failing
// case would be printed as raw bytes.
void PrintTo(const Departure& departure, std::ostream* out) { *out << departure.Name; }

const Lines kStayingOnly{"staying:over", "staying:changed"};

class SignalReceiverDepartureTest : public SignalReceiverTest, public ::testing::WithParamInterface<Departure> {};

TEST_P(SignalReceiverDepartureTest, AReceiverThatLeavesTheSceneGetsNothingMore) {
    Recorder& leaving = MakeRecorder("leaving");
    MakeRecorder("staying");
    GetParam().Leave(runtime, leaving);
    SendBoth();
    EXPECT_EQ(Take(), GetParam().Expected);
    // A recorder still on the bus writes two lines, so half the expected lines is the number of
    // receivers: 2 / 2 = 1 when one stays, 0 / 2 = 0 after the scene change.
    EXPECT_EQ(ToolBox::Signals().CountReceivers<SignalGameOver>(), GetParam().Expected.size() / 2);
}

// Four cases remove only the leaving recorder. The scene change takes both, since both objects
// live in CampScene, and so expects no lines. Name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    SignalReceiver, SignalReceiverDepartureTest,
    ::testing::Values(
        Departure{"ComponentDisabled", [](Engine::Runtime&, Recorder& r) { r.SetEnabled(false); }, kStayingOnly},
        Departure{"ObjectDeactivated", [](Engine::Runtime&, Recorder& r) { r.GetGameObject().SetActive(false); },
                  kStayingOnly},
        Departure{"ObjectDestroyed",
                  [](Engine::Runtime& rt, Recorder& r) {
                      // Destroy leaves the removal to the next frame, so one is run before
                      // anything is sent.
                      Engine::Destroy(r.GetGameObject());
                      rt.Frame();
                  },
                  kStayingOnly},
        Departure{"ComponentDestroyed",
                  [](Engine::Runtime& rt, Recorder& r) {
                      Engine::Destroy(r);
                      rt.Frame();
                  },
                  kStayingOnly},
        Departure{"SceneChanges", [](Engine::Runtime& rt, Recorder&) { rt.CreateScene("HuntingScene"); }, {}}),
    [](const ::testing::TestParamInfo<Departure>& caseInfo) { return std::string(caseInfo.param.Name); });

TEST_F(SignalReceiverTest, ReEnablingMovesTheReceiverToTheEndOfItsLists) {
    Recorder& first = MakeRecorder("first");
    MakeRecorder("second");
    // Disabling takes first out of its lists, leaving second alone; enabling appends it again. A
    // receiver therefore does not keep its old place, and code that relies on delivery order must
    // allow for that.
    first.SetEnabled(false);
    first.SetEnabled(true);
    SendBoth();
    EXPECT_EQ(Take(), (Lines{"second:over", "first:over", "second:changed", "first:changed"}));
}

TEST_F(SignalReceiverTest, AReceiverWithIsReceiverClearedGetsNothing) {
    GameObject& object = GameObject::Create("muted");
    // The flag has to be cleared before the recorder is first enabled. On an active object
    // AddComponent would already have put it on the bus.
    object.SetActive(false);
    object.AddComponent<Recorder>().IsReceiver = false;
    object.SetActive(true);
    SendBoth();
    EXPECT_TRUE(Take().empty());
    // Stronger than receiving nothing: the bus did not even open a list for the muted recorder's
    // record types.
    EXPECT_TRUE(ToolBox::Signals().Table().empty());
}

TEST_F(SignalReceiverTest, AComponentWithoutReceiverInterfacesJoinsNoList) {
    GameObject::Create("pool").AddComponent<Silent>();
    EXPECT_TRUE(ToolBox::Signals().Table().empty());
}

TEST_F(SignalReceiverTest, ClearingIsReceiverWhileEnabledStillUnregistersTheLeavingComponent) {
    Recorder& recorder = MakeRecorder("hud");
    // Leaving must not depend on the flag's present value. The recorder joined while it was set;
    // if the flag were consulted again on the way out, the bus would keep a pointer to a destroyed
    // component and the Send below would follow it.
    recorder.IsReceiver = false;
    Engine::Destroy(recorder.GetGameObject());
    runtime.Frame();
    SendBoth();  // must not reach the freed component
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(ToolBox::Signals().CountReceivers<SignalGameOver>(), 0u);
}

TEST_F(SignalReceiverTest, SettingIsReceiverWhileEnabledTakesEffectAtTheNextEnable) {
    GameObject& object = GameObject::Create("hud");
    object.SetActive(false);
    Recorder& recorder = object.AddComponent<Recorder>();
    recorder.IsReceiver = false;
    object.SetActive(true);
    // The flag is read when the component is enabled, so setting it now changes nothing until the
    // next disable and enable.
    recorder.IsReceiver = true;
    SendBoth();
    EXPECT_TRUE(Take().empty());
    recorder.SetEnabled(false);  // was never registered: nothing to take away
    recorder.SetEnabled(true);
    SendBoth();
    EXPECT_EQ(Take(), (Lines{"hud:over", "hud:changed"}));
}

TEST_F(SignalReceiverTest, AReceiverEnabledDuringADeliveryGetsOnlyLaterRecords) {
    GameObject& late = GameObject::Create("late");
    late.SetActive(false);
    late.AddComponent<Recorder>();
    Recorder& trigger = MakeRecorder("trigger");
    // Makes late join the very list that is being walked. The Send in progress must neither skip a
    // receiver nor reach the newcomer.
    trigger.OnOver = [&late] { late.SetActive(true); };

    ToolBox::Signals().Send(SignalGameOver{});
    EXPECT_EQ(Take(), (Lines{"trigger:over"}));
    ToolBox::Signals().Send(SignalGameOver{});
    // By the second Send late is already on the list, behind trigger because it joined later.
    EXPECT_EQ(Take(), (Lines{"trigger:over", "late:over"}));
}

// --- Entity and Behaviour ---------------------------------------------------

// A behaviour that counts its set-ups and writes "<object>:upgrade" per record.
class Upgrader : public Velkor::Behaviour::Behaviour, public IReceive<SignalBuildingUpgrade> {
public:
    // Counts calls so that a test can tell a set-up done once in the behaviour's life from one
    // repeated at each enabling.
    int Setups = 0;
    void Setup() override { ++Setups; }
    void HandleSignal(SignalBuildingUpgrade) override { Journal().push_back(GetGameObject().Name() + ":upgrade"); }
};

// An entity that also listens on the process-wide bus when ReceiveSignals is set.
class Soldier : public Velkor::Behaviour::Entity, public IReceive<SignalGameOver> {
public:
    // Answers to the process-wide bus only. The bus it owns as an entity is a different one,
    // reached through its Signals().
    void HandleSignal(SignalGameOver) override { Journal().push_back(GetGameObject().Name() + ":over"); }
};

using EntityTest = SignalReceiverTest;
using BehaviourTest = SignalReceiverTest;

TEST_F(BehaviourTest, BehavioursReceiveOnTheirEntitysOwnBusWhileEnabled) {
    GameObject& soldier = GameObject::Create("soldier");
    // The entity is added first because a behaviour looks for it as soon as it is added; the
    // lonely object in the next test is reported at that moment.
    Velkor::Behaviour::Entity& entity = soldier.AddComponent<Velkor::Behaviour::Entity>();
    Upgrader& upgrader = soldier.AddComponent<Upgrader>();
    // Built just like the soldier but with a bus of its own. Its silence shows that a record sent
    // on one entity's bus does not spread to others.
    GameObject& other = GameObject::Create("other");
    other.AddComponent<Velkor::Behaviour::Entity>();
    other.AddComponent<Upgrader>();
    EXPECT_EQ(upgrader.Setups, 1);

    entity.Signals().Send(SignalBuildingUpgrade{});
    // Reaches nobody: a behaviour joins its entity's bus, not the process-wide one. Only the send
    // before this line accounts for the single journal entry.
    ToolBox::Signals().Send(SignalBuildingUpgrade{});
    EXPECT_EQ(Take(), (Lines{"soldier:upgrade"}));

    upgrader.SetEnabled(false);
    entity.Signals().Send(SignalBuildingUpgrade{});
    upgrader.SetEnabled(true);
    entity.Signals().Send(SignalBuildingUpgrade{});
    // Two records were sent and one arrived. What is sent while the behaviour is disabled is lost,
    // not kept for later.
    EXPECT_EQ(Take(), (Lines{"soldier:upgrade"}));
    EXPECT_EQ(upgrader.Setups, 1);
}

TEST_F(BehaviourTest, ABehaviourWithoutAnEntityIsReportedAndOutlivesItsEntitySafely) {
    Engine::LogCapture capture;
    GameObject& lonely = GameObject::Create("lonely");
    Upgrader& upgrader = lonely.AddComponent<Upgrader>();
    EXPECT_TRUE(capture.Contains("the Behaviour on 'lonely' needs an Entity component on the same object"));
    // With no entity there is no bus to leave, so disabling must get by without one.
    upgrader.SetEnabled(false);

    GameObject& soldier = GameObject::Create("soldier");
    soldier.AddComponent<Velkor::Behaviour::Entity>();
    Upgrader& survivor = soldier.AddComponent<Upgrader>();
    // Destroys the entity component alone; the object and its Upgrader live on, which leaves the
    // behaviour without the bus it had joined.
    Engine::Destroy(*soldier.GetComponent<Velkor::Behaviour::Entity>());
    runtime.Frame();
    survivor.SetEnabled(false);  // its entity's bus is gone; nothing to leave
    EXPECT_EQ(soldier.GetComponent<Velkor::Behaviour::Entity>(), nullptr);
}

TEST_F(EntityTest, AnEntityJoinsTheProcessBusOnlyWhileEnabledWithReceiveSignalsSet) {
    GameObject& object = GameObject::Create("soldier");
    object.SetActive(false);
    Soldier& soldier = object.AddComponent<Soldier>();
    object.SetActive(true);
    ToolBox::Signals().Send(SignalGameOver{});
    EXPECT_TRUE(Take().empty());  // off by default

    // ReceiveSignals takes effect on enabling, so the soldier is disabled around the change.
    soldier.SetEnabled(false);
    soldier.ReceiveSignals = true;
    soldier.SetEnabled(true);
    ToolBox::Signals().Send(SignalGameOver{});
    EXPECT_EQ(Take(), (Lines{"soldier:over"}));
    EXPECT_TRUE(soldier.Signals().Table().empty());  // its own bus is separate

    soldier.SetEnabled(false);
    ToolBox::Signals().Send(SignalGameOver{});
    EXPECT_TRUE(Take().empty());
}

TEST_F(EntityTest, ClearingReceiveSignalsWhileEnabledStillUnregistersTheLeavingEntity) {
    GameObject& object = GameObject::Create("soldier");
    object.SetActive(false);
    Soldier& soldier = object.AddComponent<Soldier>();
    soldier.ReceiveSignals = true;
    object.SetActive(true);
    // Cleared after joining, as with IsReceiver above: the entity has to leave because it joined,
    // whatever the flag says by then.
    soldier.ReceiveSignals = false;
    Engine::Destroy(object);
    runtime.Frame();
    ToolBox::Signals().Send(SignalGameOver{});  // must not reach the freed entity
    EXPECT_TRUE(Take().empty());
}

}  // namespace SignalReceiverTests
