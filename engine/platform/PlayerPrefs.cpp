#include "engine/platform/PlayerPrefs.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"

namespace Engine {
namespace {

struct Store {
    bool Loaded = false;
    nlohmann::json Values = nlohmann::json::object();
};

Store& TheStore() {
    static Store store;
    return store;
}

std::filesystem::path FilePath() { return DataDirectory::Path() / "prefs.json"; }

// Each value is kept with its kind, so that GetInt of a text answers the fallback.
nlohmann::json& Values() {
    Store& store = TheStore();
    if (store.Loaded) return store.Values;
    store.Loaded = true;
    store.Values = nlohmann::json::object();
    std::ifstream file(FilePath(), std::ios::binary);
    if (!file) return store.Values;
    std::stringstream text;
    text << file.rdbuf();
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    bool valid = parsed.is_object();
    if (valid)
        for (const auto& item : parsed.items())
            valid = valid && item.value().is_object() && item.value().contains("kind") &&
                    item.value().contains("value");
    if (!valid) {
        Debug::LogWarning("preferences: " + FilePath().string() + " is damaged; starting with empty preferences");
        return store.Values;
    }
    store.Values = std::move(parsed);
    return store.Values;
}

template <class T>
T Get(std::string_view key, const char* kind, T fallback) {
    nlohmann::json& values = Values();
    auto found = values.find(std::string(key));
    if (found == values.end() || (*found)["kind"] != kind) return fallback;
    const nlohmann::json& value = (*found)["value"];
    if constexpr (std::is_same_v<T, std::string>) {
        return value.is_string() ? value.get<std::string>() : fallback;
    } else {
        return value.is_number() ? value.get<T>() : fallback;
    }
}

template <class T>
void Set(std::string_view key, const char* kind, T value) {
    Values()[std::string(key)] = {{"kind", kind}, {"value", value}};
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int fallback) { return Get<int>(key, "int", fallback); }
void PlayerPrefs::SetInt(std::string_view key, int value) { Set(key, "int", value); }
float PlayerPrefs::GetFloat(std::string_view key, float fallback) { return Get<float>(key, "float", fallback); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Set(key, "float", value); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view fallback) {
    return Get<std::string>(key, "string", std::string(fallback));
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Set(key, "string", std::string(value)); }
bool PlayerPrefs::HasKey(std::string_view key) { return Values().contains(std::string(key)); }
void PlayerPrefs::DeleteKey(std::string_view key) { Values().erase(std::string(key)); }
void PlayerPrefs::DeleteAll() { Values() = nlohmann::json::object(); }

bool PlayerPrefs::Save() {
    std::string error;
    try {
        DataDirectory::Ensure();
    } catch (const std::exception& failure) {
        Debug::LogWarning(std::string("preferences: cannot make the data directory: ") + failure.what());
        return false;
    }
    if (!WriteFileAtomically(FilePath(), Values().dump(2) + "\n", error)) {
        Debug::LogWarning("preferences: " + error);
        return false;
    }
    return true;
}

void PlayerPrefs::Reload() { TheStore() = Store{}; }

}  // namespace Engine
