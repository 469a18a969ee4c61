// The bot's frame times: a scene load takes the loading frame and the new scene's
// first frame together and stays out of the frames of play, navigation bakes are
// summed up apart, and the median, 99th percentile, maximum and the count over
// 16.7 ms read what the frames were.
#include <gtest/gtest.h>

#include <vector>

#include "app/bot/BotFrameTimes.h"

namespace {

using Ombrask::App::BotFrameTimes;

TEST(BotFrameTimes, SummariesReadTheFramesAsTheyWere) {
    struct Case {
        const char* What;
        std::vector<float> Milliseconds;
        double Median, P99, Max;
        long long Over;
    };
    std::vector<float> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back(static_cast<float>(i));
    const Case cases[] = {
        {"none", {}, 0, 0, 0, 0},
        {"one", {2}, 2, 2, 2, 0},
        {"an odd count, out of order", {5, 1, 3}, 3, 5, 5, 0},
        {"an even count takes the middle two", {4, 1, 3, 2}, 2.5, 4, 4, 0},
        {"the 99th of a hundred", hundred, 50.5, 99, 100, 84},
        {"exactly the budget is not over it", {16.7f, 16.8f, 1}, 16.7, 16.8, 16.8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const BotFrameTimes::Summary summary = BotFrameTimes::Summarise(c.Milliseconds);
        EXPECT_EQ(summary.Count, static_cast<long long>(c.Milliseconds.size()));
        EXPECT_NEAR(summary.MedianMs, c.Median, 1e-5);
        EXPECT_NEAR(summary.P99Ms, c.P99, 1e-5);
        EXPECT_NEAR(summary.MaxMs, c.Max, 1e-5);
        EXPECT_EQ(summary.Over16_7, c.Over);
    }
}

TEST(BotFrameTimes, TheLongestFramesAreKeptLongestFirstWithTheirTimes) {
    BotFrameTimes times;
    const float frames[] = {2, 9, 1, 9, 4, 7, 3, 8, 5};
    double seconds = 0;
    for (const float milliseconds : frames) times.Frame(milliseconds, false, false, seconds += 1);
    times.Frame(50, false, true, seconds += 1);  // a bake: not among them
    const auto& slowest = times.SlowestWithoutBakes();
    ASSERT_EQ(slowest.size(), BotFrameTimes::SlowKept);
    const double expected[][2] = {{9, 2}, {9, 4}, {8, 8}, {7, 6}, {5, 9}};
    for (std::size_t i = 0; i < slowest.size(); ++i) {
        EXPECT_DOUBLE_EQ(slowest[i].Milliseconds, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(slowest[i].Seconds, expected[i][1]) << i;
    }
}

TEST(BotFrameTimes, SceneLoadsTakeTheNewScenesFirstFrameAndStayOutOfPlay) {
    BotFrameTimes times;
    times.SceneLoaded(40);          // the first scene, before any frame
    times.Frame(30, false);         // its first frame: part of the load (70)
    times.Frame(1, false);
    times.Frame(2, false, true);    // a navigation rebake during play
    times.Frame(5, true);           // a scene change at this frame's end ...
    times.Frame(20, true);          // ... whose first frame changes scene again ...
    times.Frame(10, false);         // ... and this one ends the load (35)
    times.Frame(3, false);
    times.Frame(4, true);           // a change at the very end of the run (4)
    times.Finish();

    const BotFrameTimes::Summary play = times.Frames();
    EXPECT_EQ(play.Count, 3);
    EXPECT_FLOAT_EQ(play.MaxMs, 3);
    const BotFrameTimes::Summary calm = times.FramesWithoutBakes();
    EXPECT_EQ(calm.Count, 2);
    EXPECT_FLOAT_EQ(calm.MaxMs, 3);
    EXPECT_FLOAT_EQ(calm.MedianMs, 2);
    const BotFrameTimes::Summary loads = times.SceneLoads();
    EXPECT_EQ(loads.Count, 3);
    EXPECT_FLOAT_EQ(loads.MaxMs, 70);
    EXPECT_FLOAT_EQ(loads.MedianMs, 35);
    EXPECT_EQ(loads.Over16_7, 2);
    // The longest frames of play without a bake, longest first, with when they ended.
    const auto& slowest = times.SlowestWithoutBakes();
    ASSERT_EQ(slowest.size(), 2u);
    EXPECT_FLOAT_EQ(slowest[0].Milliseconds, 3);
    EXPECT_FLOAT_EQ(slowest[1].Milliseconds, 1);
    const auto json = times.ToJson();
    EXPECT_EQ(json["sceneLoads"]["count"], 3);
    EXPECT_EQ(json["frames"]["count"], 3);
}

}  // namespace
