// The animation state machine asset: parameters, states with procedural pose
// tracks, and the transitions between states. Designers write it as a JSON file
// under assets/animators/ ("type": "AnimatorController"); one loaded controller is
// shared by every Animator that plays it, and an Animator can swap it at run time.
//
//     { "type": "AnimatorController",
//       "Parameters": [ { "Name": "isRunning", "Type": "Bool" }, { "Name": "chop", "Type": "Trigger" } ],
//       "DefaultState": "Idle",
//       "States": [
//         { "Name": "Idle", "Duration": 2, "Loop": true,
//           "Tracks": [ { "Path": "Body", "Property": "Position",
//                         "Keys": [[0, 0, 0, 0], [0.5, 0, 0.02, 0], [1, 0, 0, 0]] } ],
//           "Transitions": [ { "To": "Run", "Blend": 0.15,
//                              "Conditions": [ { "Parameter": "isRunning", "Mode": "If" } ] } ] } ],
//       "AnyStateTransitions": [ { "To": "Chop", "Blend": 0.05, "CanTransitionToSelf": true,
//                                  "Conditions": [ { "Parameter": "chop", "Mode": "If" } ] } ] }
//
// Pose tracks animate named children of the animated object (by path, "ArmR/Tool"),
// relative to the child's rest transform: Rotation keys are Euler degrees turned
// after the rest rotation, Position keys are offsets added to the rest position,
// Scale keys multiply the rest scale, Active keys (0 or 1, or false/true) show or
// hide the child. A key is [time, x, y, z], or [time, v] for all three at once.
// Key times are fractions of the state's duration (0 to 1), or, for a track with a
// "Driver", values of that Float or Int parameter (the crown of a tree shrinking
// with its "hp").
//
// The designer fields are read once; Build() checks them and prepares the form
// the Animator plays. A controller is frozen after its first use: later edits of
// its fields are not seen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/FieldTraits.h"
#include "engine/data/ScriptableObject.h"
#include "engine/math/Math.h"

namespace Engine {

enum class AnimatorParameterType : std::uint8_t { Float, Int, Bool, Trigger };

/// How a condition tests its parameter. Trigger: If (set). Bool: If (true), IfNot
/// (false), Equals / NotEqual against a threshold of 0 or 1. Int: Equals, NotEqual,
/// Greater, Less. Float: Greater, Less (strict comparisons).
enum class AnimatorConditionMode : std::uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

/// What a pose track drives on its child.
enum class PoseProperty : std::uint8_t { Position, Rotation, Scale, Active };

/// How values between two keys are found. Smooth eases in and out of every key;
/// Step holds a key's value until the next key (Active tracks always step).
enum class PoseCurve : std::uint8_t { Linear, Smooth, Step };

/// A number in a file that may also be written as true (1) or false (0).
struct AnimatorValue {
    float Value = 0;
};

/// One key of a pose track.
struct PoseKey {
    float Time = 0;    // fraction of the state's duration, or the driver parameter's value
    Vector3 Value{0};  // degrees, offset in local units, scale factor, or Active in x
};

struct PoseTrack {
    std::string Path;  // child path under the animated object, "Body/ArmR"
    PoseProperty Property = PoseProperty::Rotation;
    PoseCurve Curve = PoseCurve::Smooth;
    std::string Driver;         // optional Float or Int parameter that stands for time
    std::vector<PoseKey> Keys;  // in time order; at least one
    template <class B>
    static void Describe(B& type) {
        type.Field("Path", &PoseTrack::Path)
            .Field("Property", &PoseTrack::Property)
            .Field("Curve", &PoseTrack::Curve)
            .Field("Driver", &PoseTrack::Driver)
            .Field("Keys", &PoseTrack::Keys);
    }
};

struct AnimatorParameter {
    std::string Name;
    AnimatorParameterType Type = AnimatorParameterType::Float;
    AnimatorValue Default;  // a trigger always starts unset
    template <class B>
    static void Describe(B& type) {
        type.Field("Name", &AnimatorParameter::Name)
            .Field("Type", &AnimatorParameter::Type)
            .Field("Default", &AnimatorParameter::Default);
    }
};

struct AnimatorCondition {
    std::string Parameter;
    AnimatorConditionMode Mode = AnimatorConditionMode::If;
    AnimatorValue Threshold;
    template <class B>
    static void Describe(B& type) {
        type.Field("Parameter", &AnimatorCondition::Parameter)
            .Field("Mode", &AnimatorCondition::Mode)
            .Field("Threshold", &AnimatorCondition::Threshold);
    }
};

/// A way from one state (or from any state) to another. It is taken in the first
/// update where all its conditions hold and, when it has an exit time, the source
/// state's normalised time has reached it; the triggers it tests are then reset.
struct AnimatorTransition {
    std::string To;
    std::vector<AnimatorCondition> Conditions;
    /// Normalised time of the source state; for a looping state below 1, the
    /// transition may be taken each time a cycle passes that fraction.
    std::optional<float> ExitTime;
    float Blend = 0.1f;                // seconds of cross-fade; 0 switches at once
    float Offset = 0;                  // normalised time the destination starts at
    bool CanTransitionToSelf = false;  // any-state transitions: may restart the current state
    template <class B>
    static void Describe(B& type) {
        type.Field("To", &AnimatorTransition::To)
            .Field("Conditions", &AnimatorTransition::Conditions)
            .Field("ExitTime", &AnimatorTransition::ExitTime)
            .Field("Blend", &AnimatorTransition::Blend)
            .Field("Offset", &AnimatorTransition::Offset)
            .Field("CanTransitionToSelf", &AnimatorTransition::CanTransitionToSelf);
    }
};

struct AnimatorState {
    std::string Name;
    float Duration = 1;  // seconds of one pass at speed 1; above 0
    bool Loop = false;   // a non-looping state holds its last pose
    float Speed = 1;
    std::string SpeedParameter;  // optional Float parameter multiplying Speed
    bool CycleOffset = true;     // a looping state shifts its phase by the controller's offset parameter
    std::vector<PoseTrack> Tracks;
    std::vector<AnimatorTransition> Transitions;
    template <class B>
    static void Describe(B& type) {
        type.Field("Name", &AnimatorState::Name)
            .Field("Duration", &AnimatorState::Duration)
            .Field("Loop", &AnimatorState::Loop)
            .Field("Speed", &AnimatorState::Speed)
            .Field("SpeedParameter", &AnimatorState::SpeedParameter)
            .Field("CycleOffset", &AnimatorState::CycleOffset)
            .Field("Tracks", &AnimatorState::Tracks)
            .Field("Transitions", &AnimatorState::Transitions);
    }
};

class AnimatorController : public ScriptableObject {
public:
    std::string Description;  // free text for designers
    std::vector<AnimatorParameter> Parameters;
    std::string DefaultState;  // empty: the first state
    /// A Float parameter, when the controller has it, that shifts the phase of every
    /// looping state's pose (a value in [0, 1] so that figures do not move in step).
    /// Normalised time and exit times still count from the state's entry.
    std::string CycleOffsetParameter = "Offset";
    std::vector<AnimatorState> States;
    /// Tested before the current state's own transitions, in list order.
    std::vector<AnimatorTransition> AnyStateTransitions;

    template <class B>
    static void Describe(B& type) {
        type.Field("Description", &AnimatorController::Description)
            .Field("Parameters", &AnimatorController::Parameters)
            .Field("DefaultState", &AnimatorController::DefaultState)
            .Field("CycleOffsetParameter", &AnimatorController::CycleOffsetParameter)
            .Field("States", &AnimatorController::States)
            .Field("AnyStateTransitions", &AnimatorController::AnyStateTransitions);
    }

    /// Checks the designer data once and prepares it for playing. Every problem is
    /// an error line naming the file, the state and the field; the faulty part
    /// (a transition, a track, a condition) is left out and the rest plays.
    /// Returns true when there was no problem. Later calls only repeat the answer.
    bool Build();
    /// Problems found by Build (0 before it ran).
    int ErrorCount() const { return _errors; }
    /// True once built with at least one state: an Animator can play it.
    bool Playable() const { return _built && !_states.empty(); }

    /// Index of a parameter by name, or -1. Builds the controller first.
    int FindParameter(std::string_view name);
    /// Index of a state by name, or -1. Builds the controller first.
    int FindState(std::string_view name);
    /// The file it came from, or its name, for messages.
    std::string Label() const;

private:
    friend class Animator;

    // The prepared form: flat arrays indexed by the records below.
    struct Binding {
        std::string Path;
        std::uint8_t Channels = 0;  // bit per PoseProperty
    };
    struct Condition {
        int Parameter = -1;
        AnimatorConditionMode Mode = AnimatorConditionMode::If;
        float Threshold = 0;
    };
    struct Transition {
        int To = -1;
        int FirstCondition = 0, ConditionCount = 0;
        float ExitTime = -1;  // below 0: none
        float Blend = 0, Offset = 0;
        bool CanTransitionToSelf = false;
    };
    struct Track {
        int Binding = -1;
        PoseProperty Property = PoseProperty::Rotation;
        PoseCurve Curve = PoseCurve::Smooth;
        int Driver = -1;  // parameter index, or -1 for the state's time
        int FirstKey = 0, KeyCount = 0;
    };
    struct State {
        int FirstTrack = 0, TrackCount = 0;
        int FirstTransition = 0, TransitionCount = 0;
        float Duration = 1, Speed = 1;
        int SpeedParameter = -1;
        bool Loop = false, CycleOffset = true;
    };
    struct Parameter {
        int Hash = 0;
        AnimatorParameterType Type = AnimatorParameterType::Float;
        float Default = 0;
    };

    class Checker;
    void BuildTransitions(Checker& check, const std::vector<AnimatorTransition>& from, bool anyState);
    void BuildTracks(Checker& check, const AnimatorState& state, State& built);
    int BindingFor(const std::string& path);
    /// Writes `message` as a warning (or an information line) unless a line was
    /// already written for `key`: shared by every animator playing the controller.
    void WarnOnce(const std::string& key, const std::string& message) { Once(key, message, true); }
    void NoteOnce(const std::string& key, const std::string& message) { Once(key, message, false); }
    void Once(const std::string& key, const std::string& message, bool warning);

    bool _built = false;
    int _errors = 0;
    int _defaultState = 0;
    int _cycleOffset = -1;
    std::vector<Parameter> _parameters;
    std::vector<State> _states;
    std::vector<Transition> _transitions;
    int _firstAnyTransition = 0, _anyTransitionCount = 0;
    std::vector<Condition> _conditions;
    std::vector<Track> _tracks;
    std::vector<PoseKey> _keys;
    std::vector<Binding> _bindings;
    std::vector<std::string> _warned;  // keys of warnings already written
};

/// The value of a track's keys at `time` (keys in time order, at least one).
Vector3 SamplePoseKeys(const PoseKey* keys, int count, PoseCurve curve, float time);

template <>
struct FieldTraits<AnimatorValue> {
    static void Read(AnimatorValue& field, const Json& value, LoadContext& context) {
        if (value.is_boolean())
            field.Value = value.get<bool>() ? 1.0f : 0.0f;
        else if (value.is_number())
            field.Value = value.get<float>();
        else
            context.Error(std::string("expected a number or true/false, found ") + Detail::JsonKindName(value));
    }
    static void Write(const AnimatorValue& field, Json& out) { out = field.Value; }
    static void Remap(AnimatorValue&, const RemapTable&) {}
};

/// A key is [time, x, y, z] or [time, v]; v may be true or false (Active tracks).
template <>
struct FieldTraits<PoseKey> {
    static void Read(PoseKey& field, const Json& value, LoadContext& context);
    static void Write(const PoseKey& field, Json& out) {
        out = Json::array({field.Time, field.Value.x, field.Value.y, field.Value.z});
    }
    static void Remap(PoseKey&, const RemapTable&) {}
};

}  // namespace Engine

ENGINE_ENUM_NAMES(Engine::AnimatorParameterType, "Float", "Int", "Bool", "Trigger");
ENGINE_ENUM_NAMES(Engine::AnimatorConditionMode, "If", "IfNot", "Greater", "Less", "Equals", "NotEqual");
ENGINE_ENUM_NAMES(Engine::PoseProperty, "Position", "Rotation", "Scale", "Active");
ENGINE_ENUM_NAMES(Engine::PoseCurve, "Linear", "Smooth", "Step");
