// What the play scenes cost to draw, counted by the renderer itself on a phone's
// portrait screen (1080 x 1920) on a virtual display: at most 150 draw calls at the
// default quality and under 100 at low, for the camp, the hunt, the field, the war
// and the tribe demo (the triangles are reported beside). And the options around
// it: the chosen quality holds for the next run, an unknown one is refused naming
// the allowed ones, a level chosen on the pause panel applies at once (but for edge
// smoothing) and holds too, and --stats draws its box in the window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/support/VirtualDisplay.h"

namespace {

struct FrameFigures {
    int DrawCalls = -1;
    long Triangles = -1;
    std::string Quality;
};

// From the summary line: "... last frame: 54 draw calls (...), 7898 triangles, ...; medium quality; ...".
FrameFigures FiguresOf(const std::string& output) {
    FrameFigures figures;
    std::smatch match;
    if (std::regex_search(output, match,
                          std::regex(R"(last frame: (\d+) draw calls .*?, (\d+) triangles.*?; (\w+) quality)"))) {
        figures.DrawCalls = std::stoi(match[1]);
        figures.Triangles = std::stol(match[2]);
        figures.Quality = match[3];
    }
    return figures;
}

class DrawBudget : public ::testing::TestWithParam<const char*> {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("ombrask-budget-test-" + std::to_string(::getpid()) + "-" + GetParam());
    void SetUp() override {
        if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_P(DrawBudget, APlaySceneStaysWithinItsDrawCallsAtTheDefaultAndAtLowQuality) {
    struct Case {
        const char* Quality;
        int MostDrawCalls;
    };
    for (const Case& c : {Case{"medium", 150}, Case{"low", 99}}) {
        SCOPED_TRACE(c.Quality);
        const ProgramRun run = RunInVirtualDisplay("--data-dir " + (dir / "data").string() + " --scene " + GetParam() +
                                                   " --size 1080x1920 --frames 60 --quality " + c.Quality);
        ASSERT_EQ(run.Exit, 0) << run.Output;
        const FrameFigures figures = FiguresOf(run.Output);
        ASSERT_GT(figures.DrawCalls, 0) << "no summary line:\n" << run.Output;
        EXPECT_EQ(figures.Quality, c.Quality);
        EXPECT_LE(figures.DrawCalls, c.MostDrawCalls) << run.Output;
        EXPECT_GT(figures.Triangles, 0);
        RecordProperty(std::string(c.Quality) + "_draw_calls", figures.DrawCalls);
        RecordProperty(std::string(c.Quality) + "_triangles", std::to_string(figures.Triangles));
        std::printf("%s at %s quality: %d draw calls, %ld triangles\n", GetParam(), c.Quality, figures.DrawCalls,
                    figures.Triangles);
    }
}

INSTANTIATE_TEST_SUITE_P(PlayScenes, DrawBudget,
                         ::testing::Values("CampScene", "HuntingScene", "GatheringScene", "WarScene", "TribeScene"));

class QualityOption : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ombrask-quality-run-" + std::to_string(::getpid()));
    void SetUp() override {
        if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    ProgramRun Run(const std::string& extra) const {
        return RunInVirtualDisplay(
            "--data-dir " + (dir / "data").string() +
            " --assets " OMBRASK_TEST_ASSETS_DIR " --scene RenderCheck --size 640x400 --frames 3 " + extra);
    }
};

TEST_F(QualityOption, TheChosenQualityHoldsForTheNextRunAndAnUnknownOneIsRefused) {
    EXPECT_EQ(FiguresOf(Run("").Output).Quality, "medium") << "the default";
    EXPECT_EQ(FiguresOf(Run("--quality low").Output).Quality, "low");
    EXPECT_EQ(FiguresOf(Run("").Output).Quality, "low") << "kept from the last run";
    EXPECT_EQ(FiguresOf(Run("--quality high").Output).Quality, "high");

    const ProgramRun refused = Run("--quality ultra");
    EXPECT_NE(refused.Exit, 0);
    EXPECT_NE(refused.Output.find("low, medium, high"), std::string::npos) << refused.Output;
    EXPECT_NE(refused.Output.find("'ultra'"), std::string::npos) << refused.Output;
    EXPECT_EQ(FiguresOf(Run("").Output).Quality, "high") << "a refused value changes nothing";
}

// The panel opened with Escape once the camp shows, and a quality button tapped: its
// shadow map is drawn from that frame on, the window keeps its edge smoothing until
// the next start, and the next start draws the level in full.
TEST_F(QualityOption, ALevelChosenOnThePausePanelAppliesAtOnceAndHoldsForTheNextRun) {
    struct Case {
        const char* Quality;
        int ButtonX;  // the button's centre on a 540 x 960 window
        const char* ShadowMap;
        const char* EdgesNextStart;
    };
    for (const Case& c : {Case{"high", 397, "shadow map 4096", "4x multisampling"},
                          Case{"low", 142, "shadow map 1024", "no multisampling"}}) {
        SCOPED_TRACE(c.Quality);
        std::filesystem::remove_all(dir / "data");
        const std::filesystem::path log = dir / "tap.log";
        const std::string x = std::to_string(c.ButtonX);
        std::ofstream(log) << "1 screen 540 960\n100 key Escape down\n101 key Escape up\n110 down -1 " << x
                           << " 562\n112 up -1 " << x << " 562\n130 end\n";
        const std::string common = "--data-dir " + (dir / "data").string() + " --scene CampScene --size 540x960 ";
        const ProgramRun tapped = RunInVirtualDisplay(common + "--replay " + log.string());
        ASSERT_EQ(tapped.Exit, 0) << tapped.Output;
        EXPECT_EQ(FiguresOf(tapped.Output).Quality, c.Quality)
            << "the tap at (" << x << ", 562) missed the button (moved in assets/ui/PausePanel.json?)\n" << tapped.Output;
        EXPECT_NE(tapped.Output.find(c.ShadowMap), std::string::npos) << tapped.Output;
        EXPECT_NE(tapped.Output.find("4x multisampling"), std::string::npos) << "the window changed under the game";

        const ProgramRun next = RunInVirtualDisplay(common + "--frames 3");
        ASSERT_EQ(next.Exit, 0) << next.Output;
        EXPECT_EQ(FiguresOf(next.Output).Quality, c.Quality) << next.Output;
        EXPECT_NE(next.Output.find(c.ShadowMap), std::string::npos) << next.Output;
        EXPECT_NE(next.Output.find(c.EdgesNextStart), std::string::npos) << next.Output;
    }
}

TEST_F(QualityOption, StatsDrawTheirBoxInTheWindowsCorner) {
    // The box sits at the bottom left; the scene there is bright ground.
    auto cornerBrightness = [&](const std::string& extra) {
        const std::filesystem::path png = dir / "corner.png";
        std::filesystem::remove(png);
        const ProgramRun run = Run("--screenshot " + png.string() + " " + extra);
        EXPECT_EQ(run.Exit, 0) << run.Output;
        const Image image = Load(png);
        double sum = 0;
        int count = 0;
        for (int y = image.Height - 40; y < image.Height - 20; ++y)
            for (int x = 12; x < 60; ++x, ++count) {
                const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) +
                                       static_cast<std::size_t>(x)) *
                                      3;
                sum += image.Pixels[i] + image.Pixels[i + 1] + image.Pixels[i + 2];
            }
        return count ? sum / count : 0.0;
    };
    const double plain = cornerBrightness("");
    const double withStats = cornerBrightness("--stats");
    EXPECT_LT(withStats, plain * 0.7) << "no dark box under the figures";
}

}  // namespace
