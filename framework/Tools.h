// Tools: the game's stateless helpers. Deferral of an action to the next frame or
// by a real-time delay, vector and arc helpers, random choice (plain, by weights,
// by cumulative edges), searches of the object tree by name and tag, balance
// curves on big integers, short texts, and two awaitable checks (the internet
// connection, the end of a tween). Every operation works only on its
// arguments, the engine's random stream and the object tree; main thread only.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "framework/ToolsAsync.h"
#include "framework/BigInteger.h"

namespace Velkor::Helpers {
class GizmoSphere;
}

namespace Velkor::Common {

namespace Detail {
/// The index whose open interval (sum before it, sum through it) holds `r`, walking
/// from 0; the last index (-1 for no weights) when none does.
int IndexByWeights(std::span<const float> weights, float r);
/// The first index i with previous edge < `r` <= edges[i] (the previous edge of
/// index 0 is 0); edges.size() (the last item) when none matches.
std::size_t IndexByEdges(std::span<const float> edges, float r);
}  // namespace Detail

class Tools {
public:
    using Vector2 = Engine::Vector2;
    using Vector3 = Engine::Vector3;
    using BigInteger = Numbers::BigInteger;
    using Action = std::function<void()>;

    // ---- Frame deferral and timers --------------------------------------------

    /// Runs `action` once on the next frame, as a routine of `mono`. Starting it on an
    /// inactive object is refused by the engine (with its error line); the action never runs.
    static void NextFrame(Engine::Component& mono, Action action);
    /// A routine that waits one frame, then invokes `action` once.
    static Engine::Routine OneFrame(Action action);
    /// Runs `action` once after `time` seconds of real time (unaffected by the time
    /// scale), as a routine of `mono`; `time` <= 0 runs it inside this call. Does nothing
    /// at all when `mono`'s object is inactive; deactivating or destroying it cancels.
    static void StartTimer(Engine::Component& mono, float time, Action action);
    /// A routine that notes the real time at its first step and invokes `action` once,
    /// on the first step at which `time` seconds of real time have passed since then.
    static Engine::Routine StartTimer(float time, Action action);

    // ---- Vectors and geometry -------------------------------------------------

    /// `vector` with its x (or y, or z) replaced.
    static Vector3 ChangeX(Vector3 vector, float x) { return {x, vector.y, vector.z}; }
    static Vector3 ChangeY(Vector3 vector, float y) { return {vector.x, y, vector.z}; }
    static Vector3 ChangeZ(Vector3 vector, float z) { return {vector.x, vector.y, z}; }
    /// (value, value, value).
    static Vector3 ToVector(float value) { return {value, value, value}; }

    /// A random point of the horizontal disc of `radius` (world units) around `center`,
    /// at the centre's height. Draws the angle, then the distance (uniform along the
    /// radius, so points gather towards the centre).
    static Vector3 GetRandomPointInArea(Vector3 center, float radius);
    /// The same for the area marked by `gizmo` (its world position and Radius).
    static Vector3 GetRandomPointInArea(const Helpers::GizmoSphere& gizmo);

    /// The mean of `points`, with y set to 0 when `nullifyY`; zero for an empty list.
    static Vector3 GetCenterPoint(const std::vector<Vector3>& points, bool nullifyY);
    /// The mean of the transforms' world positions, as above. Throws
    /// std::invalid_argument when an entry is null.
    static Vector3 GetCenterPoint(const std::vector<Engine::Transform*>& points, bool nullifyY);

    /// Gives `transform` the world position and rotation of `original` at once, and with
    /// `withScale` also its local scale.
    static void SetSame(Engine::Transform& transform, const Engine::Transform& original, bool withScale);
    /// Moves and turns `transform` to `original`'s current world pose over `smoothTime`
    /// seconds of game time (two tweens; the turn takes the shortest way on each axis).
    static void SetSame(Engine::Transform& transform, const Engine::Transform& original, float smoothTime);

    /// The point at `t` of an arc from `start` to `end` peaking `height` above the straight
    /// line at t = 0.5. The way along is clamped to [0, 1]; the arc's lift is not, so
    /// outside that range the point falls below the end point.
    static Vector3 Parabola(Vector3 start, Vector3 end, float height, float t);
    /// The same in two components (x along the way, y up).
    static Vector2 Parabola(Vector2 start, Vector2 end, float height, float t);

    // ---- Random choice (the engine's random stream) ----------------------------

    /// True when a draw r in [0, 1] is below `chance` clamped to [0, 1].
    static bool Chance(float chance);
    /// True when a draw r in [0, 1] is below 0.5.
    static bool RandomBool();

    /// A uniformly drawn item of `list`. Throws std::out_of_range for an empty list.
    template <class T>
    static T RandomItem(const std::vector<T>& list) {
        const int index = Engine::Random::Range(0, static_cast<int>(list.size()));
        return list.at(static_cast<std::size_t>(index));
    }

    /// Reorders `list` in place: each index in turn swaps with one drawn over the whole list.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        const int count = static_cast<int>(list.size());
        for (int i = 0; i < count; ++i) {
            const int j = Engine::Random::Range(0, count);
            std::iter_swap(list.begin() + i, list.begin() + j);
        }
    }

    /// An index of `list` drawn with probability proportional to its weight; the last
    /// index when the draw falls on a boundary or on 0, and -1 for an empty list.
    /// Throws std::invalid_argument("Illegal size for weights array") when the counts differ.
    template <class T>
    static int RandomIndexByWeights(const std::vector<T>& list, const std::vector<float>& weights) {
        if (list.size() != weights.size()) throw std::invalid_argument("Illegal size for weights array");
        return Detail::IndexByWeights(weights, Engine::Random::Range(0.0f, SumOf(weights)));
    }

    /// list[RandomIndexByWeights(list, weights)]. Throws std::out_of_range for an empty list.
    template <class T>
    static T RandomItemByWeights(const std::vector<T>& list, const std::vector<float>& weights) {
        const int index = RandomIndexByWeights(list, weights);
        if (index < 0) throw std::out_of_range("RandomItemByWeights: the list is empty");
        return list[static_cast<std::size_t>(index)];
    }
    /// The same with the weights taken from any sequence of numbers (copied first).
    template <class T, std::ranges::input_range R>
        requires std::convertible_to<std::ranges::range_value_t<R>, float>
    static T RandomItemByWeights(const std::vector<T>& list, const R& weights) {
        std::vector<float> copied;
        for (auto&& weight : weights) copied.push_back(static_cast<float>(weight));
        return RandomItemByWeights(list, copied);
    }

    /// An item chosen by cumulative probability edges: `chanceEdges` are the ascending upper
    /// bounds in [0, 1] of every item but the last, which takes the rest. Throws
    /// std::invalid_argument("Illegal size for chances array") unless there is one edge
    /// fewer than items.
    template <class T>
    static T RandomItemEdges(const std::vector<T>& list, std::span<const float> chanceEdges) {
        if (list.size() != chanceEdges.size() + 1) throw std::invalid_argument("Illegal size for chances array");
        return list[Detail::IndexByEdges(chanceEdges, Engine::Random::Range(0.0f, 1.0f))];
    }

    // ---- Children and tags ----------------------------------------------------

    /// The direct children of `parent`, in child order.
    static std::vector<Engine::Transform*> GetChildren(Engine::Transform& parent);
    /// Destroys (at the end of the frame) the object of every direct child of `parent`.
    static void DestroyChildren(Engine::Transform& parent);
    /// Every descendant of `gameObject` (not itself) tagged `tag`, depth first, each
    /// object before its own descendants.
    static std::vector<Engine::GameObject*> FindChildrenWithTag(Engine::GameObject& gameObject, std::string_view tag);
    /// The same, appended to `result`.
    static void FindChildrenWithTag(Engine::GameObject& gameObject, std::string_view tag,
                                    std::vector<Engine::GameObject*>& result);
    /// The first transform, breadth first from `aParent` itself, whose object is named
    /// exactly `aName`; null when there is none.
    static Engine::Transform* FindDeepChild(Engine::Transform& aParent, std::string_view aName);

    // ---- Number curves ----------------------------------------------------------

    /// (cur - start) / (end - start), not clamped; infinite or NaN when start == end.
    static float Progress(float start, float end, float cur) { return (cur - start) / (end - start); }
    /// leftSide * trunc(factor * shape) / shape (truncating): the factor keeps 1/shape of
    /// resolution. Throws std::overflow_error when factor * shape is not finite and
    /// std::domain_error when `shape` is 0.
    static BigInteger Multiply(const BigInteger& leftSide, float factor, int shape);
    /// The same with the product factor * shape in double precision.
    static BigInteger Multiply(const BigInteger& leftSide, double factor, int shape);
    /// baseValue * root^power (double precision), at a resolution of 1e-7.
    static BigInteger PowerFun(const BigInteger& baseValue, double root, int power);
    /// baseValue * (1 + power * percent) (single precision), at a resolution of 0.001.
    static BigInteger PercentFun(const BigInteger& baseValue, float percent, int power);
    /// (1 + power * percent) * baseValue in single precision, truncated toward zero.
    /// Throws std::overflow_error when the result is not a number or does not fit an int.
    static int PercentFun(int baseValue, float percent, int power);
    /// (1 + power * percent) * baseValue.
    static float PercentFun(float baseValue, float percent, int power) {
        return (1.0f + static_cast<float>(power) * percent) * baseValue;
    }
    /// startValue * ((endValue / startValue)^(1 / gradeNumber))^level in single precision:
    /// grade `level` of `gradeNumber` geometric steps from startValue to endValue.
    /// Infinite or NaN for a zero startValue or gradeNumber.
    static float SqrtFun(float startValue, float endValue, int gradeNumber, int level);

    // ---- Text ---------------------------------------------------------------------

    /// Reverses the 16-bit text units of `sb` in place.
    static void Reverse(std::u16string& sb);
    /// A short clock text: "5 seconds", "1:05", "1:02:05" (hours not capped at 24).
    /// Negative times use the seconds form ("-30 seconds").
    static std::string FormatTime(double totalSeconds);

    // ---- Asynchronous helpers (see ToolsAsync) ------------------------------------

    /// True when the network answered a ping within 5 s of frame time; false at once,
    /// without a ping, when the platform reports no reachability. Never fails.
    static Engine::Task<bool> CheckInternet() { return ToolsAsync::CheckInternet(); }
    /// Gives `t` once the tween has completed; replaces the tween's completion callback.
    /// A tween that is killed or never completes leaves the task waiting.
    template <class T>
        requires std::derived_from<T, Engine::TweenHandle>
    static Engine::Task<T> IsComplete(T t) { return ToolsAsync::IsComplete(std::move(t)); }

private:
    static float SumOf(const std::vector<float>& weights);
};

}  // namespace Velkor::Common
