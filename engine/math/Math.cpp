/*
 * Builds, takes apart and blends rotations, and moves numbers and vectors towards targets under a
 * limit. Rotations are quaternions, and angles cross the interface in degrees, turning into
 * radians only around the trigonometric calls. Inputs with no direction or no difference get a
 * fixed answer instead of a division by zero. The functions keep no state: SmoothDamp carries its
 * speed in the caller's `velocity`, which must be handed back on the next call. RotateTowards
 * rests on Angle and Slerp, and DeltaAngle on Repeat.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace Engine::Math {

Quaternion Euler(const Vector3& degrees) {
    // y, then x, then z; an axis turned by nothing is left out of the product (most
    // turns, a yaw or a swinging limb, are about a single axis).
    const Vector3 r = degrees * Deg2Rad;
    Quaternion turn = Identity();
    bool turned = false;
    const auto then = [&](float angle, const Vector3& axis) {
        if (angle == 0) return;
        const Quaternion part = glm::angleAxis(angle, axis);
        // Each part is multiplied on the right, and the rightmost factor acts on a vector first,
        // so adding y, x, z in this order applies z, then x, then y. Reordering the three calls
        // below changes the rotation.
        turn = turned ? turn * part : part;
        turned = true;
    };
    then(r.y, Up);
    then(r.x, Right);
    then(r.z, Forward);
    return turn;
}

namespace {
// fmod keeps the sign, so -30 stays -30 and becomes 330 by the addition. A tiny negative such as
// -1e-9 rounds to exactly 360 when 360 is added; the last test turns that into 0 and keeps the
// result below 360.
float Wrap360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    if (wrapped >= 360.0f) wrapped = 0.0f;
    return wrapped;
}
}  // namespace

Vector3 EulerAngles(const Quaternion& rotation) {
    // Decompose R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // In this product the y component of the third column is -sin(x). Rounding can push it
    // slightly past 1, where asin would give NaN, hence the clamp.
    const float sinX = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y;
    float z;
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x within about 0.8 degrees of straight up or down, y and z turn about nearly the
        // same axis and cannot be told apart. The whole turn is given to y and z is set to 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    if (SqrMagnitude(forward) < 1e-12f) return Identity();
    const Vector3 z = glm::normalize(forward);
    // The order of the cross products makes a right-handed basis: up (0, 1, 0) and z (0, 0, 1)
    // give x (1, 0, 0), so looking along Forward yields the identity.
    Vector3 x = glm::cross(up, z);
    if (SqrMagnitude(x) < 1e-12f) {
        // Looking straight along `up`: any right-hand vector perpendicular to it will do.
        x = glm::cross(std::abs(z.x) < 0.9f ? Right : Forward, z);
    }
    x = glm::normalize(x);
    const Vector3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t) {
    return glm::normalize(glm::slerp(from, to, Clamp01(t)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The min keeps acos within its domain.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Near 1 acos magnifies rounding noise, so turns below roughly 0.16 degrees count as 0.
    // RotateTowards then returns its target exactly.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quaternion Lerp(const Quaternion& from, const Quaternion& to, float t) {
    t = Clamp01(t);
    // Flipping the sign keeps the same rotation but puts it on the near side; mixing without it
    // would take the long way round.
    const Quaternion target = glm::dot(from, to) < 0.0f ? -to : to;
    const Quaternion mixed = from * (1.0f - t) + target * t;
    const float length = glm::length(mixed);
    return length > 1e-12f ? mixed / length : Identity();
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 30 degrees to go and a limit of 10, t is 1/3. The zero case has returned above, so the
    // division is sound.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    const Vector3 delta = target - current;
    const float distance = glm::length(delta);
    if (distance <= maxDistance || distance == 0.0f) return target;
    return current + delta / distance * maxDistance;
}

float Angle(const Vector3& from, const Vector3& to) {
    const float denominator = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denominator < 1e-15f) return 0.0f;
    return std::acos(glm::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f)) * Rad2Deg;
}

// Using floor rather than truncation carries negatives upward: -30 with length 360 gives floor -1,
// thus 330. The clamp catches rounding at both ends.
float Repeat(float t, float length) { return glm::clamp(t - std::floor(t / length) * length, 0.0f, length); }

// From 350 to 10 the raw difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
// Exactly 180 stays positive.
float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

Vector3 ClampMagnitude(const Vector3& vector, float maxLength) {
    const float length = glm::length(vector);
    return length > maxLength && length > 0 ? vector * (maxLength / length) : vector;
}

Vector3 Normalized(const Vector3& vector) {
    const float length = glm::length(vector);
    return length > 1e-5f ? vector / length : Vector3(0);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance the spring sees limits its speed. The target is then moved to match,
    // which is why the real one is kept for the overshoot test.
    const float change = glm::clamp(current - target, -maxChange, maxChange);
    const float originalTarget = target;
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Going from 0 to 10, an output of 10.2 makes both sides true, so the result snaps to 10 and
    // the velocity becomes 0.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {  // no overshoot
        output = originalTarget;
        velocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // The limit applies to the length, not to each component, so the direction towards the target
    // is kept.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const Vector3 clampedTarget = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = clampedTarget + (change + temp) * decay;
    // A positive dot product means the output lies beyond the target as seen from the start, the
    // vector form of the scalar test.
    if (glm::dot(target - current, output - target) > 0.0f) {  // no overshoot
        output = target;
        velocity = Vector3(0);
    }
    return output;
}

}  // namespace Engine::Math
