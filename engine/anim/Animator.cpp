/*
 * Turns a controller's compiled tables into child transforms, one Advance at a time. The public
 * calls sync first: when Controller differs from _playing, Sync puts the old children back to rest
 * and rebuilds the parameter values. From then on _values, _current and _bindings all belong to
 * the tables of _playing. Advance binds the children if needed, moves the state clocks, may take
 * one transition and hands over to ApplyPose, which samples one or two states and writes the
 * result relative to the stored rest pose. Setters only store into _values, so their effect shows
 * at the next Advance.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {
// AnimatorController::BuildTracks fills the channel masks with this same shift, so the two must
// stay alike.
constexpr std::uint8_t Bit(PoseProperty property) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(property));
}
// One bit per parameter type lets a call accept several kinds, as GetBool does with Bool and
// Trigger.
constexpr std::uint8_t Accepts(AnimatorParameterType type) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(type));
}
constexpr std::uint8_t kTrigger = Accepts(AnimatorParameterType::Trigger);
constexpr std::uint8_t kBool = Accepts(AnimatorParameterType::Bool);
constexpr std::uint8_t kInt = Accepts(AnimatorParameterType::Int);
constexpr std::uint8_t kFloat = Accepts(AnimatorParameterType::Float);
// Returned by reference when there is no state to name, so it has to outlive the call.
const std::string kNoName;
}  // namespace

int Animator::StringToHash(std::string_view name) {
    // FNV-1a, 32 bits: cheap, and the same id in every run.
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        // The cast keeps bytes above 127 from being sign-extended, which would make the id depend
        // on whether char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// Starts the default state. Parameter calls sync too, so values set before this runs are kept:
// with the controller unchanged, Sync resets nothing.
void Animator::Awake() { Sync(); }

void Animator::LateUpdate() { Advance(Time::DeltaTime()); }

bool Animator::Sync() {
    // Compares pointers, not contents, so assigning the same controller again neither restarts the
    // state nor resets parameters.
    if (_playing == Controller) return _playing && _playing->Playable();
    // Has to come before the next Bind, which would overwrite the stored rest pose and take the
    // last animated pose for the new one.
    RestoreRest();
    _inTransition = false;
    _current = {};
    // Held as locals for the matching below. Setting an empty controller and another one later
    // carries nothing over, because these values are dropped when the function returns.
    std::shared_ptr<AnimatorController> previous = std::move(_playing);
    std::vector<Value> previousValues = std::move(_values);
    _playing = Controller;
    _values.clear();
    if (!_playing) return false;
    _playing->Build();

    const auto& parameters = _playing->_parameters;
    _values.resize(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        Value& value = _values[i];
        const float fallback = parameters[i].Default;
        // All three members are filled whatever the type: an Int default of 3 gives Float 3, Int 3
        // and Bool false.
        value.Float = fallback;
        value.Int = static_cast<int>(fallback);
        value.Bool = fallback != 0 && parameters[i].Type == AnimatorParameterType::Bool;
        if (!previous) continue;
        for (std::size_t j = 0; j < previous->_parameters.size(); ++j) {
            if (previous->_parameters[j].Type == parameters[i].Type &&
                previous->Parameters[j].Name == _playing->Parameters[i].Name) {
                // The whole value is copied, so a trigger still waiting can fire in the new
                // controller.
                value = previousValues[j];
                break;
            }
        }
    }
    if (!_playing->Playable()) return false;
    Enter(_playing->_defaultState, 0);
    return true;
}

// Finds the index into _values for the setters and getters, which touch _values only when it is 0
// or more. The index holds only until the controller changes, since Sync then rebuilds the list.
int Animator::Resolve(std::string_view name, int id, bool byId, std::uint8_t accepted, const char* call) const {
    // Bringing the state in line with the chosen controller changes nothing the
    // caller can tell apart from having done it when the controller was chosen.
    auto& self = const_cast<Animator&>(*this);
    self.Sync();
    if (!_playing) {
        // The flag is not cleared when a controller arrives, so an animator logs this at most
        // once.
        if (!_warnedNoController) {
            _warnedNoController = true;
            Debug::LogWarning("Animator on '" + GetGameObject().Name() + "' has no controller; " + call + "('" +
                              (byId ? std::to_string(id) : std::string(name)) +
                              "') and every later parameter call are ignored until one is set");
        }
        return -1;
    }
    AnimatorController& controller = *_playing;
    const int hash = byId ? id : StringToHash(name);
    int found = -1;
    for (std::size_t i = 0; i < controller._parameters.size(); ++i) {
        // For a name the hash is a quick filter and the text decides, so two names with one hash
        // stay apart. For an id the first parameter with that hash wins.
        if (controller._parameters[i].Hash == hash && (byId || controller.Parameters[i].Name == name)) {
            found = static_cast<int>(i);
            break;
        }
    }
    if (found < 0) {
        const std::string shown = byId ? "with id " + std::to_string(id) : "'" + std::string(name) + "'";
        controller.WarnOnce("parameter " + shown, "Animator on '" + GetGameObject().Name() +
                                                      "': " + controller.Label() + " has no parameter " + shown + "; " +
                                                      call + " and later uses of that name are ignored");
        return -1;
    }
    const AnimatorParameterType type = controller._parameters[found].Type;
    // SetInteger on a Float ends here: kInt and the Float bit share nothing, and the stored value
    // stays as it was.
    if (!(accepted & Accepts(type))) {
        const std::string& realName = controller.Parameters[found].Name;
        controller.WarnOnce("parameter '" + realName + "'",
                            "Animator on '" + GetGameObject().Name() + "': parameter '" + realName + "' of " +
                                controller.Label() + " is a " +
                                EnumNames<AnimatorParameterType>::Names[static_cast<std::size_t>(type)] + "; " + call +
                                " and later wrong uses of it are ignored");
        return -1;
    }
    return found;
}

void Animator::SetTrigger(std::string_view name) {
    if (int p = Resolve(name, 0, false, kTrigger, "SetTrigger"); p >= 0) _values[p].Bool = true;
}
void Animator::SetTrigger(int id) {
    if (int p = Resolve({}, id, true, kTrigger, "SetTrigger"); p >= 0) _values[p].Bool = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int p = Resolve(name, 0, false, kTrigger, "ResetTrigger"); p >= 0) _values[p].Bool = false;
}
void Animator::ResetTrigger(int id) {
    if (int p = Resolve({}, id, true, kTrigger, "ResetTrigger"); p >= 0) _values[p].Bool = false;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int p = Resolve(name, 0, false, kBool, "SetBool"); p >= 0) _values[p].Bool = value;
}
void Animator::SetBool(int id, bool value) {
    if (int p = Resolve({}, id, true, kBool, "SetBool"); p >= 0) _values[p].Bool = value;
}
// Reading a trigger leaves it set, unlike Take, which clears it.
bool Animator::GetBool(std::string_view name) const {
    const int p = Resolve(name, 0, false, kBool | kTrigger, "GetBool");
    return p >= 0 && _values[p].Bool;
}
bool Animator::GetBool(int id) const {
    const int p = Resolve({}, id, true, kBool | kTrigger, "GetBool");
    return p >= 0 && _values[p].Bool;
}
// Writes only the Int member, so readers must pick the member by the parameter's type, as
// ConditionsHold and SampleState do.
void Animator::SetInteger(std::string_view name, int value) {
    if (int p = Resolve(name, 0, false, kInt, "SetInteger"); p >= 0) _values[p].Int = value;
}
void Animator::SetInteger(int id, int value) {
    if (int p = Resolve({}, id, true, kInt, "SetInteger"); p >= 0) _values[p].Int = value;
}
int Animator::GetInteger(std::string_view name) const {
    const int p = Resolve(name, 0, false, kInt, "GetInteger");
    return p >= 0 ? _values[p].Int : 0;
}
int Animator::GetInteger(int id) const {
    const int p = Resolve({}, id, true, kInt, "GetInteger");
    return p >= 0 ? _values[p].Int : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int p = Resolve(name, 0, false, kFloat, "SetFloat"); p >= 0) _values[p].Float = value;
}
void Animator::SetFloat(int id, float value) {
    if (int p = Resolve({}, id, true, kFloat, "SetFloat"); p >= 0) _values[p].Float = value;
}
float Animator::GetFloat(std::string_view name) const {
    const int p = Resolve(name, 0, false, kFloat, "GetFloat");
    return p >= 0 ? _values[p].Float : 0.0f;
}
float Animator::GetFloat(int id) const {
    const int p = Resolve({}, id, true, kFloat, "GetFloat");
    return p >= 0 ? _values[p].Float : 0.0f;
}

bool Animator::HasParameter(std::string_view name) const {
    const_cast<Animator&>(*this).Sync();
    return _playing && _playing->FindParameter(name) >= 0;
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
    Controller = std::move(controller);
    Sync();
}

// The reference points into the controller's States and lasts no longer than that entry.
const std::string& Animator::CurrentStateName() const {
    const_cast<Animator&>(*this).Sync();
    if (!_playing || _current.State < 0) return kNoName;
    return _playing->States[static_cast<std::size_t>(_current.State)].Name;
}

float Animator::NormalizedTime() const {
    const_cast<Animator&>(*this).Sync();
    return _current.Normalized;
}

bool Animator::IsInTransition() const {
    const_cast<Animator&>(*this).Sync();
    return _inTransition;
}

const std::string& Animator::NextStateName() const {
    const_cast<Animator&>(*this).Sync();
    if (!_playing || !_inTransition) return kNoName;
    return _playing->States[static_cast<std::size_t>(_next.State)].Name;
}

// Parameters and set triggers stay as they are, and Enter drops a cross-fade under way. The
// children show the new state at the next Advance, not when this returns.
void Animator::Play(std::string_view state, float normalizedTime) {
    if (!Sync()) return;
    const int found = _playing->FindState(state);
    if (found < 0) {
        _playing->WarnOnce("state '" + std::string(state) + "'", "Animator on '" + GetGameObject().Name() +
                                                                     "': " + _playing->Label() + " has no state '" +
                                                                     std::string(state) + "' to play");
        return;
    }
    Enter(found, std::max(normalizedTime, 0.0f));
}

// State, time and parameters carry on; clearing _bound is what makes the next Advance call Bind.
void Animator::Rebind() { RestoreRest(); }

// _next and the blend times may keep old contents, since they are read only while _inTransition is
// true.
void Animator::Enter(int state, float normalized) {
    _current = {state, normalized};
    _inTransition = false;
}

// Entry i here matches entry i of the controller's binding list, so a track's Binding index finds
// both the child and its Sample. The children must be at rest, since their present transforms
// become the base of later poses.
void Animator::Bind() {
    AnimatorController& controller = *_playing;
    Transform& root = GetTransform();
    _bindings.assign(controller._bindings.size(), Binding{});
    for (std::size_t i = 0; i < _bindings.size(); ++i) {
        Binding& binding = _bindings[i];
        const std::string& path = controller._bindings[i].Path;
        binding.Channels = controller._bindings[i].Channels;
        Transform* part = root.Find(path);
        if (!part) {
            // Quietly: a building with three levels has no "Level5" for the shared controller to show.
            controller.NoteOnce("child '" + path + "'", "Animator on '" + GetGameObject().Name() + "': no child '" +
                                                            path + "' to pose for " + controller.Label());
            // The slot stays, with an empty Object, so that later indices still line up.
            continue;
        }
        binding.Object = Ref<GameObject>(part->GetGameObject());
        binding.RestPosition = part->LocalPosition();
        binding.RestRotation = part->LocalRotation();
        binding.RestScale = part->LocalScale();
        binding.RestActive = part->GetGameObject().ActiveSelf();
    }
    // Sized once here, so that SampleState can refill them without allocating.
    _from.assign(_bindings.size(), Sample{});
    _to.assign(_bindings.size(), Sample{});
    _bound = true;
}

// Writes back only the channels the controller poses, so a position the game gives to a child with
// just a rotation track survives. Does nothing while unbound.
void Animator::RestoreRest() {
    if (_bound) {
        for (const Binding& binding : _bindings) {
            GameObject* object = binding.Object.Get();
            if (!object) continue;
            Transform& part = object->GetTransform();
            if (binding.Channels & Bit(PoseProperty::Position)) part.SetLocalPosition(binding.RestPosition);
            if (binding.Channels & Bit(PoseProperty::Rotation)) part.SetLocalRotation(binding.RestRotation);
            if (binding.Channels & Bit(PoseProperty::Scale)) part.SetLocalScale(binding.RestScale);
            if (binding.Channels & Bit(PoseProperty::Active)) object->SetActive(binding.RestActive);
        }
    }
    _bound = false;
}

// Normalised time per second: Speed 2, a multiplier of 0.5 and a Duration of 4 give 0.25, one pass
// in four seconds. Build keeps Duration above 0 for this division.
float Animator::StateSpeed(int state) const {
    const AnimatorController::State& built = _playing->_states[static_cast<std::size_t>(state)];
    const float multiplier =
        built.SpeedParameter >= 0 ? _values[static_cast<std::size_t>(built.SpeedParameter)].Float : 1.0f;
    return built.Speed * multiplier / built.Duration;
}

// All conditions must hold; with none the answer is true, which leaves the decision to the exit
// time. Testing a trigger here does not clear it.
bool Animator::ConditionsHold(int transition) const {
    const AnimatorController& controller = *_playing;
    const AnimatorController::Transition& built = controller._transitions[static_cast<std::size_t>(transition)];
    for (int i = 0; i < built.ConditionCount; ++i) {
        const AnimatorController::Condition& condition =
            controller._conditions[static_cast<std::size_t>(built.FirstCondition + i)];
        const Value& value = _values[static_cast<std::size_t>(condition.Parameter)];
        const bool isInt =
            controller._parameters[static_cast<std::size_t>(condition.Parameter)].Type == AnimatorParameterType::Int;
        const bool isBool = !isInt && controller._parameters[static_cast<std::size_t>(condition.Parameter)].Type !=
                                          AnimatorParameterType::Float;
        bool holds = false;
        switch (condition.Mode) {
            case AnimatorConditionMode::If: holds = value.Bool; break;
            case AnimatorConditionMode::IfNot: holds = !value.Bool; break;
            case AnimatorConditionMode::Greater:
                // The threshold is not rounded here, so an Int of 2 is Greater than 1.5, while
                // Equals below rounds it: 2.5 matches 3.
                holds = isInt ? static_cast<float>(value.Int) > condition.Threshold : value.Float > condition.Threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = isInt ? static_cast<float>(value.Int) < condition.Threshold : value.Float < condition.Threshold;
                break;
            case AnimatorConditionMode::Equals:
                // A bool takes any threshold but 0 as true. Floats do not get here, because Build
                // turns down Equals and NotEqual for them.
                holds =
                    isBool ? value.Bool == (condition.Threshold != 0) : value.Int == std::lround(condition.Threshold);
                break;
            case AnimatorConditionMode::NotEqual:
                holds =
                    isBool ? value.Bool != (condition.Threshold != 0) : value.Int != std::lround(condition.Threshold);
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// `previous` is the clock before this update's step. In a looping state with ExitTime 0.75, a step
// from 1.7 to 1.8 compares floor(1.05) = 1 with floor(0.95) = 0 and opens the exit; the next step,
// to 1.9, compares 1 with 1 and does not. A condition that turns true just after the crossing
// waits for the next cycle.
bool Animator::ExitTimeReached(int transition, float previous) const {
    const AnimatorController::Transition& built = _playing->_transitions[static_cast<std::size_t>(transition)];
    if (built.ExitTime < 0) return true;
    const AnimatorController::State& state = _playing->_states[static_cast<std::size_t>(_current.State)];
    const float now = _current.Normalized;
    // Once reached, this kind of exit stays open. For a looping state an ExitTime of 2.5 opens
    // midway through the third pass.
    if (!state.Loop || built.ExitTime >= 1) return now >= built.ExitTime;
    // A looping state offers the exit once per cycle, as the cycle passes the fraction.
    return std::floor(now - built.ExitTime) > std::floor(previous - built.ExitTime);
}

// Tries the any-state transitions first, then the current state's own, each in list order; the
// first that fits ends the search, so list order is priority.
bool Animator::TryTransitions(float previous) {
    const AnimatorController& controller = *_playing;
    for (int i = 0; i < controller._anyTransitionCount; ++i) {
        const int index = controller._firstAnyTransition + i;
        const AnimatorController::Transition& built = controller._transitions[static_cast<std::size_t>(index)];
        // Otherwise a bool that stays true could restart the same state on every update.
        if (built.To == _current.State && !built.CanTransitionToSelf) continue;
        if (ConditionsHold(index) && ExitTimeReached(index, previous)) {
            Take(index);
            return true;
        }
    }
    const AnimatorController::State& state = controller._states[static_cast<std::size_t>(_current.State)];
    for (int i = 0; i < state.TransitionCount; ++i) {
        const int index = state.FirstTransition + i;
        if (ConditionsHold(index) && ExitTimeReached(index, previous)) {
            Take(index);
            return true;
        }
    }
    return false;
}

// Triggers are used up here, not while testing, so one set early waits until the exit time is
// reached too. Triggers this transition does not test stay set.
void Animator::Take(int transition) {
    const AnimatorController& controller = *_playing;
    const AnimatorController::Transition& built = controller._transitions[static_cast<std::size_t>(transition)];
    for (int i = 0; i < built.ConditionCount; ++i) {
        const int parameter = controller._conditions[static_cast<std::size_t>(built.FirstCondition + i)].Parameter;
        if (controller._parameters[static_cast<std::size_t>(parameter)].Type == AnimatorParameterType::Trigger)
            _values[static_cast<std::size_t>(parameter)].Bool = false;
    }
    // A blend of 0 must not start a cross-fade, as ApplyPose divides by _blendDuration.
    if (built.Blend <= 0) {
        Enter(built.To, built.Offset);
        return;
    }
    // _current goes on running as the source. With no blend time elapsed, this update still shows
    // the source pose alone.
    _next = {built.To, built.Offset};
    _inTransition = true;
    _blendElapsed = 0;
    _blendDuration = built.Blend;
}

void Animator::Advance(float deltaSeconds) {
    if (!Sync()) return;
    // Comes after Sync, which may have dropped the bindings, and before ApplyPose, which changes
    // the transforms that count as rest.
    if (!_bound) Bind();
    const float step = deltaSeconds * Speed;
    const float previous = _current.Normalized;
    // Playing backwards stops at 0. There is no upper limit, because exit times above 1 need the
    // count of passes.
    _current.Normalized = std::max(0.0f, _current.Normalized + step * StateSpeed(_current.State));
    if (_inTransition) {
        _next.Normalized = std::max(0.0f, _next.Normalized + step * StateSpeed(_next.State));
        // The fade follows Speed but not the states' own speeds, and a negative step does not
        // rewind it.
        _blendElapsed += std::max(step, 0.0f);
        // The destination carries on from the time it reached during the fade. Transitions are
        // next tried in the following update.
        if (_blendElapsed >= _blendDuration) Enter(_next.State, _next.Normalized);
    } else {
        TryTransitions(previous);
    }
    ApplyPose();
}

void Animator::SampleState(const Playing& playing, std::vector<Sample>& into) const {
    const AnimatorController& controller = *_playing;
    const AnimatorController::State& state = controller._states[static_cast<std::size_t>(playing.State)];
    // Neutral samples (no offset, scale 1, flag untouched) are what put a child without a track in
    // this state at rest.
    std::fill(into.begin(), into.end(), Sample{});
    float phase;
    if (state.Loop) {
        float time = playing.Normalized;
        // Shifts only the phase, not the clock that exit times use. At 2.3 with an offset of 0.5
        // the phase is 0.8; a sum of -0.25 wraps to 0.75.
        if (state.CycleOffset && controller._cycleOffset >= 0)
            time += _values[static_cast<std::size_t>(controller._cycleOffset)].Float;
        phase = time - std::floor(time);
    } else {
        // Clamped rather than wrapped, so the final pose holds after the end; wrapping would turn
        // 1 into 0.
        phase = std::clamp(playing.Normalized, 0.0f, 1.0f);
    }
    for (int i = 0; i < state.TrackCount; ++i) {
        const AnimatorController::Track& track = controller._tracks[static_cast<std::size_t>(state.FirstTrack + i)];
        float at = phase;
        // A driven track uses its parameter as the key time and ignores the state's clock.
        if (track.Driver >= 0) {
            const Value& driver = _values[static_cast<std::size_t>(track.Driver)];
            at = controller._parameters[static_cast<std::size_t>(track.Driver)].Type == AnimatorParameterType::Int
                     ? static_cast<float>(driver.Int)
                     : driver.Float;
        }
        const Vector3 value = SamplePoseKeys(&controller._keys[static_cast<std::size_t>(track.FirstKey)],
                                             track.KeyCount, track.Curve, at);
        Sample& sample = into[static_cast<std::size_t>(track.Binding)];
        switch (track.Property) {
            case PoseProperty::Position: sample.Position = value; break;
            case PoseProperty::Rotation: sample.Euler = value; break;
            case PoseProperty::Scale: sample.Scale = value; break;
            case PoseProperty::Active: sample.Active = value.x >= 0.5f ? 1 : 0; break;
        }
    }
}

namespace {
Quaternion Turn(const Vector3& degrees) { return degrees == Vector3(0) ? Math::Identity() : Math::Euler(degrees); }
}  // namespace

// Each pose is computed from the stored rest values, not from the present transform, so nothing
// adds up from update to update.
void Animator::ApplyPose() {
    SampleState(_current, _from);
    float weight = 0;
    if (_inTransition) {
        SampleState(_next, _to);
        weight = std::clamp(_blendElapsed / _blendDuration, 0.0f, 1.0f);
    }
    for (std::size_t i = 0; i < _bindings.size(); ++i) {
        const Binding& binding = _bindings[i];
        GameObject* object = binding.Object.Get();
        if (!object) continue;
        Transform& part = object->GetTransform();
        const Sample& a = _from[i];
        const Sample& b = _to[i];
        if (binding.Channels & Bit(PoseProperty::Position)) {
            const Vector3 offset = _inTransition ? glm::mix(a.Position, b.Position, weight) : a.Position;
            part.SetLocalPosition(binding.RestPosition + offset);
        }
        if (binding.Channels & Bit(PoseProperty::Rotation)) {
            Quaternion turn = Turn(a.Euler);
            if (_inTransition) turn = Math::Slerp(turn, Turn(b.Euler), weight);
            // With the rest rotation on the left, the part turns about its own rested axes rather
            // than its parent's.
            part.SetLocalRotation(binding.RestRotation * turn);
        }
        if (binding.Channels & Bit(PoseProperty::Scale)) {
            const Vector3 factor = _inTransition ? glm::mix(a.Scale, b.Scale, weight) : a.Scale;
            part.SetLocalScale(binding.RestScale * factor);
        }
        if (binding.Channels & Bit(PoseProperty::Active)) {
            // A flag cannot be mixed, so it switches halfway: at weight 0.4 the source decides, at
            // 0.5 the destination. If the deciding state has -1, the object stays as it is.
            const std::int8_t shown = _inTransition && weight >= 0.5f ? b.Active : a.Active;
            if (shown >= 0 && object->ActiveSelf() != (shown == 1)) object->SetActive(shown == 1);
        }
    }
}

}  // namespace Engine
