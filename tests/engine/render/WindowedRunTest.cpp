// The game in a real window on a virtual display (Xvfb, software OpenGL): a few
// frames of a small scene are drawn and saved as a PNG, which must show the
// scene's colours: the ground, a figure, a static (batched) box, shadows; and
// neither the yellow hut whose fill is 0 nor its shadow. Run once with OpenGL 3.3 core and once with
// OpenGL ES 3.0, so that the shaders are proven to compile for both.
#include <gtest/gtest.h>
#include <stb_image.h>

#include "tests/support/VirtualDisplay.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class WindowedRun : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ombrask-render-test-" + std::to_string(::getpid()));
    void SetUp() override {
        if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Arguments(const std::string& extra) const {
        return "--data-dir " + (dir / "data").string() + " --assets " OMBRASK_TEST_ASSETS_DIR " " + extra;
    }
};

TEST_F(WindowedRun, AScreenshotShowsTheScenesColoursWithOpenGLAndOpenGLES) {
    for (const char* context : {"", "--gles"}) {
        SCOPED_TRACE(*context ? context : "OpenGL 3.3 core");
        const std::filesystem::path png = dir / "shot.png";
        std::filesystem::remove(png);
        const ProgramRun run = RunInVirtualDisplay(
            Arguments(std::string("--scene RenderCheck --size 640x400 --frames 5 --screenshot ") + png.string() + " " + context));
        ASSERT_EQ(run.Exit, 0) << run.Output;
        EXPECT_EQ(run.Output.find("Error"), std::string::npos) << run.Output;
        const Image image = Load(png);
        ASSERT_EQ(image.Width, 640) << run.Output;
        ASSERT_EQ(image.Height, 400);

        const double ground = image.Share([](int r, int g, int b) { return g > r + 50 && g > b + 50; });
        const double figure = image.Share([](int r, int g, int b) { return r > g + 90 && r > b + 90; });
        const double rock = image.Share([](int r, int g, int b) { return b > r + 70 && b > g + 70; });
        const double hut = image.Share([](int r, int g, int b) { return r > b + 90 && g > b + 90; });
        EXPECT_GT(ground, 0.5) << "the ground should fill most of the view";
        EXPECT_GT(figure, 0.005) << "the red figure is missing";
        EXPECT_GT(rock, 0.003) << "the blue static box is missing";
        EXPECT_LT(hut, 0.0005) << "a fill of 0 must hide the yellow hut";
        // Lit and shadowed: the ground is not one flat colour.
        auto shadedGround = [](int r, int g, int b) { return g > r + 20 && g < 130 && b < 90; };
        EXPECT_GT(image.Share(shadedGround), 0.001) << "no shadow on the ground";
        // Where the whole hut's shadow would fall, the unbuilt hut casts none.
        EXPECT_LT(image.Share(shadedGround, 280, 105, 330, 145), 0.01) << "the unbuilt hut casts a shadow";
    }
}

TEST_F(WindowedRun, FramesWithoutAScreenshotQuitCleanlyAndHeadlessRefusesAScreenshot) {
    const ProgramRun windowed = RunInVirtualDisplay(Arguments("--scene RenderCheck --size 320x240 --frames 3"));
    EXPECT_EQ(windowed.Exit, 0) << windowed.Output;
    EXPECT_NE(windowed.Output.find("3 frames of 'RenderCheck'"), std::string::npos) << windowed.Output;

    const ProgramRun headless = RunInVirtualDisplay(Arguments("--headless --scene RenderCheck --frames 3 --screenshot x.png"));
    EXPECT_NE(headless.Exit, 0);
    EXPECT_NE(headless.Output.find("--screenshot needs a window"), std::string::npos) << headless.Output;
}

}  // namespace
