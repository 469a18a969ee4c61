// The one place stb_image_write is compiled; its functions stay private to this file.
#include "engine/render/PngFile.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Engine {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error) {
    // The sign checks run first, so neither cast sees a negative number. The match is exact: a 2 x
    // 3 image needs 24 bytes, and a longer buffer is refused like a shorter one.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "the image is not " + std::to_string(width) + " x " + std::to_string(height) + " RGBA pixels";
        return false;
    }
    // The last argument is the stride, the bytes from one row to the next: rows follow each other
    // without padding.
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace Engine
