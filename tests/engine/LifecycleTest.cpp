// The order of component callbacks: creation, enabling, the first update, frames,
// activation changes, destruction and scene changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

using Engine::GameObject;
using Engine::Runtime;

// One journal shared by every Recorder in the process. The engine constructs components itself and
// hands them no pointer to the fixture, so they reach it through this function. It outlives a
// single test, which is why SetUp empties it.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Writes "<object>.<callback>" for every callback it gets.
class Recorder : public Engine::Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // The flag becomes one of two words, so a test reads "a.Pause" and "a.Resume" as two separate
    // lines.
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    // The object's name is the sole mark of who wrote a line: object "a" getting Awake writes
    // "a.Awake". Objects in one test therefore need different names, or their lines cannot be told
    // apart.
    void Note(const char* what) { Journal().push_back(GetGameObject().Name() + "." + what); }
};

// Inherits all the hooks of Recorder and differs in its order alone, so any change of place in the
// journal comes from that number. Lower numbers run sooner.
class Early : public Recorder {
public:
    static constexpr int ExecutionOrder = -10;
};

// Only creation and enabling: the engine must not call frame hooks it lacks.
class Quiet : public Engine::Component {};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    // Returns the lines written since the last call and empties the journal, so each expectation
    // covers just the steps before it. The copy has to be made before the clear. A bare Take()
    // throws away the lines that setting up produced.
    std::vector<std::string> Take() {
        std::vector<std::string> taken = Journal();
        Journal().clear();
        return taken;
    }
    // Must stay declared above scene: members are initialised in the order they are declared, and
    // scene is made by calling this runtime.
    Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, AddingToAnActiveObjectAwakesAndEnablesAtOnceAndStartsBeforeTheFirstUpdate) {
    GameObject& a = GameObject::Create("a");
    a.AddComponent<Recorder>();
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable"}));
    runtime.Frame();
    // Start waited for this frame and comes before even FixedUpdate; the next frame has none,
    // since it runs once per component. The lists also count on each frame making exactly one
    // fixed step, so a changed step length that gave none or two would break them.
    EXPECT_EQ(Take(), (Lines{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    runtime.Frame();
    EXPECT_EQ(Take(), (Lines{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, AnInactiveObjectIsAwokenOnlyWhenFirstActivated) {
    GameObject& a = GameObject::Create("a");
    // Has to come before AddComponent, which on an active object would call Awake and OnEnable at
    // once.
    a.SetActive(false);
    a.AddComponent<Recorder>();
    runtime.Frame();
    EXPECT_TRUE(Take().empty());
    a.SetActive(true);
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable"}));
    // The lines of the first activation were already taken, so the list below holds this off and
    // on pair alone.
    a.SetActive(false);
    a.SetActive(true);
    EXPECT_EQ(Take(), (Lines{"a.OnDisable", "a.OnEnable"}));  // Awake happens once
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesChildrenFirstAndActivatingEnablesParentFirst) {
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child", parent.GetTransform());
    parent.AddComponent<Recorder>();
    child.AddComponent<Recorder>();
    Take();
    // The two directions mirror each other: a child is disabled while its parent is still enabled,
    // and is enabled again when its parent already is. A component may thus count on its parent's
    // in both OnEnable and OnDisable.
    parent.SetActive(false);
    EXPECT_EQ(Take(), (Lines{"child.OnDisable", "parent.OnDisable"}));
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The child's own flag is kept apart from its state in the hierarchy. Because it stays true,
    // switching the parent on is enough to bring the child back.
    EXPECT_TRUE(child.ActiveSelf());
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Lines{"parent.OnEnable", "child.OnEnable"}));
}

TEST_F(LifecycleTest, ADisabledComponentIsAwokenButNeitherEnabledNorUpdated) {
    GameObject& b = GameObject::Create("b");
    // Inactive first, so that the component can be disabled before it is awoken; on an active
    // object OnEnable would have run inside AddComponent.
    b.SetActive(false);
    Recorder& recorder = b.AddComponent<Recorder>();
    recorder.SetEnabled(false);
    b.SetActive(true);
    // Awake depends on the object being active, OnEnable on the component being enabled as well.
    EXPECT_EQ(Take(), (Lines{"b.Awake"}));
    runtime.Frame();
    EXPECT_TRUE(Take().empty());
    // OnEnable comes at once, but Start still waits for the next frame, however long ago Awake
    // ran.
    recorder.SetEnabled(true);
    EXPECT_EQ(Take(), (Lines{"b.OnEnable"}));
    runtime.Frame();
    EXPECT_EQ(Take(), (Lines{"b.Start", "b.FixedUpdate", "b.Update", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, DestructionHappensAtTheEndOfTheFrameItWasRequestedIn) {
    GameObject& a = GameObject::Create("a");
    // The child gets its Recorder before the parent does, and so it comes first in each group of
    // lines expected below.
    GameObject::Create("child", a.GetTransform()).AddComponent<Recorder>();
    a.AddComponent<Recorder>();
    runtime.Frame();
    Take();
    // After the frame the plain reference a no longer names a living object, so the end of its
    // life is tested through this handle, which then turns false.
    Engine::Ref<GameObject> handle(a);
    Engine::Destroy(a);
    EXPECT_TRUE(handle);  // still there until the frame ends
    runtime.Frame();
    // The frame runs in full; then everything is disabled before anything is destroyed.
    EXPECT_EQ(Take(), (Lines{"child.FixedUpdate", "a.FixedUpdate", "child.Update", "a.Update", "child.LateUpdate",
                             "a.LateUpdate", "child.OnDisable", "a.OnDisable", "child.OnDestroy", "a.OnDestroy"}));
    EXPECT_FALSE(handle);
}

// Makes two objects in its Update and destroys the first at once, as a pool might.
class MakeAndDrop : public Engine::Component {
public:
    void Update() override {
        // Update runs on each frame; without this guard the second frame would make another pair
        // and add their lines to the journal.
        if (_done) return;
        _done = true;
        // The object is active, so Awake and OnEnable run inside AddComponent and the component is
        // already waiting for its Start when the destruction is asked for. It was also enabled
        // ahead of "kept", so dropping it must not make the engine pass over the one behind it.
        Engine::Destroy(GameObject::Create("dropped").AddComponent<Recorder>().GetGameObject());
        GameObject::Create("kept").AddComponent<Recorder>();
    }

private:
    bool _done = false;
};

TEST_F(LifecycleTest, AnObjectDestroyedBeforeItsFirstUpdateLeavesTheOthersToStart) {
    GameObject::Create("maker").AddComponent<MakeAndDrop>();
    runtime.Frame();
    // No "dropped.Start": the object is gone at the end of the frame that made it, before its
    // first update was due.
    EXPECT_EQ(Take(), (Lines{"dropped.Awake", "dropped.OnEnable", "kept.Awake", "kept.OnEnable", "dropped.OnDisable",
                             "dropped.OnDestroy"}));
    runtime.Frame();
    EXPECT_EQ(Take(), (Lines{"kept.Start", "kept.FixedUpdate", "kept.Update", "kept.LateUpdate"}));
}

TEST_F(LifecycleTest, FrameCallbacksFollowExecutionOrderThenEnableOrder) {
    GameObject::Create("late").AddComponent<Recorder>();
    GameObject::Create("early").AddComponent<Early>();
    GameObject::Create("second").AddComponent<Recorder>();
    Take();
    runtime.Frame();
    // "early" was made second but its -10 puts it ahead of both Recorders, which keep the order in
    // which they were enabled. Each phase finishes for all components before the next begins.
    EXPECT_EQ(Take(), (Lines{"early.Start", "late.Start", "second.Start", "early.FixedUpdate", "late.FixedUpdate",
                             "second.FixedUpdate", "early.Update", "late.Update", "second.Update", "early.LateUpdate",
                             "late.LateUpdate", "second.LateUpdate"}));
}

TEST_F(LifecycleTest, OnlyComponentsThatDeclareAFrameHookAreCalledEachFrame) {
    GameObject& a = GameObject::Create("a");
    a.AddComponent<Quiet>();
    a.AddComponent<Quiet>();
    a.AddComponent<Recorder>();
    runtime.Frame();
    // Three components sit on the object but one entry is expected, because Quiet overrides no
    // frame hook.
    EXPECT_EQ(runtime.FrameListSize(Engine::FrameList::Update), 1u);
}

class FixedOnly : public Engine::Component {
public:
    // The body is empty on purpose: overriding the hook is what puts a component on the list,
    // whatever the hook does.
    void FixedUpdate() override {}
};
class LateOnly : public Engine::Component {
public:
    void LateUpdate() override {}
};

TEST_F(LifecycleTest, EachDeclaredFrameHookPutsTheComponentOnItsOwnList) {
    using Engine::FrameList;
    GameObject& object = GameObject::Create("lists");
    object.AddComponent<FixedOnly>();
    object.AddComponent<LateOnly>();
    object.AddComponent<LateOnly>();
    object.AddComponent<Recorder>();  // all three
    runtime.Frame();
    const struct {
        FrameList List;
        // FixedOnly and the Recorder make 2, the Recorder alone makes 1, and two LateOnly with the
        // Recorder make 3. The sizes differ so that mixed-up lists would show.
        std::size_t Size;
    } cases[] = {{FrameList::FixedUpdate, 2}, {FrameList::Update, 1}, {FrameList::LateUpdate, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(runtime.FrameListSize(c.List), c.Size) << "list " << static_cast<int>(c.List);
    // The type's mask holds one bit per list, numbered as the lists are.
    EXPECT_EQ(Engine::Detail::CallbackMask<LateOnly>(), Engine::FrameListFlag(FrameList::LateUpdate));
    EXPECT_EQ(Engine::Detail::CallbackMask<Recorder>(), 0b111);
}

// Enables another object's component from inside its Update.
class Enabler : public Engine::Component {
public:
    Engine::Ref<GameObject> Target;
    void Update() override {
        // The target is looked up on each frame because it may have been destroyed since.
        // Activating an object that is already active does nothing: the second frame brings no
        // further OnEnable.
        if (GameObject* target = Target.Get()) target->SetActive(true);
    }
};

TEST_F(LifecycleTest, AComponentEnabledDuringUpdateStartsOnTheNextFrame) {
    GameObject& later = GameObject::Create("later");
    later.SetActive(false);
    later.AddComponent<Recorder>();
    GameObject::Create("enabler").AddComponent<Enabler>().Target = later;
    runtime.Frame();
    // The activation comes in the Update phase, when this frame's Start calls are over, so "later"
    // does not even get the LateUpdate that follows.
    EXPECT_EQ(Take(), (Lines{"later.Awake", "later.OnEnable"}));
    runtime.Frame();
    EXPECT_EQ(Take(), (Lines{"later.Start", "later.FixedUpdate", "later.Update", "later.LateUpdate"}));
}

class Thrower : public Engine::Component {
public:
    void Update() override { throw std::runtime_error("boom in Update"); }
};

TEST_F(LifecycleTest, AFailureInOneUpdateIsLoggedAndTheFrameGoesOn) {
    Engine::LogCapture capture;
    // Added before "good", so the exception is thrown before the other component's turn and would
    // cost it its Update if it left the loop.
    GameObject::Create("bad").AddComponent<Thrower>();
    GameObject::Create("good").AddComponent<Recorder>();
    Take();
    runtime.Frame();
    EXPECT_EQ(capture.Lines(Engine::LogLevel::Exception), (std::vector<std::string>{"boom in Update"}));
    EXPECT_EQ(Take(), (Lines{"good.Start", "good.FixedUpdate", "good.Update", "good.LateUpdate"}));
}

TEST_F(LifecycleTest, PauseAndQuitReachEveryEnabledComponentAndQuitUnloadsEverything) {
    GameObject::Create("a").AddComponent<Recorder>();
    GameObject& off = GameObject::Create("off");
    off.AddComponent<Recorder>();
    // Already awoken by AddComponent above, so it is still owed an OnDestroy on quitting. It gets
    // no second OnDisable and, not being enabled, no Pause, Resume or Quit.
    off.SetActive(false);
    Take();
    runtime.SetPaused(true);
    runtime.SetPaused(false);
    EXPECT_EQ(Take(), (Lines{"a.Pause", "a.Resume"}));
    runtime.Quit();
    EXPECT_EQ(Take(), (Lines{"a.Quit", "a.OnDisable", "a.OnDestroy", "off.OnDestroy"}));
    EXPECT_EQ(scene.RootCount(), 0);
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisablesAndBackEnables) {
    GameObject& hidden = GameObject::Create("hidden");
    hidden.SetActive(false);
    GameObject& a = GameObject::Create("a");
    a.AddComponent<Recorder>();
    Take();
    // The object's own flag is not touched; the inactive parent alone disables it, and leaving
    // that parent enables it again at once, without a frame.
    a.GetTransform().SetParent(&hidden.GetTransform());
    EXPECT_EQ(Take(), (Lines{"a.OnDisable"}));
    a.GetTransform().SetParent(nullptr);
    EXPECT_EQ(Take(), (Lines{"a.OnEnable"}));
    // Coming back to the root puts the object last: with "hidden" and "a" there, it is found at
    // index 1.
    EXPECT_EQ(&scene.GetRoot(scene.RootCount() - 1), &a);
}

TEST_F(LifecycleTest, PersistentObjectsSurviveASceneChangeAndOthersAreDestroyedFirst) {
    GameObject& keeper = GameObject::Create("keeper");
    keeper.AddComponent<Recorder>();
    Engine::DontDestroyOnLoad(keeper);
    GameObject::Create("local").AddComponent<Recorder>();
    Take();
    // The old scene's objects are destroyed inside this call, with no frame in between. The keeper
    // was moved to the persistent scene beforehand and writes nothing.
    runtime.CreateScene("Next");
    EXPECT_EQ(Take(), (Lines{"local.OnDisable", "local.OnDestroy"}));
    EXPECT_EQ(keeper.GetScene(), &runtime.PersistentScene());
    EXPECT_EQ(runtime.ActiveScene()->Name(), "Next");
    // The one Recorder left is the keeper's, so the search covers the persistent scene as well as
    // the active one.
    EXPECT_EQ(Engine::FindObjectsOfType<Recorder>().size(), 1u);
}

}  // namespace
