// A fresh data directory for one test: the game's saves and preferences go there,
// and it is removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/platform/DataDirectory.h"

namespace OmbraskTests {

class TempDataDir {
public:
    explicit TempDataDir(const std::string& name = "ombrask-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
        Root = pattern;
        Engine::DataDirectory::SetOverride(Root);
    }
    ~TempDataDir() {
        Engine::DataDirectory::SetOverride({});
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    /// The names of the files in the directory.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Root))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::filesystem::path Root;
};

}  // namespace OmbraskTests
