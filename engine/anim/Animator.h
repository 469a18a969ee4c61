// The Animator component: plays an AnimatorController on its object. Game code
// sets the controller's parameters by name (or by id from StringToHash); once per
// frame, in LateUpdate before the game's own late updates, the animator advances
// its state by the frame's game time, takes the first transition whose conditions
// hold, and poses the object's named children, cross-fading between states.
//
//     auto& animator = *caveman.GetComponentInChildren<Engine::Animator>();
//     animator.SetFloat("Offset", Random::Range(0.0f, 1.0f));
//     animator.SetBool("isRunning", moved);
//     animator.SetTrigger("chop");
//
// Rules:
// - A trigger stays set until a transition that tests it is taken, or ResetTrigger.
// - A cross-fade in progress is not interrupted; transitions are tested again once
//   it has finished (a bool or trigger that asked meanwhile is still there).
// - At most one transition is taken per update.
// - Rest pose: each posed child's local transform at the animator's first update;
//   poses are relative to it. Children no state of the current controller poses
//   are not touched; a child only some states pose returns to rest in the others
//   (its active flag excepted: a state that does not set it leaves it as it is).
//   A child the controller names but the object lacks is skipped (one info line).
// - A disabled animator (or one on an inactive object) holds its pose and its
//   state; game time passing meanwhile is not made up.
// - An unknown parameter name, or a call of the wrong kind ("SetInteger" on a
//   Float), is ignored with one warning per name and controller.
//
// Budget: a steady update allocates nothing; parameters are found by a hash and a
// short scan of the controller's list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Engine {

class GameObject;

class Animator : public Component {
public:
    /// Before the game's late updates (cameras follow posed figures), after the bootstrap.
    static constexpr int ExecutionOrder = -100;

    /// The state machine played (the designer field "Controller", an asset path).
    /// Change it through SetRuntimeAnimatorController; a direct change is picked up
    /// at the next call or update.
    std::shared_ptr<AnimatorController> Controller;
    /// Multiplies the speed of every state and cross-fade; 0 holds the animator.
    float Speed = 1;

    template <class B>
    static void Describe(B& type) {
        type.Field("Controller", &Animator::Controller).Field("Speed", &Animator::Speed);
    }

    /// The id of a parameter name, for the calls below that take an id. Stable
    /// across runs and controllers.
    static int StringToHash(std::string_view name);

    /// Sets a trigger; it stays set until a transition that tests it is taken.
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    /// Clears a trigger that no transition has used yet.
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    /// A Bool's value, or whether a Trigger is set; false when unknown.
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    /// True when the controller has a parameter of that name (no warning either way).
    bool HasParameter(std::string_view name) const;

    /// The state machine played; may be empty.
    const std::shared_ptr<AnimatorController>& RuntimeAnimatorController() const { return Controller; }
    /// Swaps the state machine: the posed children return to rest, parameters that
    /// both controllers have (same name and kind) keep their values, the others
    /// take the new defaults, and play restarts in the new default state. Empty
    /// stops the animator, leaving its children at rest.
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);

    /// The name of the state being played (the source of a cross-fade); empty
    /// without a playable controller.
    const std::string& CurrentStateName() const;
    /// Time in the current state as a fraction of its duration: 0 at entry, 1 after
    /// one pass; it goes on counting past 1 (a looping state's whole part counts cycles).
    float NormalizedTime() const;
    /// True while a cross-fade runs; NextStateName() names its destination.
    bool IsInTransition() const;
    const std::string& NextStateName() const;
    /// Jumps to a state at once (no cross-fade), at a normalised time.
    void Play(std::string_view state, float normalizedTime = 0);
    /// Returns the posed children to rest and finds them again at the next update,
    /// taking their transforms then as the new rest pose (after a figure's parts changed).
    void Rebind();

    /// Advances and poses by `deltaSeconds` of game time; LateUpdate calls it with
    /// the frame's time. Public for tools that pose a figure without running frames.
    void Advance(float deltaSeconds);

    void Awake() override;
    void LateUpdate() override;

private:
    struct Value {
        float Float = 0;
        int Int = 0;
        bool Bool = false;  // Bool and Trigger
    };
    struct Playing {
        int State = -1;
        float Normalized = 0;
    };
    struct Binding {
        Ref<GameObject> Object;  // empty when the child is missing or was destroyed
        std::uint8_t Channels = 0;
        Vector3 RestPosition{0};
        Quaternion RestRotation = Math::Identity();
        Vector3 RestScale{1};
        bool RestActive = true;
    };
    struct Sample {
        Vector3 Position{0};
        Vector3 Euler{0};
        Vector3 Scale{1};
        std::int8_t Active = -1;  // -1: the state leaves it alone
    };

    /// Brings the played state in line with `Controller`; false when nothing plays.
    bool Sync();
    /// Index of the parameter for a call (`accepted`: a bit per parameter type the
    /// call works on), or -1 after the warning it deserves.
    int Resolve(std::string_view name, int id, bool byId, std::uint8_t accepted, const char* call) const;
    void Bind();
    void RestoreRest();
    void Enter(int state, float normalized);
    float StateSpeed(int state) const;
    bool ConditionsHold(int transition) const;
    bool ExitTimeReached(int transition, float previous) const;
    bool TryTransitions(float previous);
    void Take(int transition);
    void SampleState(const Playing& playing, std::vector<Sample>& into) const;
    void ApplyPose();

    std::shared_ptr<AnimatorController> _playing;  // what the state below belongs to
    std::vector<Value> _values;
    Playing _current;
    Playing _next;
    bool _inTransition = false;
    float _blendElapsed = 0;
    float _blendDuration = 0;
    bool _bound = false;
    mutable bool _warnedNoController = false;
    std::vector<Binding> _bindings;
    std::vector<Sample> _from;
    std::vector<Sample> _to;
};

}  // namespace Engine
