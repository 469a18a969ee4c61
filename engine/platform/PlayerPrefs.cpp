#include "engine/platform/PlayerPrefs.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"

namespace Engine {
namespace {

struct Store {
    bool Loaded = false;
    nlohmann::json Values = nlohmann::json::object();
    std::set<std::string> ReportedKeys;  // damaged values already warned about
};

Store& TheStore() {
    static Store store;
    return store;
}

std::filesystem::path FilePath() { return DataDirectory::Path() / "prefs.json"; }

// The file's text, as Save writes it. A text that is not UTF-8 is kept with the
// bad bytes replaced, rather than failing the whole store.
std::string FileText(const nlohmann::json& values) {
    return values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// At most MaxFileBytes + 1 bytes of the file: enough to tell that it is too large
// without reading a file of any size into memory. False when it cannot be opened.
bool ReadCapped(std::string& text) {
    std::ifstream file(FilePath(), std::ios::binary);
    if (!file) return false;
    text.resize(PlayerPrefs::MaxFileBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return true;
}

// Each value is kept with its kind, so that GetInt of a text answers the fallback.
nlohmann::json& Values() {
    Store& store = TheStore();
    if (store.Loaded) return store.Values;
    store.Loaded = true;
    store.Values = nlohmann::json::object();
    std::string text;
    if (!ReadCapped(text)) return store.Values;
    if (text.size() > PlayerPrefs::MaxFileBytes) {
        Debug::LogWarning("preferences: " + FilePath().string() + " is larger than the store's " +
                          std::to_string(PlayerPrefs::MaxFileBytes) +
                          " bytes, so it is damaged; starting with empty preferences");
        return store.Values;
    }
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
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

// A number of the file as T, or false when it does not fit (1e30 is no int, 1e300
// no float): converting such a value would be undefined.
template <class T>
bool Fits(const nlohmann::json& value, T& out) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                if constexpr (std::is_same_v<T, int>) return false;
                out = static_cast<T>(number);
                return true;
            }
        }
        const auto number = value.get<std::int64_t>();
        if constexpr (std::is_same_v<T, int>) {
            if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return false;
        }
        out = static_cast<T>(number);
        return true;
    }
    const double number = value.get<double>();
    if (!std::isfinite(number)) return false;
    if constexpr (std::is_same_v<T, int>) {
        // Truncated toward zero, as before: in range once truncated.
        if (!(number > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
              number < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
            return false;
    } else {
        if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    }
    out = static_cast<T>(number);
    return true;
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
        if (!value.is_number()) return fallback;
        T number{};
        if (Fits(value, number)) return number;
        if (TheStore().ReportedKeys.insert(std::string(key)).second)
            Debug::LogWarning("preferences: " + FilePath().string() + ": the " + kind + " '" + std::string(key) +
                              "' holds " + value.dump() + ", which is out of range, so it is damaged; reading " +
                              nlohmann::json(fallback).dump() + " instead");
        return fallback;
    }
}

template <class T>
void Set(std::string_view key, const char* kind, T value) {
    nlohmann::json& values = Values();
    const std::string name(key);
    nlohmann::json entry = {{"kind", kind}, {"value", value}};
    // The store must still fit its file once it holds the new entry.
    nlohmann::json grown = values;
    grown[name] = entry;
    if (FileText(grown).size() > PlayerPrefs::MaxFileBytes) {
        Debug::LogWarning("preferences: '" + name + "' is not kept: the store would grow past its " +
                          std::to_string(PlayerPrefs::MaxFileBytes) + " bytes");
        return;
    }
    values = std::move(grown);
    TheStore().ReportedKeys.erase(name);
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
    if (!WriteFileAtomically(FilePath(), FileText(Values()), error)) {
        Debug::LogWarning("preferences: " + error);
        return false;
    }
    return true;
}

void PlayerPrefs::Reload() { TheStore() = Store{}; }

}  // namespace Engine
