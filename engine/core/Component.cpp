/*
 * Passes a component's enable switch, coroutines and delayed calls on to the current Runtime, with
 * the component as their owner. The routine calls go through Runtime::Current(), whereas
 * SetEnabled checks whether a Runtime exists and still stores the flag without one.
 */
#include "engine/core/Component.h"

#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/detail/RuntimeHooks.h"

namespace Engine {

Component::~Component() {
    assert(_routines == 0 && "a component is freed with routines still scheduled");
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    // Stored before the hook runs, so that the hook sees the new value.
    _enabled = enabled;
    if (!_gameObject) return;  // not attached yet: the flag is read when it is added
    if (Runtime* runtime = Runtime::CurrentOrNull()) Detail::RuntimeHooks::ComponentEnabledChanged(*runtime, *this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    // The object is read without a null check, so the component must already be attached.
    if (!_gameObject->ActiveInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + _gameObject->Name() +
                        "' is inactive!");
        return {};
    }
    return Runtime::Current().Routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (handle) Runtime::Current().Routines().Stop(handle);
}

void Component::StopAllCoroutines() { Runtime::Current().Routines().StopAll(*this, false); }

void Component::Invoke(std::function<void()> action, float delaySeconds) {
    Runtime::Current().Routines().Invoke(*this, std::move(action), delaySeconds);
}

void Component::CancelInvoke() { Runtime::Current().Routines().CancelInvokes(*this); }

}  // namespace Engine
