// Components: behaviour attached to a scene object, with the lifecycle the game
// relies on. The engine calls, for a component on an object in a loaded scene:
//   Awake       once, when the object is first active in the hierarchy
//   OnEnable    each time the component becomes enabled on an active object
//   Start       once, before the component's first FixedUpdate or Update
//   FixedUpdate each fixed physics step; Update once per frame; LateUpdate after
//               every Update of the frame and the routines' steps
//   OnTriggerEnter / OnTriggerExit from the physics layer
//   OnApplicationPause / OnApplicationQuit
//   OnDisable   when disabled, when its object (or a parent) is deactivated, and
//               before destruction
//   OnDestroy   at destruction (at the end of the frame it was requested in),
//               only for components that were awoken
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class Collider;
class Runtime;

/// The frame callbacks a component type may declare; the Runtime keeps one list of
/// callers for each. The value numbers the list; FrameListFlag gives the bit a
/// type's callback mask holds for it.
enum class FrameList : std::uint8_t { FixedUpdate, Update, LateUpdate };
inline constexpr std::size_t kFrameListCount = 3;
constexpr std::uint8_t FrameListFlag(FrameList list) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(list));
}

class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const { return *_transform; }

    /// The component's own switch; a disabled component gets no frame callbacks.
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// True between OnEnable and OnDisable: enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return _enableCalled; }

    // Lifecycle hooks; the engine calls only those a component type declares.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// Starts a routine on this component; its first step runs inside this call.
    /// Refused with an error line when the object is inactive (the routine never runs).
    RoutineHandle StartCoroutine(Routine routine);
    /// Stops one routine without running its remaining steps; a finished one is ignored.
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    /// Calls `action` once after `delaySeconds` of game time, unless the component is
    /// destroyed first or CancelInvoke is called.
    void Invoke(std::function<void()> action, float delaySeconds);
    void CancelInvoke();

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Runtime;
    friend class RoutineScheduler;

    GameObject* _gameObject = nullptr;
    Transform* _transform = nullptr;  // the object's, kept here so that asking for it costs no call
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableCalled = false;
    bool _destroyRequested = false;
    bool _inPendingStart = false;
    std::uint8_t _callbacks = 0;
    int _executionOrder = 0;
    std::int32_t _slots[kFrameListCount] = {-1, -1, -1};  // position in each frame list, or -1
    int _routines = 0;                      // running routines and pending invokes
};

namespace Detail {
// A type "declares" a hook when some class between Component and T declares it:
// then &T::Update names that class's member rather than Component's.
template <class T>
constexpr std::uint8_t CallbackMask() {
    using Hook = void (Component::*)();
    std::uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Hook>) mask |= FrameListFlag(FrameList::FixedUpdate);
    if constexpr (!std::is_same_v<decltype(&T::Update), Hook>) mask |= FrameListFlag(FrameList::Update);
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Hook>) mask |= FrameListFlag(FrameList::LateUpdate);
    return mask;
}

/// A component type may set `static constexpr int ExecutionOrder`: lower runs earlier
/// in every callback of a frame and at scene start. The default is 0.
template <class T>
constexpr int ExecutionOrderOf() {
    if constexpr (requires { T::ExecutionOrder; })
        return T::ExecutionOrder;
    else
        return 0;
}
}  // namespace Detail

}  // namespace Engine
