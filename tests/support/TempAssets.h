// A fresh assets folder for one test, written by the test itself: the asset
// database reads from it while the folder lives, then goes back to the game's own.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/data/AssetDatabase.h"

namespace OmbraskTests {

class TempAssets {
public:
    explicit TempAssets(const std::string& name = "ombrask-assets") {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
        Root = pattern;
        Engine::AssetDatabase::Instance().SetRoot(Root);
        Engine::AssetDatabase::Instance().Clear();
    }
    ~TempAssets() {
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    /// Writes `text` to `path` under the folder, making its folders.
    void Write(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories((Root / path).parent_path());
        std::ofstream(Root / path, std::ios::binary) << text;
    }

    std::filesystem::path Root;
};

}  // namespace OmbraskTests
