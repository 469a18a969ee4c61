#include "framework/ToolSaver.h"

namespace Velkor::Common {

void ToolSaver::WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code made;
    std::filesystem::create_directories(path.parent_path(), made);
    std::string error;
    if (!Engine::WriteFileAtomically(path, bytes, error)) throw std::runtime_error("cannot save: " + error);
}

bool ToolSaver::ReadFile(const std::filesystem::path& path, std::string& bytes, std::string& error) {
    std::error_code status;
    const std::uintmax_t size = std::filesystem::file_size(path, status);
    if (status) {
        error = "Could not find file \"" + path.string() + "\"";
        return false;
    }
    if (size > MaxFileBytes) {
        error = "'" + path.string() + "' is too large to be a save (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open \"" + path.string() + "\"";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    bytes = std::move(text).str();
    return true;
}

}  // namespace Velkor::Common
