// Writing PNG images (screenshots) with stb_image_write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

/// Writes `rgba` (width * height * 4 bytes, rows from the top) to a PNG file at
/// `path`. False with `error` set when the size is wrong or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

}  // namespace Engine
