// The Runtime owns the loaded scenes, the frame lists and the routine scheduler,
// and runs frames. One frame, in order:
//   1. the clock advances (game time by the step times the time scale)
//   2. pending Start calls, in execution order
//   3. zero or more fixed steps: FixedUpdate, then each system's FixedStep (physics)
//   4. pending Start calls again; then each system's PreUpdate
//   5. Update
//   6. routine steps and delayed calls that are due
//   7. LateUpdate, then each system's PostLateUpdate (drawing)
//   8. destruction requested during the frame, then a requested scene load
// Callbacks of one kind run in execution order (lower first), then in the order
// the components were enabled. A failure escaping a callback is written to the
// exception log and the frame goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace Engine {

namespace Detail {
struct RuntimeHooks;
}

/// A part of the engine that works once per frame at fixed points (physics,
/// navigation, drawing). Systems are not owned by the Runtime.
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    virtual void FixedStep() {}
    virtual void PreUpdate() {}
    virtual void PostLateUpdate() {}
    /// Called after a scene's objects were all disabled and destroyed.
    virtual void SceneUnloaded(Scene& /*scene*/) {}
};

/// Where scenes come from: the data layer resolves a name or a path and fills the
/// new scene with its objects (without running their lifecycle).
class SceneSource {
public:
    virtual ~SceneSource() = default;
    struct Entry {
        std::string Name;
        std::string Path;
    };
    /// The scene meant by a name ("CampScene") or a path ("0_Project/Scenes/CampScene").
    virtual bool Resolve(std::string_view nameOrPath, Entry& entry) const = 0;
    /// Creates the scene's objects; reports bad content itself. False: nothing usable.
    virtual bool Populate(Scene& scene) = 0;
};

struct RuntimeSettings {
    bool Headless = true;
    /// Seconds of real time one headless frame lasts.
    float HeadlessStep = 1.0f / 60.0f;
};

class Runtime {
public:
    explicit Runtime(RuntimeSettings settings = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The one runtime of the process; it must exist.
    static Runtime& Current();
    static Runtime* CurrentOrNull();

    /// Runs one frame; headless frames last the step, windowed ones `realSeconds`.
    void Frame();
    void Frame(double realSeconds);
    void RunFrames(int count);

    // Scenes
    void SetSceneSource(SceneSource* source) { _source = source; }
    /// Makes an empty live scene and makes it the active one (tests, tools).
    Scene& CreateScene(std::string name);
    /// Unloads the active scene, then loads and starts the named one at once.
    /// False (with an error line) when the scene is unknown or cannot be built.
    bool LoadScene(std::string_view nameOrPath);
    /// Loads the scene at the end of the current frame.
    void RequestLoadScene(std::string_view nameOrPath);
    /// How many scene loads began so far (by LoadScene, or a request at a frame's end),
    /// whether or not they succeeded; a frame that raised it loaded a scene.
    std::uint64_t SceneLoadCount() const { return _sceneLoads; }
    Scene* ActiveScene() const { return _active; }
    /// The scene of objects that survive scene loads.
    Scene& PersistentScene() { return *_persistent; }
    /// Loaded scenes in search order: the active scene, then the persistent one.
    std::vector<Scene*> LoadedScenes() const;

    // Application
    /// Delivers OnApplicationPause to every enabled component.
    void SetPaused(bool paused);
    /// Delivers OnApplicationQuit, then unloads every scene.
    void Quit();
    bool HasQuit() const { return _quit; }

    void AddSystem(RuntimeSystem& system);
    void RemoveSystem(RuntimeSystem& system);
    RoutineScheduler& Routines() { return _routines; }

    /// Number of components called each frame (or fixed step) from one list.
    std::size_t FrameListSize(FrameList kind) const;

private:
    // The engine's own scene objects report their changes through these (see
    // engine/core/detail/RuntimeHooks.h); game code reaches none of them.
    friend struct Detail::RuntimeHooks;
    void ComponentAdded(Component& component);
    void ComponentEnabledChanged(Component& component);
    void HierarchyChanged(GameObject& object);
    void RequestDestroy(GameObject& object);
    void RequestDestroy(Component& component);
    void DestroyImmediate(GameObject& object);
    void MarkPersistent(GameObject& object);
    void BeginBatch() { ++_batch; }
    void EndBatch(std::vector<GameObject*> roots);

    static bool EarlierOrder(const Component* a, const Component* b) {
        return a->_executionOrder < b->_executionOrder;
    }
    void ActivateTrees(const std::vector<GameObject*>& roots);
    void ActivateComponent(Component& component);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component, bool deactivating);
    void DeactivateTree(GameObject& object, bool destroying);
    void DestroyTree(GameObject& object);
    void DestroyComponentNow(Component& component);
    void Forget(Component& component);
    void UnloadScene(Scene& scene);
    void FlushPending();
    void RunList(FrameList kind);
    void ProcessDestroyQueue();
    void AdvanceClock(double realSeconds);

    RuntimeSettings _settings;
    std::unique_ptr<Scene> _activeOwned;
    Scene* _active = nullptr;
    std::unique_ptr<Scene> _persistent;
    SceneSource* _source = nullptr;
    std::string _requestedScene;
    bool _sceneRequested = false;
    std::uint64_t _sceneLoads = 0;
    bool _quit = false;
    int _batch = 0;

    RoutineScheduler _routines;
    std::vector<RuntimeSystem*> _systems;

    std::vector<Component*> _lists[kFrameListCount];
    std::vector<Component*> _adds[kFrameListCount];
    std::size_t _holes[kFrameListCount] = {0, 0, 0};
    std::vector<Component*> _pendingStart;

    struct DestroyRequest {
        ObjectId Id;
        GameObject* Object = nullptr;
        Component* Part = nullptr;
    };
    std::vector<DestroyRequest> _destroyQueue;
};

/// Adds `system` to the current Runtime unless `attachedTo` already names it, and
/// records it there. Lazily created per-Runtime systems (tweens, tasks, navigation)
/// call this on first use; a Runtime that quit may still list the system, so it is
/// never listed twice. Each such system is reached through a static Current() (the
/// one serving the current Runtime), and CurrentOrNull() where "none yet" matters.
void AttachToCurrentRuntime(RuntimeSystem& system, Runtime*& attachedTo);

/// Frees an object (with its children) or a component at the end of the frame.
void Destroy(GameObject& object);
void Destroy(Component& component);
/// Keeps a root object (and its children) alive across scene loads.
void DontDestroyOnLoad(GameObject& object);

/// Every component of type T in the loaded scenes, in search order.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> result;
    for (Scene* scene : Runtime::Current().LoadedScenes()) scene->FindObjectsOfType<T>(result, includeInactive);
    return result;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (Scene* scene : Runtime::Current().LoadedScenes()) {
        std::vector<T*> found;
        scene->FindObjectsOfType<T>(found, includeInactive);
        if (!found.empty()) return found.front();
    }
    return nullptr;
}

class SceneManager {
public:
    /// Loads a scene by name or path at the end of the frame.
    static void LoadScene(std::string_view nameOrPath) { Runtime::Current().RequestLoadScene(nameOrPath); }
    static Scene* GetActiveScene() { return Runtime::Current().ActiveScene(); }
};

}  // namespace Engine
