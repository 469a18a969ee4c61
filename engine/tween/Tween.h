// Tweens: move, rotate and scale a scene object towards a target pose over a
// duration in game seconds, with an easing curve and a completion callback.
//     Engine::Tween::Move(door.GetTransform(), open, 0.4f).SetEase(Engine::Ease::OutQuad).OnComplete(...);
//
// Scheduling: every tween advances once per frame, in the PreUpdate phase of the
// current Runtime, by that frame's game time (a time scale of 0 holds it still).
// The first tween made under a Runtime registers the tween system with it; the
// system lets go of that Runtime when its persistent scene unloads (Quit or the
// Runtime's end), dropping every tween, so the next Runtime registers it afresh.
//
// Lifetime: a tween holds a checked handle of its target's object. When the object
// is destroyed the tween stops silently, without its callback. Tweens keep running
// on inactive objects.
//
// Budget: making a tween may allocate (the callback, the tween list growing); a
// steady frame of running tweens allocates nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/math/Math.h"

namespace Engine {

class Transform;

/// How the time fraction of a tween maps to the fraction of the way travelled.
enum class Ease : std::uint8_t { Linear, InQuad, OutQuad, InOutQuad };

/// How a rotation tween reaches its Euler angles.
enum class RotateMode : std::uint8_t {
    Fast,           // the shortest way on each axis: never more than 180 degrees per axis
    FastBeyond360,  // the full difference of the angles as given (720 turns twice)
};

/// Names one tween. Cheap to copy; once the tween has ended (completed, killed or
/// its target destroyed) every operation on it is ignored.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::uint32_t id) : _id(id) {}

    /// Sets the action called once, right after the tween reaches its end pose.
    /// Not called when the tween is killed or its target destroyed.
    TweenHandle OnComplete(std::function<void()> action) const;
    /// Sets the easing curve (default Linear).
    TweenHandle SetEase(Ease ease) const;
    /// True while the tween is running.
    bool IsActive() const;
    /// Stops the tween where it is, without completing it.
    void Kill() const;

    std::uint32_t Id() const { return _id; }
    explicit operator bool() const { return _id != 0; }

private:
    std::uint32_t _id = 0;
};

class Tween {
public:
    /// Moves `target`'s world position to `to` (world units) over `durationSeconds`
    /// of game time. A duration of 0 or less ends at the next frame's tick.
    static TweenHandle Move(Transform& target, const Vector3& to, float durationSeconds);
    /// Turns `target`'s world rotation to the Euler angles `eulerDegrees` over
    /// `durationSeconds`, interpolating each angle from the current world angles.
    static TweenHandle Rotate(Transform& target, const Vector3& eulerDegrees, float durationSeconds,
                              RotateMode mode = RotateMode::Fast);
    /// Scales `target`'s local scale to `to` over `durationSeconds`.
    static TweenHandle Scale(Transform& target, const Vector3& to, float durationSeconds);

    /// Stops every running tween of `target` without completing them; returns how many.
    static int Kill(Transform& target);
    /// Tweens still running (of every target).
    static int RunningCount();
};

}  // namespace Engine
