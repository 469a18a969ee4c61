// The key-value preference store: whole numbers, numbers and texts under text
// keys, kept in "prefs.json" in the data directory. Loaded on first use; Save
// writes it atomically. A damaged file (not the store's JSON, or larger than
// MaxFileBytes) is reported once as a warning and read as empty (it is replaced at
// the next save). A value that does not fit the kind asked for (an int of 1e30) is
// damaged too: the getter answers its fallback, with one warning per key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

class PlayerPrefs {
public:
    /// The largest store, as written to its file. A setter that would grow the store
    /// past it keeps the old value (with a warning), so that what is saved always
    /// reads back.
    static constexpr std::size_t MaxFileBytes = 1024 * 1024;

    static int GetInt(std::string_view key, int fallback = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float fallback = 0);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes the store now (also done by the setters' caller at save points).
    /// False, with a warning line, when it cannot be written.
    static bool Save();
    /// Forgets what is in memory and reads the file again on next use (a restart).
    static void Reload();
};

}  // namespace Engine
