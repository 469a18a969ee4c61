/*
 * Turns a binary save into JSON text and back, walking the same reflected fields of DataGameState
 * in both directions. Export reads the file, decodes it and prints the fields; import parses the
 * JSON, fills a fresh state, encodes it and only then writes the target. Both use the same default
 * path and the same size-limited file reader. Messages go to standard error, so the JSON on
 * standard output can be redirected to a file.
 */
#include "app/SaveTool.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Reflect.h"
#include "engine/platform/DataDirectory.h"
#include "state/GameSettings.h"
#include "state/GameStateFormat.h"

namespace Ombrask::App {
namespace {

using Template::Data::DataGameState;

// The folder comes from a default-constructed GameSettings, not from a loaded one.
std::string DefaultSave() {
    return Velkor::Common::ToolSaver::PathFor<DataGameState>(Template::Configs::GameSettings{}.PathSaves).string();
}

bool ReadWhole(const std::string& path, std::string& bytes) {
    std::error_code status;
    if (!std::filesystem::is_regular_file(path, status)) {
        std::fprintf(stderr, "ombrask save: '%s' is not a file\n", path.c_str());
        return false;
    }
    // When the size cannot be read, file_size returns the largest possible value, so that case is
    // turned away here too.
    if (std::filesystem::file_size(path, status) > Velkor::Common::ToolSaver::MaxFileBytes) {
        std::fprintf(stderr, "ombrask save: '%s' is too large to be a save\n", path.c_str());
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    bytes = std::move(text).str();
    // An empty file makes the insertion fail on `text`, not on `file`, so it still counts as read
    // and gives empty bytes.
    return static_cast<bool>(file) || file.eof();
}

}  // namespace

int ExportSave(const std::string& given) {
    const std::string file = given.empty() ? DefaultSave() : given;
    std::string bytes;
    if (!ReadWhole(file, bytes)) return 1;
    std::string error;
    auto state = Template::Data::DecodeGameState(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error);
    if (!state) {
        std::fprintf(stderr, "ombrask save export: '%s' is not a readable save: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    Engine::Json json = Engine::Json::object();
    Engine::WriteFields(Engine::Reflect<DataGameState>(), state.get(), json);
    std::printf("%s\n", json.dump(2).c_str());
    return 0;
}

int ImportSave(const std::string& jsonFile, const std::string& given) {
    const std::string file = given.empty() ? DefaultSave() : given;
    std::string text;
    if (!ReadWhole(jsonFile, text)) return 1;
    // Drops the UTF-8 byte order mark that some editors put at the start of a text file.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    // With exceptions off, broken text gives a discarded value. That is not an object either, so
    // the one test below covers both bad JSON and a valid array or number.
    Engine::Json json = Engine::Json::parse(text, nullptr, false);
    if (!json.is_object()) {
        std::fprintf(stderr, "ombrask save import: '%s' is not a JSON object\n", jsonFile.c_str());
        return 1;
    }
    auto state = std::make_shared<DataGameState>();
    Engine::LoadContext context(jsonFile, Engine::LoadContext::Origin::Save);
    Engine::ReadFields(Engine::Reflect<DataGameState>(), state.get(), json, context);
    // Errors are counted while reading instead of ending it at the first, so one run can report
    // several bad values.
    if (context.ErrorCount() > 0) {
        std::fprintf(stderr, "ombrask save import: '%s' has %d bad value(s) (see above); nothing was written\n",
                     jsonFile.c_str(), context.ErrorCount());
        return 1;
    }
    // A state the game could not load again is refused here, not found out at the next start.
    std::string bytes;
    std::string error;
    if (!Template::Data::EncodeGameState(*state, bytes, error)) {
        std::fprintf(stderr, "ombrask save import: '%s': %s; nothing was written\n", jsonFile.c_str(), error.c_str());
        return 1;
    }
    std::error_code made;
    // The error_code form does not throw for a bare file name, whose parent path is empty. A
    // folder that could not be made is left for the write below to report.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), made);
    if (!Engine::WriteFileAtomically(file, bytes, error)) {
        std::fprintf(stderr, "ombrask save import: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "ombrask save import: wrote %s\n", file.c_str());
    return 0;
}

}  // namespace Ombrask::App
