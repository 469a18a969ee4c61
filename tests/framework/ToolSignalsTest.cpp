// The signal bus: delivery order, duplicates, nested sends, and changes to the
// receiver lists while a record is being delivered.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/IReceive.h"
#include "framework/ToolSignals.h"
#include "state/Signals.h"

namespace ToolSignalsTests {

using Template::SignalGameOver;
using Template::SignalUIOnGameStateChanged;
using Velkor::Common::IReceive;
using Velkor::Common::ToolSignals;
using Lines = std::vector<std::string>;

// A plain receiver of two record types. It writes "<name>:over<n>" or
// "<name>:changed" for every record, then runs its hook, if any.
class Listener : public IReceive<SignalGameOver>, public IReceive<SignalUIOnGameStateChanged> {
public:
    // Every listener of a test holds a reference to the same journal, so one list shows how their
    // calls interleave. The journal must outlive the listener.
    Listener(std::string name, Lines& journal) : _name(std::move(name)), _journal(journal) {}

    // An empty hook is skipped. Tests use the hooks to act on the bus from inside a delivery:
    // send, add, remove, dispose or throw.
    std::function<void(const SignalGameOver&)> OnOver;
    std::function<void()> OnChanged;

    void HandleSignal(SignalGameOver signal) override {
        // The line is written before the hook runs, so anything the hook sets off appears after
        // it: a nested send gives "a:over5" first and "a:changed" second. It is also there when
        // the hook throws.
        _journal.push_back(_name + ":over" + std::to_string(signal.nLostUnits));
        if (OnOver) OnOver(signal);
    }
    void HandleSignal(SignalUIOnGameStateChanged) override {
        _journal.push_back(_name + ":changed");
        if (OnChanged) OnChanged();
    }

private:
    std::string _name;
    Lines& _journal;
};

// Receives only the game-over record.
class OverOnly : public IReceive<SignalGameOver> {
public:
    explicit OverOnly(Lines& journal) : _journal(journal) {}
    void HandleSignal(SignalGameOver signal) override {
        // The name "c" is fixed, as for the fixture's listener c. A test that registered both
        // could not tell their lines apart.
        _journal.push_back("c:over" + std::to_string(signal.nLostUnits));
    }

private:
    Lines& _journal;
};

// The number serves as a label for the record: 1 is the one on which most hooks act, 2 a later
// one, 9 one sent from inside a handler.
SignalGameOver Over(int lost) {
    SignalGameOver signal;
    signal.nLostUnits = lost;
    return signal;
}

// The members are public because the removal cases reach them through a fixture pointer from
// lambdas that are not part of the class.
class ToolSignalsTest : public ::testing::Test {
public:
    // Emptying the journal on each call means that an expectation sees only the lines written
    // since the one before it.
    Lines Take() {
        Lines taken = journal;
        journal.clear();
        return taken;
    }

    // Must stay ahead of the listeners, which bind a reference to it while they are constructed.
    // Destruction runs the other way: listeners first, then the bus, then the journal.
    // Registrations may still be in the bus when its listeners are gone, so its destruction must
    // not call them.
    Lines journal;
    ToolSignals bus;
    Listener a{"a", journal};
    Listener b{"b", journal};
    Listener c{"c", journal};
    Listener d{"d", journal};
};

TEST_F(ToolSignalsTest, EveryReceiverOfTheTypeGetsTheRecordOnceInRegistrationOrder) {
    OverOnly overOnly(journal);
    // The order b, c, a is not alphabetical, so a bus that sorted its receivers or followed the
    // order of their declaration would fail here.
    bus.Add(b);
    bus.Add(overOnly);
    bus.Add(a);

    bus.Send(Over(3));
    EXPECT_EQ(Take(), (Lines{"b:over3", "c:over3", "a:over3"}));
    // The second receiver takes only the game-over record, so adding it without a type put it in
    // no other list and it is absent here.
    bus.Send(SignalUIOnGameStateChanged{});
    EXPECT_EQ(Take(), (Lines{"b:changed", "a:changed"}));
}

TEST_F(ToolSignalsTest, SendingARecordThatNobodyReceivesDoesNothing) {
    Engine::LogCapture capture;
    // Two different situations are covered: first a type for which nobody has registered, then a
    // type whose only receiver has left again.
    bus.Send(Template::SignalBuildingUpgrade{});
    bus.Add(a);
    bus.Remove(a);
    bus.Send(Over(1));  // an emptied list stays and is walked harmlessly
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(ToolSignalsTest, RegisteringTwiceDeliversTwiceAndEachRemovalTakesOneRegistration) {
    bus.Add(a);
    bus.Add(b);
    bus.Add(a);
    bus.Send(Over(1));
    EXPECT_EQ(Take(), (Lines{"a:over1", "b:over1", "a:over1"}));

    // Of the registrations a, b, a the first one goes, which leaves b, a. Taking the last would
    // give "a:over2" before "b:over2" below.
    bus.Remove(a);
    bus.Send(Over(2));
    EXPECT_EQ(Take(), (Lines{"b:over2", "a:over2"}));

    bus.Remove(a);
    bus.Remove(a);  // no longer registered: nothing happens
    bus.Remove(c);  // never registered
    bus.Send(Over(3));
    EXPECT_EQ(Take(), (Lines{"b:over3"}));
    EXPECT_EQ(bus.CountReceivers<SignalGameOver>(), 1u);
}

TEST_F(ToolSignalsTest, RegisteringForOneTypeLeavesTheReceiversOtherTypesAlone) {
    // Naming the type limits the registration to that one list. Without it, Add registers the
    // listener for both types it receives.
    bus.Add<SignalGameOver>(a);
    bus.Send(SignalUIOnGameStateChanged{});
    bus.Send(Over(1));
    EXPECT_EQ(Take(), (Lines{"a:over1"}));

    // Now a stands twice in the game-over list and once in the other. The typed removal takes one
    // of the two, so each record below arrives exactly once.
    bus.Add(a);
    bus.Remove<SignalGameOver>(a);
    bus.Send(Over(2));
    bus.Send(SignalUIOnGameStateChanged{});
    EXPECT_EQ(Take(), (Lines{"a:over2", "a:changed"}));
}

TEST_F(ToolSignalsTest, RegisteringForATypeTheReceiverDoesNotTakeIsRefused) {
    OverOnly overOnly(journal);
    // The capture has to be open before Add, since the refusal is logged during that call and not
    // at the later send.
    Engine::LogCapture capture;
    bus.Add<SignalUIOnGameStateChanged>(overOnly);
    bus.Send(SignalUIOnGameStateChanged{});
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(capture.Lines(Engine::LogLevel::Error).size(), 1u);
    // The message spells the type with a dot between namespace and name, not with the C++ double
    // colon.
    EXPECT_TRUE(capture.Contains("does not receive Template.SignalUIOnGameStateChanged"));
}

TEST_F(ToolSignalsTest, ARecordSentFromAHandlerReachesAllItsReceiversBeforeTheOuterDeliveryGoesOn) {
    // The nested record has another type, so it does not run this hook again. Both receivers get
    // it before b sees the outer over5.
    a.OnOver = [&](const SignalGameOver&) { bus.Send(SignalUIOnGameStateChanged{}); };
    bus.Add(a);
    bus.Add(b);
    bus.Send(Over(5));
    EXPECT_EQ(Take(), (Lines{"a:over5", "a:changed", "b:changed", "b:over5"}));
}

TEST_F(ToolSignalsTest, AReceiverAddedDuringADeliveryGetsOnlyLaterRecords) {
    a.OnOver = [&](const SignalGameOver& signal) {
        // Without the condition, over2 would register c a second time. In the first delivery c is
        // already at the end of the list when b is called, and still gets nothing.
        if (signal.nLostUnits == 1) bus.Add(c);
    };
    bus.Add(a);
    bus.Add(b);
    bus.Send(Over(1));
    EXPECT_EQ(Take(), (Lines{"a:over1", "b:over1"}));
    bus.Send(Over(2));
    EXPECT_EQ(Take(), (Lines{"a:over2", "b:over2", "c:over2"}));
}

// A receiver removed during a delivery is not called later in it; nobody else is
// skipped or called twice; the removal holds for the records after it.
struct RemovalCase {
    const char* Name;
    // A case exists apart from any fixture, so it is handed the running one as a pointer. It is
    // called before the listeners are registered.
    std::function<void(ToolSignalsTest*)> Arrange;  // sets the listeners' hooks
    Lines During;  // the delivery of over1, with a, b, c and d registered in that order
    Lines After;   // the delivery of over2
};

// GoogleTest finds this overload through the namespace of RemovalCase, so it has to stay there.
// Without it a failure would show the raw bytes of the case instead of its name.
void PrintTo(const RemovalCase& removal, std::ostream* out) { *out << removal.Name; }

class ToolSignalsRemovalTest : public ToolSignalsTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(ToolSignalsRemovalTest, ARemovedReceiverIsNotCalledLaterAndNoOtherIsSkippedOrRepeated) {
    GetParam().Arrange(this);
    // The expected lines of every case rest on this order: a, b, c and d stand at positions 0 to
    // 3.
    bus.Add(a);
    bus.Add(b);
    bus.Add(c);
    bus.Add(d);
    bus.Send(Over(1));
    EXPECT_EQ(Take(), GetParam().During);
    bus.Send(Over(2));
    EXPECT_EQ(Take(), GetParam().After);
}

// The hooks act only on the first record, so the second delivery shows what stayed.
bool First(const SignalGameOver& signal) { return signal.nLostUnits == 1; }

INSTANTIATE_TEST_SUITE_P(
    ToolSignals, ToolSignalsRemovalTest,
    ::testing::Values(RemovalCase{"ItRemovesItself",
                                  [](ToolSignalsTest* fixture) {
                                      // If the list closed up at once, c would move from position
                                      // 2 to 1 and a walk going on at 2 would land on d, so c
                                      // would be skipped.
                                      fixture->b.OnOver = [fixture](const SignalGameOver& s) {
                                          if (First(s)) fixture->bus.Remove(fixture->b);
                                      };
                                  },
                                  {"a:over1", "b:over1", "c:over1", "d:over1"},
                                  {"a:over2", "c:over2", "d:over2"}},
                      RemovalCase{"ItRemovesALaterOne",
                                  [](ToolSignalsTest* fixture) {
                                      // The list held c when the send began, yet it must miss
                                      // over1: a removal counts from the moment it is made.
                                      fixture->b.OnOver = [fixture](const SignalGameOver& s) {
                                          if (First(s)) fixture->bus.Remove(fixture->c);
                                      };
                                  },
                                  {"a:over1", "b:over1", "d:over1"},
                                  {"a:over2", "b:over2", "d:over2"}},
                      RemovalCase{"ItRemovesAnEarlierOne",
                                  [](ToolSignalsTest* fixture) {
                                      // The walk is at position 2 when a leaves. Closing up at
                                      // once would put d at 2, and a walk going on at 3 would miss
                                      // it.
                                      fixture->c.OnOver = [fixture](const SignalGameOver& s) {
                                          if (First(s)) fixture->bus.Remove(fixture->a);
                                      };
                                  },
                                  {"a:over1", "b:over1", "c:over1", "d:over1"},
                                  {"b:over2", "c:over2", "d:over2"}},
                      RemovalCase{"ItRemovesItselfAndOthersOnBothSides",
                                  [](ToolSignalsTest* fixture) {
                                      // After the three removals only d is left. It must still get
                                      // over1, although it would then stand at position 0, behind
                                      // the walk.
                                      fixture->b.OnOver = [fixture](const SignalGameOver& s) {
                                          if (!First(s)) return;
                                          fixture->bus.Remove(fixture->b);
                                          fixture->bus.Remove(fixture->a);
                                          fixture->bus.Remove(fixture->c);
                                      };
                                  },
                                  {"a:over1", "b:over1", "d:over1"},
                                  {"d:over2"}},
                      RemovalCase{"ItRemovesAndAddsAgainALaterOne",
                                  [](ToolSignalsTest* fixture) {
                                      // Adding again does not restore the old place. The new
                                      // registration counts as one made during the delivery, so c
                                      // misses over1 and comes after d for over2.
                                      fixture->b.OnOver = [fixture](const SignalGameOver& s) {
                                          if (!First(s)) return;
                                          fixture->bus.Remove(fixture->c);
                                          fixture->bus.Add(fixture->c);
                                      };
                                  },
                                  {"a:over1", "b:over1", "d:over1"},
                                  {"a:over2", "b:over2", "d:over2", "c:over2"}},
                      RemovalCase{"ANestedSendOfTheSameTypeRemovesOne",
                                  [](ToolSignalsTest* fixture) {
                                      // a sends over9 from inside over1; b removes c while handling over9,
                                      // so c gets neither the inner record nor the rest of the outer one.
                                      fixture->a.OnOver = [fixture](const SignalGameOver& s) {
                                          // The inner record reaches a as well, so without the
                                          // condition this hook would send without end.
                                          if (First(s)) fixture->bus.Send(Over(9));
                                      };
                                      fixture->b.OnOver = [fixture](const SignalGameOver& s) {
                                          if (s.nLostUnits == 9) fixture->bus.Remove(fixture->c);
                                      };
                                  },
                                  {"a:over1", "a:over9", "b:over9", "d:over9", "b:over1", "d:over1"},
                                  {"a:over2", "b:over2", "d:over2"}},
                      RemovalCase{
                          "ANestedSendOfTheSameTypeRemovesAnEarlierOne",
                          [](ToolSignalsTest* fixture) {
                              // The outer delivery is at b when a leaves during the inner one;
                              // closing the hole then would shift c under the outer walk.
                              fixture->b.OnOver = [fixture](const SignalGameOver& s) {
                                  if (First(s)) fixture->bus.Send(Over(9));
                              };
                              // Both walks have to stay right: c is expected twice, once for the
                              // inner over9 and once for the outer over1.
                              fixture->a.OnOver = [fixture](const SignalGameOver& s) {
                                  if (s.nLostUnits == 9) fixture->bus.Remove(fixture->a);
                              };
                          },
                          {"a:over1", "b:over1", "a:over9", "b:over9", "c:over9", "d:over9", "c:over1", "d:over1"},
                          {"b:over2", "c:over2", "d:over2"}}),
    [](const ::testing::TestParamInfo<RemovalCase>& caseInfo) { return std::string(caseInfo.param.Name); });

TEST_F(ToolSignalsTest, AFailingReceiverStopsTheDeliveryAndLeavesTheBusUsable) {
    a.OnOver = [&](const SignalGameOver& s) {
        if (!First(s)) return;
        // The removal is made just before the exception, so it has to take effect although the
        // delivery never reaches its normal end.
        bus.Remove(c);
        throw std::runtime_error("handler failed");
    };
    bus.Add(a);
    bus.Add(b);
    bus.Add(c);
    // The exception passes through Send to the caller, and b and c get nothing of this record.
    EXPECT_THROW(bus.Send(Over(1)), std::runtime_error);
    EXPECT_EQ(Take(), (Lines{"a:over1"}));

    bus.Send(Over(2));
    EXPECT_EQ(Take(), (Lines{"a:over2", "b:over2"}));
    bus.Dispose();  // not deferred: no delivery is left open
    EXPECT_TRUE(bus.Table().empty());
}

TEST_F(ToolSignalsTest, DisposeLeavesTheBusEmptyAndLaterRegistrationsStartNewLists) {
    bus.Add(a);
    bus.Add(b);
    bus.Dispose();
    EXPECT_TRUE(bus.Table().empty());
    bus.Send(Over(1));
    EXPECT_TRUE(Take().empty());

    // Only b returns. Had the old list survived, a would get over2 too.
    bus.Add(b);
    bus.Send(Over(2));
    EXPECT_EQ(Take(), (Lines{"b:over2"}));
}

TEST_F(ToolSignalsTest, DisposeDuringADeliveryStopsItButKeepsRegistrationsMadeAfterwards) {
    a.OnOver = [&](const SignalGameOver& s) {
        if (!First(s)) return;
        bus.Dispose();
        // Made after Dispose, this registration survives it but has no part in the running
        // delivery. Naming the type creates a single list, which the table size at the end checks.
        bus.Add<SignalGameOver>(d);
    };
    bus.Add(a);
    bus.Add(b);
    bus.Add(c);
    bus.Send(Over(1));
    EXPECT_EQ(Take(), (Lines{"a:over1"}));

    bus.Send(Over(2));
    bus.Send(SignalUIOnGameStateChanged{});
    EXPECT_EQ(Take(), (Lines{"d:over2"}));
    EXPECT_EQ(bus.Table().size(), 1u);
}

TEST(ToolSignalsPrint, PrintReceiversNamesEachReceiverOfTheTypeInOrder) {
    Engine::Runtime runtime;
    // The scene's name becomes the first part of each printed line, so a scene has to exist before
    // anything is printed.
    runtime.CreateScene("CampScene");
    Lines journal;
    ToolSignals bus;
    Listener a("a", journal);
    OverOnly c(journal);
    bus.Add(a);
    bus.Add(c);

    Engine::LogCapture capture;
    bus.PrintReceivers<SignalGameOver>();
    // The lines show the type of each receiver, with dots between the parts, and not the
    // listener's own name "a".
    EXPECT_EQ(capture.Lines(Engine::LogLevel::Info), (Lines{"[CampScene]-[ToolSignals] : print receivers START",
                                                            "[CampScene]-[ToolSignals] : ToolSignalsTests.Listener",
                                                            "[CampScene]-[ToolSignals] : ToolSignalsTests.OverOnly",
                                                            "[CampScene]-[ToolSignals] : print receivers END"}));
    // Counts entries of all levels, so nothing but the four Info lines was logged.
    EXPECT_EQ(capture.Entries().size(), 4u);

    capture.Clear();
    // Nobody has registered for this type, and the output ends after the START line.
    bus.PrintReceivers<Template::SignalBuildingUpgrade>();
    EXPECT_EQ(capture.Lines(), (Lines{"[CampScene]-[ToolSignals] : print receivers START"}));
}

}  // namespace ToolSignalsTests
