// The report pages' charts: round ticks that cover an axis, labels that stay inside
// the picture, and text that cannot break the page.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/bot/SvgPlot.h"

namespace {

using namespace Ombrask::App;

// The count is a wish, not a promise: 0 to 126 with 5 gives a step of 50 and three ticks, while 0
// to 20 with 10 gives eleven. Ticks stay inside the range, so the last one may fall short of its
// end, as 100 does before 126.
TEST(SvgPlot, TicksAreRoundStepsThatCoverTheAxis) {
    struct Case {
        double Low, High;
        int Count;
        std::vector<double> Expected;
    };
    const Case cases[] = {
        {0, 20, 10, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {0, 6, 10, {0, 1, 2, 3, 4, 5, 6}},
        {0, 126, 5, {0, 50, 100}},
        {0, 0.35, 5, {0, 0.1, 0.2, 0.3}},
        {0, 0, 5, {0, 0.2, 0.4, 0.6, 0.8, 1}},   // an empty range widens to one
        {10, 0, 5, {0, 2, 4, 6, 8, 10}},          // reversed
        {-30, 30, 6, {-30, -20, -10, 0, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Low) + " to " + std::to_string(c.High));
        const std::vector<double> ticks = NiceTicks(c.Low, c.High, c.Count);
        // Stops the test on a wrong count, since the loop below would otherwise read past the end
        // of Expected.
        ASSERT_EQ(ticks.size(), c.Expected.size()) << ::testing::PrintToString(ticks);
        for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.Expected[i], 1e-9);
    }
    // No finite step can cover an infinite range, so the result is empty.
    EXPECT_TRUE(NiceTicks(0, std::numeric_limits<double>::infinity()).empty());
}

// The same 17 characters are tried at two places on an axis from 0 to 10: at 1 most of the width
// lies to the right, at 9.5 only a twentieth of it does.
TEST(SvgPlot, ALabelThatWouldRunPastTheRightEdgeEndsThereInstead) {
    SvgPlot plot({.Width = 400, .Height = 100, .Left = 20, .Right = 20}, {0, 10}, {0, 1});
    EXPECT_TRUE(plot.Fits(1, "9 Boar king (won)"));
    EXPECT_FALSE(plot.Fits(9.5, "9 Boar king (won)"));
    plot.Label(1, 0.5, "early");
    plot.Label(9.5, 0.5, "9 Boar king (won)");
    const std::string svg = plot.Finish();
    // The attributes of the <text> element that holds `text`.
    const auto attributes = [&](const std::string& text) {
        // The brackets around the text match an element's whole content; the backward search then
        // finds the tag that opens it.
        const std::size_t at = svg.find(">" + text + "<");
        if (at == std::string::npos) return std::string("(missing)");
        const std::size_t open = svg.rfind("<text", at);
        return svg.substr(open, at - open);
    };
    EXPECT_NE(attributes("9 Boar king (won)").find("text-anchor=\"end\""), std::string::npos);
    EXPECT_EQ(attributes("early").find("text-anchor"), std::string::npos) << "the early one starts at its point";
}

// Axis titles and labels are both checked, as each carries caller text. The apostrophe passes
// through unchanged, while angle brackets, ampersands and double quotes become entities. The
// viewBox keeps the default 900 by 240 drawing units, which the browser scales to the full width.
TEST(SvgPlot, TextIsEscapedAndThePictureTakesThePagesWidth) {
    SvgPlot plot({}, {0, 1}, {0, 1});
    plot.Axes("minutes", "<stock & \"tribe\">");
    plot.Label(0.5, 0.5, "Wolves' <den>");
    const std::string svg = plot.Finish();
    EXPECT_EQ(svg.find("<den>"), std::string::npos);
    EXPECT_NE(svg.find("Wolves' &lt;den&gt;"), std::string::npos);
    EXPECT_NE(svg.find("&lt;stock &amp; &quot;tribe&quot;&gt;"), std::string::npos);
    EXPECT_NE(svg.find("width=\"100%\""), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 900 240\""), std::string::npos);
}

}  // namespace
