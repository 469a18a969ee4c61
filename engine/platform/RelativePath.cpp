/*
 * Judges a path by its text alone, without asking the disk, so "a/../b" is refused although it
 * would end up inside the folder.
 */
#include "engine/platform/RelativePath.h"

#include <filesystem>

namespace Engine {

bool StaysInside(std::string_view path) {
    if (path.empty() || path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    const std::filesystem::path relative(path);
    if (relative.is_absolute() || relative.has_root_path()) return false;
    for (const auto& part : relative)
        if (part == "..") return false;
    return true;
}

}  // namespace Engine
