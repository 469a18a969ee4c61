/*
 * Compiles the designer's parameters, states, tracks and transitions into flat arrays that
 * Animator reads by index. Build does this on first need and in a fixed order, parameters before
 * the things that name them, so that FindParameter and FindState can turn names into indices.
 * Checker logs a fault with its place in the file, and the faulty piece is usually replaced or
 * left out while the build goes on. States point to their tracks and transitions by first index
 * and count, as transitions do to their conditions. SamplePoseKeys evaluates a track's run of
 * keys.
 */
#include "engine/anim/AnimatorController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"

namespace Engine {

// A key of two elements spreads its value over x, y and z: [0.5, 2] becomes time 0.5 and value (2,
// 2, 2), which suits an even scale or an active flag, read from x. Three elements are refused. All
// parts are parsed before the field is written, so a bad key leaves it untouched.
void FieldTraits<PoseKey>::Read(PoseKey& field, const Json& value, LoadContext& context) {
    auto number = [](const Json& v, float& out) {
        // The JSON library does not count booleans as numbers, so [0, true] needs this branch to
        // give 1.
        if (v.is_boolean()) {
            out = v.get<bool>() ? 1.0f : 0.0f;
            return true;
        }
        if (!v.is_number()) return false;
        out = v.get<float>();
        return true;
    };
    float parts[4] = {0, 0, 0, 0};
    const bool shaped = value.is_array() && (value.size() == 2 || value.size() == 4);
    bool ok = shaped;
    for (std::size_t i = 0; ok && i < value.size(); ++i) ok = number(value[i], parts[i]);
    if (!ok) {
        context.Error("expected a key [time, x, y, z] or [time, value], found " + value.dump());
        return;
    }
    field.Time = parts[0];
    field.Value = value.size() == 2 ? Vector3(parts[1]) : Vector3(parts[1], parts[2], parts[3]);
}

Vector3 SamplePoseKeys(const PoseKey* keys, int count, PoseCurve curve, float time) {
    if (time <= keys[0].Time) return keys[0].Value;
    if (time >= keys[count - 1].Time) return keys[count - 1].Value;
    int next = 1;
    while (keys[next].Time < time) ++next;  // stops inside: the last key's time is above `time`
    const PoseKey& a = keys[next - 1];
    const PoseKey& b = keys[next];
    // The search stops at the first key at or after `time`, so b applies only when hit exactly.
    if (curve == PoseCurve::Step) return time >= b.Time ? b.Value : a.Value;
    const float span = b.Time - a.Time;
    float f = span > 0 ? (time - a.Time) / span : 1.0f;
    if (curve == PoseCurve::Smooth) f = f * f * (3.0f - 2.0f * f);
    return a.Value + (b.Value - a.Value) * f;
}

namespace {
// Gives "?" for a number outside the enum, where indexing a table of names would read past its
// end.
const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "Float";
        case AnimatorParameterType::Int: return "Int";
        case AnimatorParameterType::Bool: return "Bool";
        case AnimatorParameterType::Trigger: return "Trigger";
    }
    return "?";
}

const char* ModeName(AnimatorConditionMode mode) {
    return EnumNames<AnimatorConditionMode>::Names[static_cast<std::size_t>(mode)];
}

// Animator::ConditionsHold relies on this: it reads the Bool member for If and IfNot whatever the
// type, so those modes must be kept from Int and Float.
bool ModeFits(AnimatorParameterType type, AnimatorConditionMode mode) {
    using M = AnimatorConditionMode;
    switch (type) {
        case AnimatorParameterType::Trigger: return mode == M::If;
        case AnimatorParameterType::Bool:
            return mode == M::If || mode == M::IfNot || mode == M::Equals || mode == M::NotEqual;
        case AnimatorParameterType::Int:
            return mode == M::Equals || mode == M::NotEqual || mode == M::Greater || mode == M::Less;
        case AnimatorParameterType::Float: return mode == M::Greater || mode == M::Less;
    }
    return false;
}

// Wording for the error message; it has to list the same modes that ModeFits accepts.
const char* ModesFor(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Trigger: return "If";
        case AnimatorParameterType::Bool: return "If, IfNot, Equals or NotEqual";
        case AnimatorParameterType::Int: return "Equals, NotEqual, Greater or Less";
        case AnimatorParameterType::Float: return "Greater or Less";
    }
    return "";
}
}  // namespace

// Names where in the file a problem is ("States[2] 'Run'.Transitions[0]") and writes it.
class AnimatorController::Checker {
public:
    explicit Checker(AnimatorController& controller) : _controller(controller) {}

    // Adds one step to the path while it lives and cuts the text back to its old length when it
    // ends, so scopes must end in reverse order. A part beginning with '[' joins without a dot,
    // and a part must not be empty, since its first character is read.
    struct Scope {
        Scope(Checker& checker, std::string part) : _checker(checker), _length(checker._where.size()) {
            if (!checker._where.empty() && part.front() != '[') checker._where.push_back('.');
            checker._where.append(part);
        }
        ~Scope() { _checker._where.resize(_length); }
        Checker& _checker;
        std::size_t _length;
    };

    // Counts as well as logs: a single error makes Build return false, even though the build goes
    // on.
    void Error(const std::string& what) {
        ++_controller._errors;
        std::string line = _controller.Label();
        if (!_where.empty()) line.append(": ").append(_where);
        line.append(": ").append(what);
        Debug::LogError(line);
    }

private:
    AnimatorController& _controller;
    std::string _where;
};

std::string AnimatorController::Label() const {
    if (!AssetPath().empty()) return "assets/" + AssetPath();
    if (!Name().empty()) return "animator controller '" + Name() + "'";
    return "an animator controller made in code";
}

// Only the key is compared, so a later message with the same key is dropped even if its text or
// level differs. The keys are kept in the controller, so animators sharing it share them too.
void AnimatorController::Once(const std::string& key, const std::string& message, bool warning) {
    if (std::find(_warned.begin(), _warned.end(), key) != _warned.end()) return;
    _warned.push_back(key);
    if (warning)
        Debug::LogWarning(message);
    else
        Debug::Log(message);
}

// Build calls this as well; the nested Build returns at once because _built is set. The lookup
// then sees only what is compiled so far, so Build must finish the parameters before looking one
// up.
int AnimatorController::FindParameter(std::string_view name) {
    Build();
    const int hash = Animator::StringToHash(name);
    for (std::size_t i = 0; i < _parameters.size(); ++i)
        if (_parameters[i].Hash == hash && Parameters[i].Name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) {
    Build();
    for (std::size_t i = 0; i < States.size(); ++i)
        if (States[i].Name == name) return static_cast<int>(i);
    return -1;
}

// One binding per child path serves all states, so an animator looks each child up once. New paths
// go at the end, which keeps earlier indices valid.
int AnimatorController::BindingFor(const std::string& path) {
    for (std::size_t i = 0; i < _bindings.size(); ++i)
        if (_bindings[i].Path == path) return static_cast<int>(i);
    _bindings.push_back({path, 0});
    return static_cast<int>(_bindings.size()) - 1;
}

bool AnimatorController::Build() {
    // Later calls repeat the verdict without logging the errors again.
    if (_built) return _errors == 0;
    // Set before the work starts, because FindParameter and FindState call Build and would
    // otherwise recurse without end.
    _built = true;
    Checker check(*this);

    // Parameters keep their list index, so a faulty one stays in place but is never found.
    _parameters.resize(Parameters.size());
    for (std::size_t i = 0; i < Parameters.size(); ++i) {
        const AnimatorParameter& designed = Parameters[i];
        Checker::Scope scope(check, "Parameters[" + std::to_string(i) + "]");
        Parameter& built = _parameters[i];
        built.Type = designed.Type;
        // A trigger starts unset whatever its Default says. Below, an Int default of 2.5 rounds to
        // 3 and any Bool default but 0 becomes 1.
        built.Default = designed.Type == AnimatorParameterType::Trigger ? 0.0f : designed.Default.Value;
        if (designed.Type == AnimatorParameterType::Int) built.Default = std::round(built.Default);
        if (designed.Type == AnimatorParameterType::Bool) built.Default = built.Default != 0 ? 1.0f : 0.0f;
        built.Hash = Animator::StringToHash(designed.Name);
        if (designed.Name.empty()) {
            check.Error("a parameter needs a Name");
            // The hash of an empty text is not 0, so looking up an empty name does not find this
            // entry.
            built.Hash = 0;
            continue;
        }
        if (static_cast<int>(designed.Type) > static_cast<int>(AnimatorParameterType::Trigger)) {
            check.Error("unknown parameter Type");
            // A valid type has to stand here, because Animator uses it as a bit position and as an
            // index into the type names.
            built.Type = AnimatorParameterType::Float;
        }
        // A repeated name ends the scan, since its equal hash would be reported as a clash too.
        // Different names with one hash are an error because calls by id cannot tell them apart.
        for (std::size_t j = 0; j < i; ++j) {
            if (Parameters[j].Name == designed.Name) {
                check.Error("a second parameter named '" + designed.Name + "'; only the first is used");
                break;
            }
            if (_parameters[j].Hash == built.Hash)
                check.Error("parameters '" + Parameters[j].Name + "' and '" + designed.Name +
                            "' share one id; rename one of them");
        }
    }

    // Faulty states are reported but kept, since _states must match States index by index.
    for (std::size_t i = 0; i < States.size(); ++i) {
        Checker::Scope scope(check, "States[" + std::to_string(i) + "]");
        if (States[i].Name.empty()) check.Error("a state needs a Name");
        for (std::size_t j = 0; j < i; ++j)
            if (States[j].Name == States[i].Name && !States[i].Name.empty())
                check.Error("a second state named '" + States[i].Name + "'; transitions lead to the first");
    }
    // Leaves before any state, track or transition is compiled, so _states stays empty.
    if (States.empty()) {
        check.Error("the controller has no States; an Animator playing it holds its pose");
        return false;
    }

    // A wrong name falls back to the first state but still counts as an error.
    _defaultState = 0;
    if (!DefaultState.empty()) {
        const int found = FindState(DefaultState);
        if (found < 0) {
            Checker::Scope scope(check, "DefaultState");
            check.Error("no state named '" + DefaultState + "'; the first state, '" + States[0].Name +
                        "', is the default");
        } else {
            _defaultState = found;
        }
    }

    _cycleOffset = CycleOffsetParameter.empty() ? -1 : FindParameter(CycleOffsetParameter);
    if (_cycleOffset >= 0 && _parameters[_cycleOffset].Type != AnimatorParameterType::Float) {
        Checker::Scope scope(check, "CycleOffsetParameter");
        check.Error("'" + CycleOffsetParameter + "' is a " + TypeName(_parameters[_cycleOffset].Type) +
                    ", but a cycle offset must be a Float");
        // SampleState reads the Float member, which does not follow the value of the other types.
        _cycleOffset = -1;
    }

    // Sized before the loop so that `built` stays a valid reference; the calls below append to
    // other arrays, not to this one.
    _states.resize(States.size());
    for (std::size_t i = 0; i < States.size(); ++i) {
        const AnimatorState& designed = States[i];
        Checker::Scope scope(check, "States[" + std::to_string(i) + "] '" + designed.Name + "'");
        State& built = _states[i];
        built.Loop = designed.Loop;
        built.CycleOffset = designed.CycleOffset;
        built.Duration = designed.Duration;
        // Written as !(x > 0) so that NaN fails too. StateSpeed divides by the result.
        if (!(designed.Duration > 0) || !std::isfinite(designed.Duration)) {
            Checker::Scope field(check, "Duration");
            check.Error("a state lasts more than 0 seconds; 1 is used");
            built.Duration = 1;
        }
        // Zero and negative speeds are let through: they hold the state or run it backwards.
        built.Speed = std::isfinite(designed.Speed) ? designed.Speed : 1.0f;
        if (!designed.SpeedParameter.empty()) {
            Checker::Scope field(check, "SpeedParameter");
            const int found = FindParameter(designed.SpeedParameter);
            if (found < 0)
                check.Error("no parameter named '" + designed.SpeedParameter + "'");
            else if (_parameters[found].Type != AnimatorParameterType::Float)
                check.Error("'" + designed.SpeedParameter + "' is a " + TypeName(_parameters[found].Type) +
                            ", but a speed multiplier must be a Float");
            else
                built.SpeedParameter = found;
        }
        BuildTracks(check, designed, built);
        // Noted before the call and subtracted after it, so the count covers just the transitions
        // that passed, and those left out make no gap.
        built.FirstTransition = static_cast<int>(_transitions.size());
        {
            Checker::Scope field(check, "Transitions");
            BuildTransitions(check, designed.Transitions, false);
        }
        built.TransitionCount = static_cast<int>(_transitions.size()) - built.FirstTransition;
    }

    // These follow the last state's transitions in the same array, though Animator tests them
    // first.
    _firstAnyTransition = static_cast<int>(_transitions.size());
    {
        Checker::Scope field(check, "AnyStateTransitions");
        BuildTransitions(check, AnyStateTransitions, true);
    }
    _anyTransitionCount = static_cast<int>(_transitions.size()) - _firstAnyTransition;
    return _errors == 0;
}

// A faulty track is reported and skipped. Its keys are copied only after all checks, so a skipped
// one leaves none behind.
void AnimatorController::BuildTracks(Checker& check, const AnimatorState& state, State& built) {
    built.FirstTrack = static_cast<int>(_tracks.size());
    for (std::size_t i = 0; i < state.Tracks.size(); ++i) {
        const PoseTrack& designed = state.Tracks[i];
        Checker::Scope scope(check, "Tracks[" + std::to_string(i) + "]");
        if (designed.Path.empty() || designed.Path == ".") {
            check.Error("a track needs the Path of a child; the animated object itself is moved by the game");
            continue;
        }
        if (designed.Keys.empty()) {
            check.Error("a track needs at least one key");
            continue;
        }
        Track track;
        track.Property = designed.Property;
        // A flag has nothing between on and off, so its keys are stepped whatever curve was
        // chosen.
        track.Curve = designed.Property == PoseProperty::Active ? PoseCurve::Step : designed.Curve;
        if (!designed.Driver.empty()) {
            const int found = FindParameter(designed.Driver);
            if (found < 0) {
                check.Error("no parameter named '" + designed.Driver + "' to drive the track");
                continue;
            }
            const AnimatorParameterType type = _parameters[found].Type;
            if (type != AnimatorParameterType::Float && type != AnimatorParameterType::Int) {
                check.Error("'" + designed.Driver + "' is a " + TypeName(type) +
                            "; a Driver must be a Float or an Int");
                continue;
            }
            track.Driver = found;
        }
        // Equal times are let through and make a jump, as the later key applies just after them.
        // With a Driver, key times are in the parameter's units, so 0 and 100 are fine; without
        // one they must lie in 0..1.
        bool keysOk = true;
        for (std::size_t k = 0; k < designed.Keys.size() && keysOk; ++k) {
            const PoseKey& key = designed.Keys[k];
            const bool finite = std::isfinite(key.Time) && std::isfinite(key.Value.x) && std::isfinite(key.Value.y) &&
                                std::isfinite(key.Value.z);
            if (!finite) {
                check.Error("key " + std::to_string(k) + " is not a finite number");
                keysOk = false;
            } else if (k > 0 && key.Time < designed.Keys[k - 1].Time) {
                check.Error("keys must be in time order; key " + std::to_string(k) + " comes before key " +
                            std::to_string(k - 1));
                keysOk = false;
            } else if (track.Driver < 0 && (key.Time < 0 || key.Time > 1)) {
                check.Error("key time " + fmt::format("{}", key.Time) +
                            " is outside 0..1; key times are fractions of the state's Duration");
                keysOk = false;
            }
        }
        if (!keysOk) continue;
        // Done after the checks, so a rejected track adds no child to look up. A duplicate adds
        // none either, as the first track already did.
        track.Binding = BindingFor(designed.Path);
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(designed.Property));
        // Only this state's tracks are compared; other states may pose the same channel of the
        // same child.
        bool duplicate = false;
        for (int t = built.FirstTrack; t < static_cast<int>(_tracks.size()); ++t)
            duplicate |= _tracks[t].Binding == track.Binding && _tracks[t].Property == track.Property;
        if (duplicate) {
            check.Error("a second " +
                        std::string(EnumNames<PoseProperty>::Names[static_cast<std::size_t>(designed.Property)]) +
                        " track for '" + designed.Path + "' in this state; only the first is played");
            continue;
        }
        // Gathers what the states pose together, so Animator writes the channel even in a state
        // without such a track, which brings the child back to rest there.
        _bindings[track.Binding].Channels |= bit;
        // An index rather than a pointer, because _keys may move in memory as it grows.
        track.FirstKey = static_cast<int>(_keys.size());
        track.KeyCount = static_cast<int>(designed.Keys.size());
        _keys.insert(_keys.end(), designed.Keys.begin(), designed.Keys.end());
        _tracks.push_back(track);
    }
    built.TrackCount = static_cast<int>(_tracks.size()) - built.FirstTrack;
}

// Serves both a state's own list and the any-state list. A transition with a faulty condition is
// left out whole, since dropping just that condition would let it be taken too easily.
void AnimatorController::BuildTransitions(Checker& check, const std::vector<AnimatorTransition>& from, bool anyState) {
    for (std::size_t i = 0; i < from.size(); ++i) {
        const AnimatorTransition& designed = from[i];
        Checker::Scope scope(check, "[" + std::to_string(i) + "]");
        Transition built;
        built.To = FindState(designed.To);
        if (built.To < 0) {
            check.Error("no state named '" + designed.To + "' to go to");
            continue;
        }
        if (designed.ExitTime) {
            if (!std::isfinite(*designed.ExitTime) || *designed.ExitTime < 0) {
                check.Error("ExitTime is a normalised time of 0 or more");
                continue;
            }
            built.ExitTime = *designed.ExitTime;
        }
        if (designed.Conditions.empty() && !designed.ExitTime) {
            check.Error("a transition needs Conditions or an ExitTime; without either it would be taken every frame");
            continue;
        }
        // 0 makes Animator::Take switch at once; negative and non-finite blends end up there as
        // well.
        built.Blend = std::isfinite(designed.Blend) && designed.Blend > 0 ? designed.Blend : 0.0f;
        // The destination's starting time: 0.25 enters it a quarter of the way through.
        built.Offset = std::isfinite(designed.Offset) ? std::clamp(designed.Offset, 0.0f, 1.0f) : 0.0f;
        // A state's own transition back to itself is always allowed; the designed flag counts only
        // for the any-state list.
        built.CanTransitionToSelf = anyState ? designed.CanTransitionToSelf : true;
        built.FirstCondition = static_cast<int>(_conditions.size());
        bool conditionsOk = true;
        // Goes on after a fault, so that all bad conditions are reported in one go.
        for (std::size_t c = 0; c < designed.Conditions.size(); ++c) {
            const AnimatorCondition& condition = designed.Conditions[c];
            Checker::Scope field(check, "Conditions[" + std::to_string(c) + "]");
            const int parameter = FindParameter(condition.Parameter);
            if (parameter < 0) {
                check.Error("no parameter named '" + condition.Parameter + "'; the transition is left out");
                conditionsOk = false;
                continue;
            }
            const AnimatorParameterType type = _parameters[parameter].Type;
            if (!ModeFits(type, condition.Mode)) {
                check.Error(std::string("'") + condition.Parameter + "' is a " + TypeName(type) + "; its Mode is " +
                            ModesFor(type) + ", not " + ModeName(condition.Mode) + "; the transition is left out");
                conditionsOk = false;
                continue;
            }
            _conditions.push_back({parameter, condition.Mode, condition.Threshold.Value});
        }
        if (!conditionsOk) {
            // Takes back the conditions already added: with 5 stored before and 2 good ones from
            // this transition, the size returns to 5.
            _conditions.resize(static_cast<std::size_t>(built.FirstCondition));
            continue;
        }
        // The count is 0 when only an ExitTime is given.
        built.ConditionCount = static_cast<int>(_conditions.size()) - built.FirstCondition;
        _transitions.push_back(built);
    }
}

}  // namespace Engine
