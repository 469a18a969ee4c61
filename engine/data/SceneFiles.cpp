/*
 * Keeps the list of known scenes and fills a scene with objects from its JSON file. The
 * constructor reads the list once, Resolve turns what a user typed into one of its entries, and
 * Populate builds the objects for a scene's path. Bad entries are reported and skipped, so one
 * mistake does not cost the other scenes.
 */
#include "engine/data/SceneFiles.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/LoadContext.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/platform/RelativePath.h"

namespace Engine {

SceneFiles::SceneFiles() {
    std::string error;
    std::optional<Json> list = AssetDatabase::Instance().ReadJson("scenes.json", error);
    if (!list) {
        Debug::LogError("assets/scenes.json: " + error);
        return;
    }
    LoadContext context("scenes.json");
    // The object test must come first, as indexing an array by key throws. A missing "scenes"
    // yields null here and so fails the array test.
    if (!list->is_object() || !(*list)["scenes"].is_array()) {
        context.Error("expected { \"scenes\": [\"path\", ...], \"demos\": [\"path\", ...] }");
        return;
    }
    // The order matters: Resolve takes the first match, so a game scene wins over a demo of the
    // same name.
    for (const char* key : {"scenes", "demos"}) {
        auto found = list->find(key);
        if (found == list->end()) continue;
        // The game's list reads as it always has; the demos' entries name their list.
        std::optional<LoadContext::FieldScope> field;
        if (std::string_view(key) == "demos") field.emplace(context, key);
        if (!found->is_array()) {
            context.Error("expected a list of scene paths");
            continue;
        }
        for (const Json& item : *found) {
            if (!item.is_string()) {
                context.Error("a scene is named by its path, found " + item.dump());
                continue;
            }
            const std::string path = item.get<std::string>();
            if (!StaysInside(path)) {
                context.Error("scene '" + path + "' is not a path inside assets/");
                continue;
            }
            const auto slash = path.rfind('/');
            // "0_Project/Scenes/CampScene" gets the name "CampScene"; a path without a slash is
            // its own name.
            _scenes.push_back({slash == std::string::npos ? path : path.substr(slash + 1), path});
        }
    }
}

// Tries exact paths and names before any file, so the disk is touched only for names ending in
// ".json". When nothing matches, entry is left unchanged.
bool SceneFiles::Resolve(std::string_view nameOrPath, Entry& entry) const {
    for (const Entry& scene : _scenes) {
        if (scene.Path == nameOrPath || scene.Name == nameOrPath) {
            entry = scene;
            return true;
        }
    }
    if (!nameOrPath.ends_with(".json")) return false;
    // A scene's file: the same file on disk, or its path in assets/.
    const std::string_view withoutExtension = nameOrPath.substr(0, nameOrPath.size() - 5);
    const std::filesystem::path given(nameOrPath);
    for (const Entry& scene : _scenes) {
        // Takes the error for a file that does not exist, which would otherwise throw; the
        // comparison then counts as no match.
        std::error_code ignored;
        if (scene.Path == withoutExtension ||
            std::filesystem::equivalent(given, AssetDatabase::Instance().Root() / (scene.Path + ".json"), ignored)) {
            entry = scene;
            return true;
        }
    }
    return false;
}

std::string SceneFiles::Names() const {
    std::string names;
    for (const Entry& scene : _scenes) names += (names.empty() ? "" : ", ") + scene.Name;
    return names;
}

// Returns false only when the file cannot be read or has no "objects" array. Errors inside objects
// still give true, with a warning that counts them.
bool SceneFiles::Populate(Scene& scene) {
    const std::string file = scene.Path() + ".json";
    std::string error;
    std::optional<Json> json = AssetDatabase::Instance().ReadJson(file, error);
    if (!json) {
        Debug::LogError("scene '" + scene.Name() + "': " + error);
        return false;
    }
    LoadContext context(file);
    context.SetScene(&scene);
    if (!json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array()) {
        context.Error("a scene file is { \"name\": ..., \"objects\": [ ... ] }");
        return false;
    }
    for (const Json& object : (*json)["objects"]) BuildObject(object, scene, nullptr, context);
    // Runs after the last object is built, so deferred work can rely on the whole list, and before
    // the count below, so its errors are included.
    context.RunDeferred();
    if (context.ErrorCount() > 0)
        Debug::LogWarning("scene '" + scene.Name() + "' loaded with " + std::to_string(context.ErrorCount()) +
                          " content error(s)");
    return true;
}

}  // namespace Engine
