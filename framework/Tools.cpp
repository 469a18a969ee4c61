// The game's stateless helpers: timers, geometry, random choice, tree searches, curves, texts.
#include "framework/Tools.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <numeric>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "framework/GizmoSphere.h"

namespace Velkor::Common {
namespace {

// 2 pi in single precision, the top of the angle draw.
constexpr float kFullTurn = 6.2831855f;

// Truncation toward zero that saturates instead of overflowing: NaN gives 0.
int SaturatedInt(double value) {
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // which is undefined for NaN.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Pads to at least two digits and never cuts: 5 gives "05", 123 gives "123".
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

Numbers::BigInteger Scaled(const Numbers::BigInteger& leftSide, double product, int shape) {
    // Tested before the shape, so an infinite factor with shape 0 (their product is NaN) reports
    // overflow, while a finite factor with shape 0 reports the domain error.
    if (!std::isfinite(product)) throw std::overflow_error("Multiply: factor * shape is not a finite number");
    if (shape == 0) throw std::domain_error("Multiply: shape must not be 0");
    // Multiplying before dividing keeps the fraction: 3 with product 2500 and shape 1000 gives
    // 7500 / 1000 = 7, whereas dividing 3 by 1000 first would leave 0.
    Numbers::BigInteger result = leftSide * Numbers::FromDouble(product);
    result /= Numbers::BigInteger(shape);  // truncates toward zero
    return result;
}

}  // namespace

// ---- Random helpers with the draw given -------------------------------------------

int Detail::IndexByWeights(std::span<const float> weights, float r) {
    float sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // With weights 1, 2, 1 and r = 2.5, index 0 fails (2.5 is not below 1) and index 1 matches
        // (1 < 2.5 < 3). A zero weight spans an empty interval and cannot match here.
        if (sum < r && r < sum + weights[i]) return static_cast<int>(i);
        sum += weights[i];
    }
    // The size becomes an int before the subtraction, so an empty span yields -1 instead of a
    // wrapped unsigned value.
    return static_cast<int>(weights.size()) - 1;
}

std::size_t Detail::IndexByEdges(std::span<const float> edges, float r) {
    float previous = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // The upper bound is inclusive, so a shared edge belongs to the lower item: with edges 0.2
        // and 0.7, r = 0.2 gives 0, r = 0.5 gives 1 and r = 0.9 runs past the loop to 2.
        if (previous < r && r <= edges[i]) return i;
        previous = edges[i];
    }
    // A valid item index for RandomItemEdges, which insists on one more item than edges.
    return edges.size();
}

float Tools::SumOf(const std::vector<float>& weights) {
    // The 0.0 seed makes the sum run in double. IndexByWeights adds up in float, so its total may
    // differ slightly; a draw above that total falls to its last index.
    return static_cast<float>(std::accumulate(weights.begin(), weights.end(), 0.0));
}

// ---- Frame deferral and timers -----------------------------------------------------

void Tools::NextFrame(Engine::Component& mono, Action action) { mono.StartCoroutine(OneFrame(std::move(action))); }

// The action is taken by value so that it lives in the coroutine's own frame across the wait; a
// reference could dangle by the time it is called.
Engine::Routine Tools::OneFrame(Action action) {
    co_await Engine::NextFrame();
    action();
}

void Tools::StartTimer(Engine::Component& mono, float time, Action action) {
    // Returns before StartCoroutine, which would answer an inactive object with an error line.
    if (!mono.GetGameObject().ActiveInHierarchy()) return;
    mono.StartCoroutine(StartTimer(time, std::move(action)));
}

Engine::Routine Tools::StartTimer(float time, Action action) {
    // Kept in double so the deadline stays fine-grained as the clock grows. The loop tests before
    // it waits, which is why a zero or negative time invokes the action without suspending.
    const double start = Engine::Time::RealtimeSinceStartup();
    while (Engine::Time::RealtimeSinceStartup() < start + time) co_await Engine::NextFrame();
    action();
}

// ---- Vectors and geometry ------------------------------------------------------------

Tools::Vector3 Tools::GetRandomPointInArea(Vector3 center, float radius) {
    const float angle = Engine::Random::Range(0.0f, kFullTurn);
    const float distance = Engine::Random::Range(0.0f, radius);
    return {center.x + distance * std::cos(angle), center.y, center.z + distance * std::sin(angle)};
}

Tools::Vector3 Tools::GetRandomPointInArea(const Helpers::GizmoSphere& gizmo) {
    // Radius is passed on as it is; the transform's scale plays no part.
    return GetRandomPointInArea(gizmo.GetTransform().Position(), gizmo.Radius);
}

Tools::Vector3 Tools::GetCenterPoint(const std::vector<Vector3>& points, bool nullifyY) {
    // Guards the division by the point count below.
    if (points.empty()) return Vector3(0);
    Vector3 sum(0);
    for (const Vector3& point : points) sum += point;
    Vector3 center = sum / static_cast<float>(points.size());
    if (nullifyY) center.y = 0;
    return center;
}

Tools::Vector3 Tools::GetCenterPoint(const std::vector<Engine::Transform*>& points, bool nullifyY) {
    std::vector<Vector3> positions;
    positions.reserve(points.size());
    for (const Engine::Transform* point : points) {
        // One null entry rejects the whole list rather than being skipped, which would shift the
        // mean unnoticed.
        if (!point) throw std::invalid_argument("GetCenterPoint: the list holds a missing transform");
        positions.push_back(point->Position());
    }
    return GetCenterPoint(positions, nullifyY);
}

void Tools::SetSame(Engine::Transform& transform, const Engine::Transform& original, bool withScale) {
    transform.SetPositionAndRotation(original.Position(), original.Rotation());
    // The pose is copied in world space but the scale in local space, so under differently scaled
    // parents the two objects can still differ in size.
    if (withScale) transform.SetLocalScale(original.LocalScale());
}

// The third argument's type selects this overload over the bool one. Pass a float such as 0.5f: an
// int or double converts equally well to either, and the call would be ambiguous.
void Tools::SetSame(Engine::Transform& transform, const Engine::Transform& original, float smoothTime) {
    Engine::Tween::Move(transform, original.Position(), smoothTime);
    Engine::Tween::Rotate(transform, original.EulerAngles(), smoothTime, Engine::RotateMode::Fast);
}

namespace {
// 0 at x = 0 and x = 1, `height` at x = 0.5.
float Arc(float height, float x) { return -4 * height * x * x + 4 * height * x; }
}  // namespace

Tools::Vector3 Tools::Parabola(Vector3 start, Vector3 end, float height, float t) {
    const Vector3 along = Engine::Math::Lerp(start, end, t);
    // The height is rebuilt from the straight line plus the lift. From y 0 to y 10 with height 4,
    // t = 0.5 gives 5 + 4 = 9, and t = 1.5 gives 10 - 12 = -2.
    return {along.x, Arc(height, t) + Engine::Math::Lerp(start.y, end.y, t), along.z};
}

Tools::Vector2 Tools::Parabola(Vector2 start, Vector2 end, float height, float t) {
    // The vector arithmetic below does not clamp by itself, so c does it; Arc still receives the
    // raw t.
    const float c = Engine::Math::Clamp01(t);
    const Vector2 along = start + (end - start) * c;
    return {along.x, Arc(height, t) + Engine::Math::Lerp(start.y, end.y, c)};
}

// ---- Random choice ---------------------------------------------------------------------

bool Tools::Chance(float chance) { return Engine::Random::Range(0.0f, 1.0f) < Engine::Math::Clamp01(chance); }

bool Tools::RandomBool() { return Engine::Random::Range(0.0f, 1.0f) < 0.5f; }

// ---- Children and tags -----------------------------------------------------------------

std::vector<Engine::Transform*> Tools::GetChildren(Engine::Transform& parent) {
    std::vector<Engine::Transform*> children;
    children.reserve(static_cast<std::size_t>(parent.ChildCount()));
    for (int i = 0; i < parent.ChildCount(); ++i) children.push_back(&parent.GetChild(i));
    return children;
}

void Tools::DestroyChildren(Engine::Transform& parent) {
    // Walks a separate list of the children, so the loop does not depend on the parent's child
    // count while objects are being destroyed.
    for (Engine::Transform* child : GetChildren(parent)) Engine::Destroy(child->GetGameObject());
}

std::vector<Engine::GameObject*> Tools::FindChildrenWithTag(Engine::GameObject& gameObject, std::string_view tag) {
    std::vector<Engine::GameObject*> result;
    FindChildrenWithTag(gameObject, tag, result);
    return result;
}

void Tools::FindChildrenWithTag(Engine::GameObject& gameObject, std::string_view tag,
                                std::vector<Engine::GameObject*>& result) {
    const Engine::Transform& parent = gameObject.GetTransform();
    for (int i = 0; i < parent.ChildCount(); ++i) {
        Engine::GameObject& child = parent.GetChild(i).GetGameObject();
        if (child.CompareTag(tag)) result.push_back(&child);
        // Descends whether or not the child matched, so tagged objects nested under tagged ones
        // are found too. Recursion goes as deep as the tree.
        FindChildrenWithTag(child, tag, result);
    }
}

Engine::Transform* Tools::FindDeepChild(Engine::Transform& aParent, std::string_view aName) {
    // First in, first out gives level order, so a match near the root wins over a deeper one of
    // the same name.
    std::deque<Engine::Transform*> queue{&aParent};
    while (!queue.empty()) {
        Engine::Transform* current = queue.front();
        queue.pop_front();
        if (current->GetGameObject().Name() == aName) return current;
        for (int i = 0; i < current->ChildCount(); ++i) queue.push_back(&current->GetChild(i));
    }
    return nullptr;
}

// ---- Number curves -------------------------------------------------------------------

Tools::BigInteger Tools::Multiply(const BigInteger& leftSide, float factor, int shape) {
    // A factor of 1e36 with shape 1000 already becomes infinite here and makes Scaled throw; the
    // double overload would accept it.
    const float product = factor * static_cast<float>(shape);  // single precision, as the factor
    return Scaled(leftSide, product, shape);
}

Tools::BigInteger Tools::Multiply(const BigInteger& leftSide, double factor, int shape) {
    return Scaled(leftSide, factor * static_cast<double>(shape), shape);
}

Tools::BigInteger Tools::PowerFun(const BigInteger& baseValue, double root, int power) {
    // The double from std::pow selects the double overload. Base 10, root 1.5 and power 2 give 10
    // * 22500000 / 10000000 = 22.
    return Multiply(baseValue, std::pow(root, power), 10000000);
}

Tools::BigInteger Tools::PercentFun(const BigInteger& baseValue, float percent, int power) {
    // The all-float expression selects the float overload. `percent` is a fraction: 0.25 with
    // power 2 is a factor of 1.5, turning 7 into 10500 / 1000 = 10.
    return Multiply(baseValue, 1.0f + static_cast<float>(power) * percent, 1000);
}

int Tools::PercentFun(int baseValue, float percent, int power) {
    const float result = (1.0f + static_cast<float>(power) * percent) * static_cast<float>(baseValue);
    const double wide = result;
    // Written as a negated range so that NaN, which fails both comparisons, throws as well. The
    // limits are widened by one because truncation brings values just outside the int range back
    // into it, and double holds both limits exactly.
    if (!(wide > static_cast<double>(INT_MIN) - 1.0 && wide < static_cast<double>(INT_MAX) + 1.0))
        throw std::overflow_error("PercentFun: the result does not fit an int");
    return static_cast<int>(result);
}

float Tools::SqrtFun(float startValue, float endValue, int gradeNumber, int level) {
    // From 100 to 400 in 2 grades the step is the square root of 4, so levels 0, 1 and 2 give 100,
    // 200 and 400. Levels past gradeNumber keep growing at the same rate.
    const float step = std::pow(endValue / startValue, 1.0f / static_cast<float>(gradeNumber));
    return startValue * std::pow(step, static_cast<float>(level));
}

// ---- Text ------------------------------------------------------------------------------

void Tools::Reverse(std::u16string& sb) {
    const std::size_t length = sb.size();
    // Stops at half the length so pairs are not swapped back; the middle unit of an odd length
    // stays put.
    for (std::size_t i = 0; i < length / 2; ++i) std::swap(sb[i], sb[length - 1 - i]);
}

std::string Tools::FormatTime(double totalSeconds) {
    // Out-of-range and NaN inputs saturate rather than overflow the int conversions.
    const int seconds = SaturatedInt(std::fmod(totalSeconds, 60.0));
    // For 3725 s the remainder is 5 and the total is 62 minutes, split into 1 hour and 2 minutes:
    // "1:02:05". Fractions are dropped, so 59.9 reads "59 seconds".
    const int totalMinutes = SaturatedInt(totalSeconds / 60.0);
    const int minutes = totalMinutes % 60;
    const int hours = totalMinutes / 60;
    // The leading unit stays unpadded while those after it get two digits.
    if (totalMinutes >= 60) return std::to_string(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
    if (minutes <= 0) return std::to_string(seconds) + " seconds";
    return std::to_string(minutes) + ":" + TwoDigits(seconds);
}

}  // namespace Velkor::Common
