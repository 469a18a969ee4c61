// The enabled instance of a component type that play asks for often (a scene's hit
// display, its celebrations): the component tells it when it is enabled and
// disabled, so asking costs nothing, where a search walks every object of the loaded
// scenes (a millisecond or more in a full scene, each hit or each unit loaded).
//     void OnEnable() override { ActiveInstance<HurtDisplay>::Enabled(*this); }
//     void OnDisable() override { ActiveInstance<HurtDisplay>::Disabled(*this); }
//     HurtDisplay* display = ActiveInstance<HurtDisplay>::Get();
// With several enabled, the last one enabled answers; when it goes, another enabled
// one (found by one search) takes its place.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace Engine {

template <class T>
class ActiveInstance {
public:
    /// The enabled instance, or null when none is.
    static T* Get() {
        T* current = _current.Get();
        return current && current->IsActiveAndEnabled() ? current : nullptr;
    }
    static void Enabled(T& instance) { _current = instance; }
    static void Disabled(T& instance) {
        if (_current.Get() != &instance) return;
        _current.Reset();
        if (!Runtime::CurrentOrNull()) return;
        for (T* other : FindObjectsOfType<T>())
            if (other != &instance && other->IsActiveAndEnabled()) _current = *other;
    }

private:
    static inline Ref<T> _current;
};

}  // namespace Engine
