// The ground grid that the chopping and hunting scans look trees and animals up in:
// it may only rule out points that are farther than asked, it gives ids in increasing
// order (so the scans keep their lists' order), and it never rules out anything that
// is not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "world/GroundGrid.h"

namespace {

using Engine::Vector3;
using Ombrask::Controllers::GroundGrid;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<int> Near(const GroundGrid& grid, Vector3 at, float radius) {
    std::vector<int> ids;
    grid.Near(at, radius, ids);
    return ids;
}

TEST(GroundGrid, GivesEveryPointWithinTheDistanceInIdOrderWhateverTheCellSize) {
    // A forest like the game's: a loose grid with a few trees off it, ids not in
    // the order of their positions, heights that do not count.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-60.0f, 60.0f), height(-2.0f, 5.0f);
    std::vector<Vector3> points;
    for (int i = 0; i < 300; ++i) points.push_back({spread(random), height(random), spread(random)});
    points.push_back({0, 0, 0});
    points.push_back({0, 0, 0});  // two at one spot
    for (const float cell : {0.5f, 1.7f, 10.0f, 500.0f, 0.0f, kNaN}) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        GroundGrid grid;
        grid.Reset(cell);
        for (int id = static_cast<int>(points.size()) - 1; id >= 0; --id) grid.Add(id, points[static_cast<std::size_t>(id)]);
        grid.Finish();
        for (int probe = 0; probe < 200; ++probe) {
            const Vector3 at(spread(random) * 1.2f, height(random), spread(random) * 1.2f);
            const float radius = probe % 10 == 0 ? 0.0f : 0.5f + static_cast<float>(probe % 7) * 2.5f;
            const std::vector<int> found = Near(grid, at, radius);
            EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
            for (std::size_t id = 0; id < points.size(); ++id) {
                const Vector3 point = points[id];
                const float ground = std::hypot(point.x - at.x, point.z - at.z);
                const bool listed = std::binary_search(found.begin(), found.end(), static_cast<int>(id));
                if (ground <= radius) {
                    EXPECT_TRUE(listed) << "point " << id << " at " << ground << " of " << radius;
                } else if (ground > radius * 1.01f + 0.01f) {
                    EXPECT_FALSE(listed) << "point " << id << " at " << ground;
                }
            }
        }
    }
}

TEST(GroundGrid, NothingThatIsNotFiniteIsRuledOut) {
    GroundGrid grid;
    grid.Reset(2);
    grid.Add(0, {0, 0, 0});
    grid.Add(1, {kNaN, 0, 0});
    grid.Add(2, {50, 0, 50});
    grid.Add(3, {0, kInf, 0});
    grid.Finish();
    struct Case {
        const char* What;
        Vector3 At;
        float Radius;
        std::vector<int> Ids;
    };
    const Case cases[] = {
        {"near the first", {0.5f, 0, 0}, 1, {0, 1, 3}},
        {"far from all", {-30, 0, -30}, 1, {1, 3}},
        {"a negative radius", {0, 0, 0}, -1, {1, 3}},
        {"an infinite radius", {0, 0, 0}, kInf, {0, 1, 2, 3}},
        {"a radius that is not a number", {0, 0, 0}, kNaN, {0, 1, 2, 3}},
        {"a position that is not a number", {kNaN, 0, 0}, 1, {0, 1, 2, 3}},
        {"an infinite position", {0, 0, -kInf}, 1, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Near(grid, c.At, c.Radius), c.Ids);
    }
}

TEST(GroundGrid, FarFlungPointsAndAnEmptyGridAnswerSafely) {
    GroundGrid grid;
    grid.Reset(1);
    grid.Finish();
    EXPECT_TRUE(Near(grid, {0, 0, 0}, 5).empty());
    // Points a world apart: the cells widen instead of growing without bound.
    grid.Reset(1);
    grid.Add(0, {-1e30f, 0, 0});
    grid.Add(1, {1e30f, 0, 1e30f});
    grid.Add(2, {3, 0, 4});
    grid.Finish();
    EXPECT_EQ(Near(grid, {0, 0, 0}, 5.0f), (std::vector<int>{2}));
    EXPECT_EQ(Near(grid, {1e30f, 0, 1e30f}, 1.0f), (std::vector<int>{1}));
    // A fresh Reset forgets the old points.
    grid.Reset(1);
    grid.Add(4, {0, 0, 0});
    grid.Finish();
    EXPECT_EQ(Near(grid, {0, 0, 0}, 5.0f), (std::vector<int>{4}));
}

}  // namespace
