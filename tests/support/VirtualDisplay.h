// Running the game's executable in a window on a virtual display (Xvfb, Mesa's
// software OpenGL), and reading back the screenshots it saves; for the drawing tests.
#pragma once

#include <stb_image.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/RunGame.h"

namespace {

using ProgramRun = OmbraskTests::GameRun;

/// Runs the executable with `arguments` under xvfb-run; its exit code and output (stderr too).
ProgramRun RunInVirtualDisplay(const std::string& arguments) {
    // A sanitizer build's leak check ignores what the system's video libraries keep.
    return OmbraskTests::RunCommand("LIBGL_ALWAYS_SOFTWARE=1 LSAN_OPTIONS=suppressions=" OMBRASK_TEST_SOURCE_DIR
                                    "/engine/render/lsan-system.supp:print_suppressions=0 "
                                    "xvfb-run -a -s \"-screen 0 1280x720x24\" " +
                                    std::string(OMBRASK_BINARY) + " " + arguments);
}

struct Image {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Pixels;  // RGB
    /// The share of pixels for which `test(r, g, b)` holds.
    /// Within the rectangle [x0, x1) x [y0, y1) when given, else over the whole image.
    template <class Test>
    double Share(Test test, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
        if (x1 < 0) x1 = Width;
        if (y1 < 0) y1 = Height;
        std::size_t count = 0, total = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++total) {
                const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 3;
                if (test(int(Pixels[i]), int(Pixels[i + 1]), int(Pixels[i + 2]))) ++count;
            }
        return total == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(total);
    }
};

Image Load(const std::filesystem::path& path) {
    Image image;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &image.Width, &image.Height, &channels, 3);
    if (!data) return image;
    image.Pixels.assign(data, data + static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 3);
    stbi_image_free(data);
    return image;
}

}  // namespace
