// The Runtime's side door for the engine itself: the scene objects (GameObject,
// Transform, Component) report what changed, scene loading and instantiation build
// trees without lifecycle calls until they are whole, and Destroy and
// DontDestroyOnLoad queue their work. Engine files and tests include this header;
// game code calls the public Runtime and the free functions in Runtime.h instead.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Runtime.h"

namespace Engine::Detail {

struct RuntimeHooks {
    static void ComponentAdded(Runtime& runtime, Component& component) { runtime.ComponentAdded(component); }
    static void ComponentEnabledChanged(Runtime& runtime, Component& component) {
        runtime.ComponentEnabledChanged(component);
    }
    static void HierarchyChanged(Runtime& runtime, GameObject& object) { runtime.HierarchyChanged(object); }
    /// Frees the object (or component) at the end of the frame.
    static void RequestDestroy(Runtime& runtime, GameObject& object) { runtime.RequestDestroy(object); }
    static void RequestDestroy(Runtime& runtime, Component& component) { runtime.RequestDestroy(component); }
    static void DestroyImmediate(Runtime& runtime, GameObject& object) { runtime.DestroyImmediate(object); }
    static void MarkPersistent(Runtime& runtime, GameObject& object) { runtime.MarkPersistent(object); }
    /// While a batch is open, new objects and components are built without
    /// lifecycle calls; closing the outermost one starts them in execution order.
    static void BeginBatch(Runtime& runtime) { runtime.BeginBatch(); }
    static void EndBatch(Runtime& runtime, std::vector<GameObject*> roots) { runtime.EndBatch(std::move(roots)); }
};

}  // namespace Engine::Detail
