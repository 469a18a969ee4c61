/*
 * Drives the frame loop and the lifecycle of components, objects and scenes. Enabled components
 * first wait in _pendingStart for Start, then in _adds, and FlushPending merges them into the
 * sorted frame lists that RunList walks. Disabling or destroying leaves null holes in those lists,
 * so running loops keep their positions. Requested destruction and scene loads wait for the end of
 * Frame, whereas DestroyImmediate and LoadScene act at once. While a batch is open activation is
 * held back, and EndBatch then wakes the collected trees in one sorted pass.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/detail/RuntimeHooks.h"

namespace Engine {
namespace {

// Set for as long as a Runtime exists, including most of its destructor, so callbacks run during
// teardown can still reach it.
Runtime* gCurrent = nullptr;

// Otherwise a slot holds the component's index in that frame list, or -1 when it has no place
// there.
constexpr std::int32_t kQueued = -2;  // slot value of a component waiting in _adds

// Contains a failing callback: the exception is logged and the caller goes on with the next
// component or system.
template <class Callback>
void Guarded(Callback&& callback) {
    try {
        callback();
    } catch (const std::exception& exception) {
        Debug::LogException(exception);
    } catch (...) {
        Debug::LogException("unknown failure in a callback");
    }
}

}  // namespace

Runtime::Runtime(RuntimeSettings settings) : _settings(settings) {
    assert(gCurrent == nullptr && "only one Runtime may exist at a time");
    gCurrent = this;
    Detail::Clock& clock = Detail::TheClock();
    // The clock outlives any one Runtime, so it is reset here to keep a new one from inheriting
    // the old times and frame count.
    clock = Detail::Clock{};
    clock.Headless = settings.Headless;
    _persistent = std::make_unique<Scene>("DontDestroyOnLoad", "", true);
}

Runtime::~Runtime() {
    // The active scene goes before the persistent one, so its OnDisable and OnDestroy callbacks
    // can still use persistent objects. gCurrent is cleared last for the same reason.
    if (_activeOwned) UnloadScene(*_activeOwned);
    UnloadScene(*_persistent);
    _activeOwned.reset();
    _active = nullptr;
    gCurrent = nullptr;
}

Runtime& Runtime::Current() {
    assert(gCurrent && "no Runtime exists");
    return *gCurrent;
}

Runtime* Runtime::CurrentOrNull() { return gCurrent; }

// ---------------------------------------------------------------------------
// Frames

void Runtime::AdvanceClock(double realSeconds) {
    Detail::Clock& clock = Detail::TheClock();
    ++clock.FrameCount;
    clock.UnscaledDeltaTime = static_cast<float>(realSeconds);
    // The cap applies before the time scale. With a maximum of 0.1 and a scale of 2, a 0.5 s hitch
    // adds 0.2 s of game time but 0.5 s of real time.
    clock.DeltaTime = std::min(static_cast<float>(realSeconds), clock.MaximumDeltaTime) * clock.TimeScale;
    clock.GameTime += clock.DeltaTime;
    clock.RealTime += realSeconds;
}

void Runtime::Frame() { Frame(_settings.HeadlessStep); }

void Runtime::Frame(double realSeconds) {
    Detail::Clock& clock = Detail::TheClock();
    AdvanceClock(realSeconds);
    FlushPending();
    // Fixed steps catch up with game time; the epsilon keeps a 1/60 s frame from
    // missing its 1/60 s step to rounding.
    while (clock.FixedTime + clock.FixedDeltaTime <= clock.GameTime + 1e-7) {
        // With a step of 0.02, game time moving from 0 to 0.05 runs two steps and leaves 0.01 for
        // later frames. When game time stands still, no step runs.
        clock.FixedTime += clock.FixedDeltaTime;
        clock.InFixedStep = true;
        RunList(FrameList::FixedUpdate);
        for (std::size_t i = 0; i < _systems.size(); ++i) Guarded([&] { _systems[i]->FixedStep(); });
        clock.InFixedStep = false;
    }
    // Flushes again so that components enabled during the fixed steps are started and get their
    // Update in this same frame.
    FlushPending();
    for (std::size_t i = 0; i < _systems.size(); ++i) Guarded([&] { _systems[i]->PreUpdate(); });
    RunList(FrameList::Update);
    _routines.Tick();
    RunList(FrameList::LateUpdate);
    for (std::size_t i = 0; i < _systems.size(); ++i) Guarded([&] { _systems[i]->PostLateUpdate(); });
    // Runs after all callbacks of the frame, so an object whose destruction was requested in
    // Update still exists through LateUpdate.
    ProcessDestroyQueue();
    if (_sceneRequested) {
        // Cleared before loading, so a request made by the new scene's own callbacks is kept for
        // the next frame.
        _sceneRequested = false;
        // Passes a copy, because LoadScene takes a view and a callback may overwrite
        // `_requestedScene` while the load is running.
        LoadScene(std::string(_requestedScene));
    }
}

void Runtime::RunFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

void Runtime::RunList(FrameList kind) {
    std::vector<Component*>& list = _lists[static_cast<std::size_t>(kind)];
    // The list does not grow during the walk (additions wait for the next flush);
    // removals leave a null hole.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Read afresh at each step, since an earlier component's callback may have disabled this
        // one and nulled its entry.
        Component* component = list[i];
        if (!component) continue;
        try {
            if (kind == FrameList::Update)
                component->Update();
            else if (kind == FrameList::LateUpdate)
                component->LateUpdate();
            else
                component->FixedUpdate();
        } catch (const std::exception& exception) {
            Debug::LogException(exception);
        }
    }
}

std::size_t Runtime::FrameListSize(FrameList kind) const {
    const auto index = static_cast<std::size_t>(kind);
    return _lists[index].size() - _holes[index];
}

// Works in two phases: pending components get their Start and are queued in _adds, then each frame
// list is rebuilt with its additions. It must not run inside RunList, whose positions it changes.
void Runtime::FlushPending() {
    if (!_pendingStart.empty()) {
        // Components destroyed before their first update left holes.
        std::erase(_pendingStart, nullptr);
        std::stable_sort(_pendingStart.begin(), _pendingStart.end(), EarlierOrder);
        // Start may enable more components; those are appended and started here too.
        for (std::size_t i = 0; i < _pendingStart.size(); ++i) {
            Component* component = _pendingStart[i];
            if (!component) continue;
            // The entry and its flag are cleared together before Start runs, so a component that
            // is disabled and enabled again can be queued anew.
            _pendingStart[i] = nullptr;
            component->_inPendingStart = false;
            if (!component->_enableCalled) continue;  // queued again when re-enabled
            if (!component->_started) {
                // Set before the call, so Start is not repeated even if it throws or toggles the
                // component.
                component->_started = true;
                Guarded([&] { component->Start(); });
            }
            // Start may have disabled its own component, which then must not enter the frame
            // lists.
            if (!component->_enableCalled) continue;
            for (std::size_t kind = 0; kind < kFrameListCount; ++kind) {
                const bool declared = component->_callbacks & FrameListFlag(static_cast<FrameList>(kind));
                if (declared && component->_slots[kind] == -1) {
                    component->_slots[kind] = kQueued;
                    _adds[kind].push_back(component);
                }
            }
        }
        _pendingStart.clear();
    }
    for (std::size_t kind = 0; kind < kFrameListCount; ++kind) {
        std::vector<Component*>& adds = _adds[kind];
        // Without additions or holes the list and its slots are already right, so it is left
        // alone.
        if (adds.empty() && _holes[kind] == 0) continue;
        // Disabling a queued component resets its slot to -1, which is how its stale entry is
        // recognised here.
        std::erase_if(adds, [&](Component* c) { return c->_slots[kind] != kQueued; });
        std::stable_sort(adds.begin(), adds.end(), EarlierOrder);
        std::vector<Component*> merged;
        // Merges two sorted sequences, dropping holes. An addition goes in front only if it is
        // strictly earlier: existing orders 0 and 10 with additions 5 and 10 give 0, 5, the old
        // 10, then the new 10.
        merged.reserve(_lists[kind].size() - _holes[kind] + adds.size());
        std::size_t next = 0;
        for (Component* existing : _lists[kind]) {
            if (!existing) continue;
            while (next < adds.size() && EarlierOrder(adds[next], existing)) merged.push_back(adds[next++]);
            merged.push_back(existing);
        }
        while (next < adds.size()) merged.push_back(adds[next++]);
        // Every position may have shifted, so all slots are renumbered. DisableComponent and
        // Forget rely on a slot being the exact index.
        for (std::size_t i = 0; i < merged.size(); ++i) merged[i]->_slots[kind] = static_cast<std::int32_t>(i);
        _lists[kind].swap(merged);
        _holes[kind] = 0;
        adds.clear();
    }
}

// ---------------------------------------------------------------------------
// Lifecycle

void Runtime::ComponentAdded(Component& component) {
    GameObject& object = component.GetGameObject();
    // A component left out here is activated later, by EndBatch or by HierarchyChanged when its
    // object becomes active.
    if (_batch > 0 || !object._scene || !object._scene->IsLive() || !object._activeInHierarchy) return;
    ActivateComponent(component);
}

void Runtime::ComponentEnabledChanged(Component& component) {
    GameObject& object = component.GetGameObject();
    // Disabling takes effect even inside a batch or on an inactive object; DisableComponent
    // ignores a component that had no OnEnable.
    if (!component._enabled) {
        DisableComponent(component, false);
        return;
    }
    if (_batch > 0 || !object._scene || !object._scene->IsLive() || !object._activeInHierarchy) return;
    ActivateComponent(component);
}

// Awake runs even for a disabled component, as long as its object is active. The conditions for
// enabling are tested only afterwards, because Awake may disable the component, deactivate its
// object or request its destruction.
void Runtime::ActivateComponent(Component& component) {
    if (!component._awoken) {
        component._awoken = true;
        Guarded([&] { component.Awake(); });
    }
    if (component._enabled && !component._enableCalled && !component._destroyRequested &&
        component.GetGameObject()._activeInHierarchy)
        EnableComponent(component);
}

void Runtime::EnableComponent(Component& component) {
    // Set before OnEnable, so that a disable from within the callback is seen as a real one and
    // runs OnDisable.
    component._enableCalled = true;
    Guarded([&] { component.OnEnable(); });
    if (!component._enableCalled) return;  // disabled again inside OnEnable
    // A component that has not started goes through the Start queue; one that has goes straight to
    // the frame lists. Either way it gets its first frame callback only after the next flush.
    if (!component._started) {
        if (!component._inPendingStart) {
            component._inPendingStart = true;
            _pendingStart.push_back(&component);
        }
        return;
    }
    for (std::size_t kind = 0; kind < kFrameListCount; ++kind) {
        const bool declared = component._callbacks & FrameListFlag(static_cast<FrameList>(kind));
        if (declared && component._slots[kind] == -1) {
            component._slots[kind] = kQueued;
            _adds[kind].push_back(&component);
        }
    }
}

void Runtime::DisableComponent(Component& component, bool deactivating) {
    // Pairs the callbacks: OnDisable runs only after an OnEnable. Clearing the flag before the
    // callback also makes a nested disable return here.
    if (!component._enableCalled) return;
    component._enableCalled = false;
    for (std::size_t kind = 0; kind < kFrameListCount; ++kind) {
        std::int32_t& slot = component._slots[kind];
        if (slot >= 0) {
            // Nulled, not erased, so RunList can be walking this list and the slots of the other
            // components stay correct.
            _lists[kind][static_cast<std::size_t>(slot)] = nullptr;
            ++_holes[kind];
        }
        slot = -1;
    }
    // Merely disabling a component keeps its routines running; deactivating its object stops them,
    // but leaves delayed calls pending.
    if (deactivating) _routines.StopAll(component, false);
    Guarded([&] { component.OnDisable(); });
}

void Runtime::HierarchyChanged(GameObject& object) {
    if (!object._scene || !object._scene->IsLive() || _batch > 0) return;
    const Transform* parent = object._transform.Parent();
    // A root counts as having an active parent, so only its own _activeSelf decides.
    const bool parentActive = parent ? parent->GetGameObject()._activeInHierarchy : true;

    struct Walk {
        Runtime& Self;
        void operator()(GameObject& node, bool parentIsActive) const {
            const bool now = parentIsActive && node._activeSelf;
            // An unchanged node ends the descent. If a parent is activated but this child has
            // _activeSelf off, nothing below the child changes either.
            if (now == node._activeInHierarchy) return;
            node._activeInHierarchy = now;
            if (now) {
                // Parent first; a callback that deactivates the object ends the walk.
                for (std::size_t i = 0; i < node._components.size() && node._activeInHierarchy; ++i)
                    Self.ActivateComponent(*node._components[i]);
                for (std::size_t i = 0; i < node._transform._children.size(); ++i)
                    (*this)(*node._transform._children[i], node._activeInHierarchy);
            } else {
                // Children first: the reverse of activation.
                for (std::size_t i = 0; i < node._transform._children.size(); ++i)
                    (*this)(*node._transform._children[i], false);
                // Routines stop with their object, whether or not the component was enabled.
                for (std::size_t i = 0; i < node._components.size(); ++i) {
                    Self.DisableComponent(*node._components[i], true);
                    Self._routines.StopAll(*node._components[i], false);
                }
            }
        }
    };
    Walk{*this}(object, parentActive);
}

void Runtime::EndBatch(std::vector<GameObject*> roots) {
    assert(_batch > 0);
    // Batches nest, and only the call that brings the counter back to zero activates anything.
    if (--_batch > 0) return;
    ActivateTrees(roots);
}

// Marks all objects active first and collects their components, then wakes them. An Awake can thus
// find the other objects of the batch already active, and the order follows EarlierOrder across
// all trees, not the hierarchy.
void Runtime::ActivateTrees(const std::vector<GameObject*>& roots) {
    std::vector<Component*> order;
    struct Mark {
        std::vector<Component*>& Order;
        void operator()(GameObject& node, bool parentIsActive) const {
            const bool now = parentIsActive && node._activeSelf;
            // Objects that were already active add nothing, so their components are not activated
            // a second time.
            if (now && !node._activeInHierarchy) {
                node._activeInHierarchy = true;
                for (auto& component : node._components) Order.push_back(component.get());
            }
            for (auto& child : node._transform._children) (*this)(*child, node._activeInHierarchy);
        }
    };
    for (GameObject* root : roots) {
        if (!root->_scene || !root->_scene->IsLive()) continue;
        const Transform* parent = root->_transform.Parent();
        Mark{order}(*root, parent ? parent->GetGameObject()._activeInHierarchy : true);
    }
    std::stable_sort(order.begin(), order.end(), EarlierOrder);
    for (Component* component : order)
        if (component->GetGameObject()._activeInHierarchy) ActivateComponent(*component);
}

// Works from the leaves up and leaves _activeSelf as it is. With `destroying`, delayed calls are
// cancelled along with the routines.
void Runtime::DeactivateTree(GameObject& object, bool destroying) {
    for (std::size_t i = 0; i < object._transform._children.size(); ++i)
        DeactivateTree(*object._transform._children[i], destroying);
    object._activeInHierarchy = false;
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component& component = *object._components[i];
        DisableComponent(component, true);
        _routines.StopAll(component, destroying);
    }
}

// Runs the OnDestroy callbacks and removes the Runtime's pointers to the components, but frees no
// memory; the caller releases the tree afterwards.
void Runtime::DestroyTree(GameObject& object) {
    object._destroyRequested = true;
    for (std::size_t i = 0; i < object._transform._children.size(); ++i) DestroyTree(*object._transform._children[i]);
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component& component = *object._components[i];
        component._destroyRequested = true;
        // OnDestroy pairs with Awake, so a component that was never awake gets none. Clearing the
        // flag first keeps it from running twice.
        if (component._awoken) {
            component._awoken = false;
            Guarded([&] { component.OnDestroy(); });
        }
        _routines.StopAll(component, true);  // also what OnDestroy may have scheduled
        Forget(component);
    }
}

// Removes the raw pointers held in the frame lists, the additions and the Start queue. It must run
// before the component is freed, or the next flush or frame would use a dangling pointer.
void Runtime::Forget(Component& component) {
    for (std::size_t kind = 0; kind < kFrameListCount; ++kind) {
        std::int32_t& slot = component._slots[kind];
        if (slot >= 0) {
            _lists[kind][static_cast<std::size_t>(slot)] = nullptr;
            ++_holes[kind];
        }
        slot = -1;  // a queued addition is dropped at the next flush
    }
    for (std::size_t kind = 0; kind < kFrameListCount; ++kind) std::erase(_adds[kind], &component);
    if (component._inPendingStart) {
        // Replaced by null so that positions hold, since FlushPending may be walking this queue by
        // index.
        std::replace(_pendingStart.begin(), _pendingStart.end(), &component, static_cast<Component*>(nullptr));
        component._inPendingStart = false;
    }
}

void Runtime::DestroyImmediate(GameObject& object) {
    // The id is taken up front because the callbacks below may free the object, after which only
    // the id can be asked.
    const ObjectId id = object.Id();
    DeactivateTree(object, true);
    DestroyTree(object);
    if (!Object::IsAlive(id)) return;
    auto& siblings = object._transform.SiblingList();
    auto found = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &object; });
    if (found == siblings.end()) return;
    // Ownership leaves the sibling list before the object dies, so the list holds no
    // half-destroyed entry while destructors run.
    std::unique_ptr<GameObject> owned = std::move(*found);
    siblings.erase(found);
    owned.reset();
}

void Runtime::DestroyComponentNow(Component& component) {
    GameObject& object = component.GetGameObject();
    component._destroyRequested = true;
    DisableComponent(component, true);
    _routines.StopAll(component, true);
    if (component._awoken) {
        component._awoken = false;
        Guarded([&] { component.OnDestroy(); });
    }
    // OnDestroy may have started routines or delayed calls, and their entries would keep a pointer
    // to a freed owner.
    _routines.StopAll(component, true);
    Forget(component);
    auto found = std::find_if(object._components.begin(), object._components.end(),
                              [&](const auto& p) { return p.get() == &component; });
    if (found != object._components.end()) object._components.erase(found);
}

void Runtime::RequestDestroy(GameObject& object) {
    if (object._destroyRequested) return;
    object._destroyRequested = true;
    // The id is stored beside the pointer so that the queue can tell whether the target still
    // exists before touching it.
    _destroyQueue.push_back({object.Id(), &object, nullptr});
}

void Runtime::RequestDestroy(Component& component) {
    if (component._destroyRequested) return;
    component._destroyRequested = true;
    _destroyQueue.push_back({component.Id(), nullptr, &component});
}

void Runtime::ProcessDestroyQueue() {
    for (std::size_t i = 0; i < _destroyQueue.size(); ++i) {
        // Copied and reached by index, because callbacks may append requests and reallocate the
        // queue. Those additions are handled in this same pass.
        const DestroyRequest request = _destroyQueue[i];
        // The target may already be gone, for example a child freed together with its parent
        // earlier in the queue.
        if (!Object::IsAlive(request.Id)) continue;
        if (request.Object)
            DestroyImmediate(*request.Object);
        else
            DestroyComponentNow(*request.Part);
    }
    _destroyQueue.clear();
}

// ---------------------------------------------------------------------------
// Scenes

void Runtime::UnloadScene(Scene& scene) {
    // Every component of the scene is disabled before any is destroyed, and all are
    // gone before the next scene's components are created.
    while (!scene._roots.empty()) {
        // Takes a snapshot of the roots with their ids, since callbacks may free or add some.
        // Roots added meanwhile are handled by another round of the loop.
        std::vector<ObjectId> ids;
        std::vector<GameObject*> roots;
        for (auto& root : scene._roots) {
            roots.push_back(root.get());
            ids.push_back(root->Id());
        }
        for (std::size_t i = 0; i < roots.size(); ++i)
            if (Object::IsAlive(ids[i])) DeactivateTree(*roots[i], true);
        for (std::size_t i = 0; i < roots.size(); ++i)
            if (Object::IsAlive(ids[i])) DestroyTree(*roots[i]);
        // Only roots from the snapshot are freed here; newer ones have not had their callbacks
        // yet.
        std::erase_if(scene._roots, [&](const std::unique_ptr<GameObject>& root) {
            return std::find(roots.begin(), roots.end(), root.get()) != roots.end();
        });
    }
    // By index: a system may remove itself (or add another) from its callback.
    for (std::size_t i = 0; i < _systems.size(); ++i) Guarded([&] { _systems[i]->SceneUnloaded(scene); });
}

Scene& Runtime::CreateScene(std::string name) {
    if (_activeOwned) UnloadScene(*_activeOwned);
    _activeOwned = std::make_unique<Scene>(std::move(name), "", true);
    _active = _activeOwned.get();
    return *_active;
}

bool Runtime::LoadScene(std::string_view nameOrPath) {
    ++_sceneLoads;
    SceneSource::Entry entry;
    // Resolved before anything is unloaded, so an unknown name leaves the current scene running.
    if (!_source || !_source->Resolve(nameOrPath, entry)) {
        Debug::LogError("Scene '" + std::string(nameOrPath) +
                        "' couldn't be loaded because it is not in the scene list (assets/scenes.json)");
        return false;
    }
    if (_activeOwned) UnloadScene(*_activeOwned);
    _activeOwned = std::make_unique<Scene>(entry.Name, entry.Path, true);
    _active = _activeOwned.get();
    // Holds back Awake and OnEnable until the scene is fully populated, so they can find objects
    // created after their own.
    BeginBatch();
    bool populated = false;
    try {
        populated = _source->Populate(*_active);
    } catch (const std::exception& exception) {
        Debug::LogException(exception);
    }
    // Also reached when Populate throws: the batch must be closed, and whatever was created is
    // activated although the result is false.
    std::vector<GameObject*> roots;
    for (auto& root : _active->_roots) roots.push_back(root.get());
    EndBatch(std::move(roots));
    return populated;
}

void Runtime::RequestLoadScene(std::string_view nameOrPath) {
    // Only the latest request of a frame counts, as each one overwrites the name.
    _requestedScene = std::string(nameOrPath);
    _sceneRequested = true;
}

std::vector<Scene*> Runtime::LoadedScenes() const {
    std::vector<Scene*> scenes;
    if (_active) scenes.push_back(_active);
    scenes.push_back(_persistent.get());
    return scenes;
}

void Runtime::MarkPersistent(GameObject& object) {
    // The whole tree moves with its root, even when called for a child. Only ownership and _scene
    // change; no lifecycle callback runs.
    GameObject& root = object._transform.Root().GetGameObject();
    if (root._scene == _persistent.get() || !root._scene) return;
    auto& roots = root._scene->_roots;
    auto found = std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == &root; });
    if (found == roots.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*found);
    roots.erase(found);
    struct Move {
        Scene* Target;
        void operator()(GameObject& node) const {
            node._scene = Target;
            for (auto& child : node._transform._children) (*this)(*child);
        }
    };
    Move{_persistent.get()}(root);
    _persistent->_roots.push_back(std::move(owned));
}

// ---------------------------------------------------------------------------
// Application

namespace {
template <class Call>
void ForEachEnabled(const std::vector<Scene*>& scenes, Call&& call) {
    // Collects every target before calling any. A callback may destroy other components, and their
    // Ref then answers null and is skipped.
    std::vector<Ref<Component>> targets;
    for (Scene* scene : scenes) {
        std::vector<Component*> found;
        scene->FindObjectsOfType<Component>(found, false);
        for (Component* component : found)
            if (component->IsActiveAndEnabled()) targets.emplace_back(component);
    }
    for (const Ref<Component>& target : targets)
        if (Component* component = target.Get()) Guarded([&] { call(*component); });
}
}  // namespace

void Runtime::SetPaused(bool paused) {
    ForEachEnabled(LoadedScenes(), [&](Component& component) { component.OnApplicationPause(paused); });
}

void Runtime::Quit() {
    if (_quit) return;
    // Set first, so a Quit from within a callback returns at once. Every enabled component hears
    // OnApplicationQuit before the first scene is unloaded.
    _quit = true;
    ForEachEnabled(LoadedScenes(), [](Component& component) { component.OnApplicationQuit(); });
    if (_activeOwned) UnloadScene(*_activeOwned);
    UnloadScene(*_persistent);
}

void Runtime::AddSystem(RuntimeSystem& system) { _systems.push_back(&system); }
void Runtime::RemoveSystem(RuntimeSystem& system) { std::erase(_systems, &system); }

// ---------------------------------------------------------------------------

void AttachToCurrentRuntime(RuntimeSystem& system, Runtime*& attachedTo) {
    Runtime* runtime = Runtime::CurrentOrNull();
    if (!runtime || runtime == attachedTo) return;
    // Removing first keeps the system from being registered twice and so called twice per frame.
    runtime->RemoveSystem(system);
    runtime->AddSystem(system);
    attachedTo = runtime;
}

// These free functions need an existing Runtime, since Runtime::Current asserts that there is one.
void Destroy(GameObject& object) { Detail::RuntimeHooks::RequestDestroy(Runtime::Current(), object); }
void Destroy(Component& component) { Detail::RuntimeHooks::RequestDestroy(Runtime::Current(), component); }
void DontDestroyOnLoad(GameObject& object) { Detail::RuntimeHooks::MarkPersistent(Runtime::Current(), object); }

}  // namespace Engine
