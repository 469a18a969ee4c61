// Designer data under assets/: configuration assets and templates, each loaded
// once from its JSON file and shared. Templates live in a store that is not a
// loaded scene, so their objects never run; Instantiate makes live copies.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Scene.h"
#include "engine/data/Reflect.h"
#include "engine/data/ScriptableObject.h"

namespace Engine {

class LoadContext;

class AssetDatabase {
public:
    static AssetDatabase& Instance();

    /// The folder asset paths are relative to; empty (the working folder) until the
    /// executable sets the one it found (app/main.cpp) or a test sets its own.
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& Root() const { return _root; }

    /// How deep values may nest in a file under assets/ (a scene's objects nest two
    /// levels each); deeper files are refused before anything is built from them.
    static constexpr int MaxJsonDepth = 256;

    /// Reads and parses a JSON file under the root; comments in it (// and /* */) are skipped. On failure `error` says why
    /// (a path that leaves the root, no such file, bad JSON, values nested too deep).
    std::optional<Json> ReadJson(const std::string& path, std::string& error) const;

    /// The shared asset in the file at `path`, loaded on first use; null after an
    /// error line. `referrer` (optional) is the file being read that names it.
    std::shared_ptr<ScriptableObject> LoadAsset(const std::string& path, LoadContext* referrer = nullptr);
    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadAsset(path));
    }
    /// The root object of the template in the file at `path`; null after an error line.
    GameObject* LoadTemplate(const std::string& path, LoadContext* referrer = nullptr);

    /// Forgets every loaded asset and template (tests and tools).
    void Clear();

private:
    AssetDatabase();
    bool CheckPath(const std::string& path, LoadContext* referrer) const;
    void Report(LoadContext* referrer, const std::string& what) const;

    std::filesystem::path _root;
    std::map<std::string, std::shared_ptr<ScriptableObject>> _assets;
    std::map<std::string, Ref<GameObject>> _templates;
    std::set<std::string> _loading;
    std::unique_ptr<Scene> _store;
};

}  // namespace Engine
