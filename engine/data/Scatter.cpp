/*
 * Spreads copies of templates over a rectangle by drawing random candidates and rejecting those in
 * a bare zone or too near an earlier prop. Layout does the arithmetic without touching the scene:
 * FreeShare scales the wanted count, ScatterRandom supplies the draws and SpacingGrid answers the
 * distance test. Place then turns each placement into a cloned child object. The order of draws is
 * part of the result, so adding, removing or moving one changes existing layouts.
 */
#include "engine/data/Scatter.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/LoadContext.h"

namespace Engine {
namespace {

// SplitMix64: small, fast, and the same numbers on every machine for a seed.
class ScatterRandom {
public:
    // Goes through 32 bits so a negative seed is not sign-extended: -1 starts from 4294967295.
    explicit ScatterRandom(int seed) : _state(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed))) {}
    std::uint64_t Next() {
        std::uint64_t z = (_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    /// In [0, 1), from 24 bits so that every float is exact.
    float Unit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    float Between(float low, float high) { return low + (high - low) * Unit(); }
    // The count must be above zero; Layout returns early when there are no templates.
    int Below(int count) { return static_cast<int>(Next() % static_cast<std::uint64_t>(count)); }

private:
    std::uint64_t _state;
};

// Tries for each prop to find ground that is free and far enough from the others.
constexpr int kTriesPerProp = 30;
// Cells per side of the grid the free share is measured on.
constexpr int kShareGrid = 64;

// Props already placed, in square cells of the spacing, to check the spacing fast.
class SpacingGrid {
public:
    explicit SpacingGrid(float spacing) : _spacing(spacing) {}
    // A cell is one spacing wide, so a prop nearer than that can only be in the point's own cell
    // or the eight around it. With spacing 1.2, x = 2.5 falls in cell 2 and a prop at 1.4 in cell
    // 1. A distance of exactly the spacing is accepted.
    bool FarFromAll(const Vector2& point) const {
        if (_spacing <= 0) return true;
        const auto [cx, cz] = Cell(point);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                auto found = _cells.find(Key(cx + dx, cz + dz));
                if (found == _cells.end()) continue;
                for (const Vector2& other : found->second)
                    if ((other.x - point.x) * (other.x - point.x) + (other.y - point.y) * (other.y - point.y) <
                        _spacing * _spacing)
                        return false;
            }
        return true;
    }
    void Add(const Vector2& point) {
        if (_spacing <= 0) return;
        const auto [cx, cz] = Cell(point);
        _cells[Key(cx, cz)].push_back(point);
    }

private:
    // Rounds down rather than towards zero, so -0.5 at spacing 1 is in cell -1 and cell 0 is no
    // wider than the rest. Callers rule out a zero spacing before this divides.
    std::pair<std::int64_t, std::int64_t> Cell(const Vector2& point) const {
        return {static_cast<std::int64_t>(std::floor(point.x / _spacing)),
                static_cast<std::int64_t>(std::floor(point.y / _spacing))};
    }
    // Two cells may share a key. That only adds points to compare, since the real distance
    // decides.
    static std::int64_t Key(std::int64_t x, std::int64_t z) { return x * 2000003 + z; }
    float _spacing;
    std::unordered_map<std::int64_t, std::vector<Vector2>> _cells;
};

}  // namespace

// The edge counts as inside. A zone with neither radius nor size covers just its centre point.
bool ScatterZone::Contains(const Vector2& point) const {
    const float dx = point.x - Center.x;
    const float dz = point.y - Center.y;
    if (Radius > 0) return dx * dx + dz * dz <= Radius * Radius;
    return std::abs(dx) <= Size.x / 2 && std::abs(dz) <= Size.y / 2;
}

float Scatter::FreeShare() const {
    int free = 0;
    for (int i = 0; i < kShareGrid; ++i)
        for (int j = 0; j < kShareGrid; ++j) {
            // Samples the middle of each cell: on a side of 64 units, i = 0 gives -31.5 and i = 63
            // gives 31.5. Overlapping zones are counted once, which summing their areas would not
            // do.
            const Vector2 point((i + 0.5f) / kShareGrid * Size.x - Size.x / 2,
                                (j + 0.5f) / kShareGrid * Size.y - Size.y / 2);
            bool inside = false;
            for (const ScatterZone& zone : Exclude) inside = inside || zone.Contains(point);
            if (!inside) ++free;
        }
    return static_cast<float>(free) / (kShareGrid * kShareGrid);
}

std::vector<ScatterPlacement> Scatter::Layout(LoadContext* context) const {
    std::vector<ScatterPlacement> placements;
    if (Templates.empty() || Size.x <= 0 || Size.y <= 0) return placements;
    // Size 10 by 10 at density 0.1 with no zones asks for 10 props; with half the ground covered,
    // 5.
    const double wanted = std::round(static_cast<double>(Density) * Size.x * Size.y * FreeShare());
    // Clamped while still a double, because the largest declared size and density ask for far more
    // than an int holds.
    int count = static_cast<int>(std::min<double>(wanted, MaxProps));
    if (wanted > MaxProps && context)
        context->Error("the density asks for " + std::to_string(static_cast<long long>(wanted)) +
                       " props; a scatter places at most " + std::to_string(MaxProps));
    ScatterRandom random(Seed);
    SpacingGrid placed(Spacing);
    // Sorted here, so a Scale of [1.3, 0.8] works like [0.8, 1.3].
    const float smallest = std::min(Scale.x, Scale.y);
    const float largest = std::max(Scale.x, Scale.y);
    for (int prop = 0; prop < count; ++prop) {
        for (int attempt = 0; attempt < kTriesPerProp; ++attempt) {
            // Every try draws the same five numbers, so a layout depends on the seed alone.
            ScatterPlacement placement;
            placement.Template = random.Below(static_cast<int>(Templates.size()));
            placement.Position = Vector2(random.Between(-Size.x / 2, Size.x / 2), random.Between(-Size.y / 2, Size.y / 2));
            const float yaw = random.Between(0, 360);
            const float scale = random.Between(smallest, largest);
            bool excluded = false;
            for (const ScatterZone& zone : Exclude) excluded = excluded || zone.Contains(placement.Position);
            // A prop whose tries all fail is dropped, so crowded ground yields fewer props than
            // the count.
            if (excluded || !placed.FarFromAll(placement.Position)) continue;
            // The angle is drawn even when unused, so switching RandomYaw leaves positions and
            // scales as they were.
            placement.Yaw = RandomYaw ? yaw : 0;
            placement.Scale = scale;
            placed.Add(placement.Position);
            placements.push_back(placement);
            break;
        }
    }
    return placements;
}

void Scatter::Place(Scene& scene, LoadContext& context) const {
    LoadContext::FieldScope scope(context, "Scatter");
    std::vector<GameObject*> originals;
    // Keeps one entry per path, null ones included, because a placement's Template indexes this
    // list.
    for (const std::string& path : Templates) originals.push_back(AssetDatabase::Instance().LoadTemplate(path, &context));
    Transform& parent = GetGameObject().GetTransform();
    int number = 0;
    for (const ScatterPlacement& placement : Layout(&context)) {
        const GameObject* original = originals[placement.Template];
        // Skipped before the number advances, so the names stay numbered without gaps.
        if (!original) continue;
        GameObject& prop = CloneTree(*original, scene, &parent);
        prop.SetName((Name.empty() ? original->Name() : Name) + " (" + std::to_string(number++) + ")");
        Transform& transform = prop.GetTransform();
        // The layout's y is the object's local z; the height is 0 in the parent's space.
        transform.SetLocalPosition(Vector3(placement.Position.x, 0, placement.Position.y));
        transform.SetLocalRotation(Math::Euler(0, placement.Yaw, 0));
        transform.SetLocalScale(Vector3(placement.Scale));
    }
}

}  // namespace Engine
