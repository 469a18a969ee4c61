/*
 * Turns JSON files under a root folder into shared configuration assets and templates, caching
 * each by its path string. A request looks in the cache, checks the path, parses the file, builds
 * the result under a LoadContext of its own and then runs the lookups that field readers deferred.
 * Fields that name further files come back in through LoadAssetForField and LoadTemplateForField,
 * so loading is recursive. To end cycles, an asset is cached before its fields are read, while a
 * template under construction is held in _loading.
 */
#include "engine/data/AssetDatabase.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/RelativePath.h"

namespace Engine {

AssetDatabase& AssetDatabase::Instance() {
    static AssetDatabase database;
    return database;
}

AssetDatabase::AssetDatabase() : _store(std::make_unique<Scene>("Templates", "", false)) {}

void AssetDatabase::SetRoot(std::filesystem::path root) {
    // Cached entries are keyed by paths relative to the root, so under another root the same key
    // could mean another file.
    if (root != _root) Clear();
    _root = std::move(root);
}

void AssetDatabase::Clear() {
    _assets.clear();
    _templates.clear();
    _loading.clear();
    _store = std::make_unique<Scene>("Templates", "", false);
}

namespace {
// Thrown from inside the parser to stop it at the first value nested too deep.
struct TooDeep {};
}  // namespace

std::optional<Json> AssetDatabase::ReadJson(const std::string& path, std::string& error) const {
    if (!StaysInside(path)) {
        error = "'" + path + "' is not a path inside assets/";
        return std::nullopt;
    }
    std::ifstream file(_root / path, std::ios::binary);
    if (!file) {
        error = "cannot open '" + path + "' under " + _root.string();
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file leaves the text empty, which the parser then refuses as bad JSON.
    text << file.rdbuf();
    try {
        // Designer files may hold comments: // to the end of the line, or /* ... */.
        return Json::parse(
            text.str(),
            [](int depth, Json::parse_event_t, Json&) {
                // The callback runs during parsing, so throwing here stops before the rest of a
                // deep file is built. TooDeep is not a Json::exception, which keeps its message
                // separate.
                if (depth > MaxJsonDepth) throw TooDeep{};
                return true;
            },
            true, true);
    } catch (const TooDeep&) {
        error = "'" + path + "' nests its values deeper than " + std::to_string(MaxJsonDepth) + " levels";
    } catch (const Json::exception& failure) {  // bad syntax, or a number beyond any double (1e999)
        error = "'" + path + "' is not valid JSON: " + failure.what();
    }
    return std::nullopt;
}

void AssetDatabase::Report(LoadContext* referrer, const std::string& what) const {
    if (referrer)
        referrer->Error(what);
    else
        Debug::LogError("assets: " + what);
}

bool AssetDatabase::CheckPath(const std::string& path, LoadContext* referrer) const {
    const bool inside = StaysInside(path);
    if (!inside) Report(referrer, "'" + path + "' is not a path inside assets/");
    return inside;
}

std::shared_ptr<ScriptableObject> AssetDatabase::LoadAsset(const std::string& path, LoadContext* referrer) {
    if (auto found = _assets.find(path); found != _assets.end()) return found->second;
    if (!CheckPath(path, referrer)) return nullptr;
    std::string error;
    std::optional<Json> json = ReadJson(path, error);
    if (!json) {
        Report(referrer, error);
        return nullptr;
    }
    LoadContext context(path);
    // On an object without "type", operator[] inserts a null, so a missing key fails is_string
    // just as a wrong kind does. is_object must come first, since indexing an array or a number by
    // key throws.
    if (!json->is_object() || !(*json)["type"].is_string()) {
        context.Error("an asset file must be an object with a \"type\"");
        return nullptr;
    }
    const std::string typeName = (*json)["type"].get<std::string>();
    const AssetType* type = TypeRegistry::Instance().FindAsset(typeName);
    if (!type) {
        context.Error("unknown asset type '" + typeName + "'");
        return nullptr;
    }
    std::shared_ptr<ScriptableObject> asset = type->Make();
    asset->SetName(std::filesystem::path(path).stem().string());
    asset->SetAssetPath(path);
    // Cached before its fields are read, so assets that name each other meet the same object.
    _assets.emplace(path, asset);
    {
        LoadContext::FieldScope scope(context, type->Info->Name);
        ReadFields(*type->Info, type->Self(asset.get()), *json, context, {"type"});
    }
    context.RunDeferred();
    return asset;
}

GameObject* AssetDatabase::LoadTemplate(const std::string& path, LoadContext* referrer) {
    if (auto found = _templates.find(path); found != _templates.end()) {
        // The map holds a Ref, not ownership; when it no longer yields an object, the template is
        // built again from its file.
        if (GameObject* root = found->second.Get()) return root;
    }
    if (!CheckPath(path, referrer)) return nullptr;
    // A path is in _loading only while its template is being built, so meeting it again means the
    // file names itself, directly or through others: a.json names b.json, which names a.json.
    if (_loading.contains(path)) {
        Report(referrer, "template '" + path + "' contains itself");
        return nullptr;
    }
    std::string error;
    std::optional<Json> json = ReadJson(path, error);
    if (!json) {
        Report(referrer, error);
        return nullptr;
    }
    _loading.insert(path);
    LoadContext context(path);
    GameObject* root = BuildObject(*json, *_store, nullptr, context, true);
    if (root) {
        // Deferred Ref fields look objects up by path, so the root must be set before they run.
        context.SetTemplateRoot(root);
        context.RunDeferred();
        _templates[path] = Ref<GameObject>(root);
    }
    _loading.erase(path);
    return root;
}

namespace Detail {
std::shared_ptr<ScriptableObject> LoadAssetForField(const std::string& path, LoadContext& context) {
    return AssetDatabase::Instance().LoadAsset(path, &context);
}
GameObject* LoadTemplateForField(const std::string& path, LoadContext& context) {
    return AssetDatabase::Instance().LoadTemplate(path, &context);
}
}  // namespace Detail

}  // namespace Engine
