// Vector and rotation helpers over glm with the game's conventions: y is up, a
// rotation with no turn looks along +z, +x is to the right; Euler angles are in
// degrees and apply z, then x, then y; a joystick's vertical axis is world +z.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;

/// A colour with components in [0, 1].
struct Color {
    float R = 1, G = 1, B = 1, A = 1;
    bool operator==(const Color&) const = default;
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
};

namespace Math {

inline constexpr float Pi = 3.14159265358979f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;

inline const Vector3 Forward{0, 0, 1};
inline const Vector3 Up{0, 1, 0};
inline const Vector3 Right{1, 0, 0};

inline Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

/// The rotation of Euler angles in degrees: z first, then x, then y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
/// Euler angles in degrees, each in [0, 360), of a rotation.
Vector3 EulerAngles(const Quaternion& rotation);

/// The rotation that looks along `forward` with its up as close to `up` as possible.
/// A zero `forward` gives the identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
/// Spherical interpolation with t clamped to [0, 1].
Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t);
/// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
Quaternion Lerp(const Quaternion& from, const Quaternion& to, float t);
/// Turns `from` towards `to` by at most `maxDegrees`.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
/// The angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);

inline float Clamp01(float value) { return glm::clamp(value, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline float InverseLerp(float a, float b, float value) { return a != b ? Clamp01((value - a) / (b - a)) : 0.0f; }
/// Moves `current` towards `target` by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);
/// The angle in degrees between two directions; 0 when either is zero.
float Angle(const Vector3& from, const Vector3& to);
/// The shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float Repeat(float t, float length);
Vector3 ClampMagnitude(const Vector3& vector, float maxLength);
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
/// `vector` scaled to length 1, or zero when it is (nearly) zero.
Vector3 Normalized(const Vector3& vector);
inline bool Approximately(float a, float b) {
    return glm::abs(b - a) < glm::max(1e-6f * glm::max(glm::abs(a), glm::abs(b)), 1e-6f);
}

/// Critically damped spring towards `target` over about `smoothTime` seconds;
/// `velocity` is the caller's state between calls. `deltaTime` in seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed = 1e30f);

}  // namespace Math
}  // namespace Engine
