// The random generator: reproducible from a seed, closed float ranges, half-open
// integer ranges.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"

namespace {

using Engine::Random;

TEST(Random, TheSameSeedGivesTheSameStream) {
    Random::InitState(42);
    std::vector<float> first;
    for (int i = 0; i < 5; ++i) first.push_back(Random::Range(0.0f, 100.0f));
    // Seeding again must bring the generator back to its very beginning, so the values are
    // compared exactly.
    Random::InitState(42);
    for (float expected : first) EXPECT_EQ(Random::Range(0.0f, 100.0f), expected);
}

TEST(Random, IntegersStayInTheHalfOpenRangeAndReachEveryValue) {
    Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int value = Random::Range(-2, 3);
        ASSERT_GE(value, -2);
        ASSERT_LT(value, 3);
        seen.insert(value);
    }
    // The range from -2 up to but not including 3 holds -2, -1, 0, 1 and 2. The fixed seed makes
    // the outcome the same on each run.
    EXPECT_EQ(seen.size(), 5u);
    // An empty or reversed range gives back its first bound.
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(5, 1), 5);
}

TEST(Random, FloatsStayInTheClosedRange) {
    Random::InitState(9);
    for (int i = 0; i < 10000; ++i) {
        const float value = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(value, -1.0f);
        ASSERT_LE(value, 1.0f);
    }
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
}

}  // namespace
