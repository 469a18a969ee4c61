// Saves a whole record to a file named after its type under the data directory,
// and reads it back, in the binary form (one MS-NRBF message; see SaveFormat) or
// as JSON text. A save replaces the file atomically: a crash at any moment leaves
// the old save or the new one, never a mix. Before a binary save replaces a file
// that reads, that file is kept beside it as "<save>.bak", so one good save is left
// whatever happens to the newest; a save that does not read can be moved aside
// under a name of its own instead of being written over.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Reflect.h"
#include "engine/nrbf/NrbfLimits.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/RelativePath.h"
#include "framework/Singleton.h"

namespace Velkor::Common {

/// The binary form of a record type: `static std::string Encode(const T&)` and
/// `static std::shared_ptr<T> Decode(const std::uint8_t*, std::size_t, std::string& error)`.
/// Specialised next to each record type that is saved.
template <class T>
struct SaveFormat;

/// What reading a save file found.
enum class SaveRead {
    Read,        // the record
    Missing,     // no file (and no folder): a first start
    Unreadable,  // a file whose content is not a record of the type (damaged, foreign, too large)
    CannotOpen,  // a file that is there but cannot be opened (no permission, a device error)
};

/// A record read from a save file, or why there is none (`Error` names the file).
template <class T>
struct SaveReadResult {
    std::shared_ptr<T> Record;
    SaveRead Outcome = SaveRead::Missing;
    std::string Error;
};

class ToolSaver : public Singleton<ToolSaver> {
public:
    /// Whether the cache is used; nothing in the game sets it.
    bool IsUseCash = false;
    /// The last record saved for each type.
    std::unordered_map<std::type_index, std::shared_ptr<void>> cash;

    /// Files larger than this are refused as foreign (a save is a few kilobytes); the
    /// save's writer refuses to write a larger message.
    static constexpr std::uintmax_t MaxFileBytes = Engine::Nrbf::Limits{}.MaxBytes;

    /// True for a save name that stays inside the data directory: "/saves" (the
    /// settings' form), "saves", "slot1/saves"; not "", "/", "/../evil" or "//evil".
    static bool IsStem(const std::string& stem) {
        return Engine::StaysInside(std::string_view(stem).substr(stem.starts_with('/') ? 1 : 0));
    }
    /// Data directory + "/" + stem + "_" + the type's simple name ("<dir>/saves_DataGameState"),
    /// with one leading '/' of the stem dropped. Throws std::invalid_argument for a stem
    /// that would leave the data directory (see IsStem).
    template <class T>
    static std::filesystem::path PathFor(const std::string& stem) {
        if (!IsStem(stem))
            throw std::invalid_argument("ToolSaver: the save name '" + stem + "' does not stay inside the data directory");
        return Engine::DataDirectory::Path().string() + "/" + stem.substr(stem.starts_with('/') ? 1 : 0) + "_" +
               Engine::SimpleTypeName<T>();
    }
    template <class T>
    static std::filesystem::path JsonPathFor(const std::string& stem) {
        return PathFor<T>(stem).string() + ".json";
    }
    /// The last good binary save before the newest: PathFor + ".bak".
    template <class T>
    static std::filesystem::path BackupPathFor(const std::string& stem) {
        return PathFor<T>(stem).string() + ".bak";
    }

    /// Writes the record's binary form, first keeping the file it replaces as the
    /// backup when that file reads (a damaged one never becomes the backup). Throws
    /// std::runtime_error when it cannot be written, std::invalid_argument for an
    /// empty record or one its format refuses (a state that would not load again);
    /// the old save is then untouched and the cache not updated. A backup that cannot
    /// be written is a warning line once the save itself is written.
    template <class T>
    void Save(const std::string& stem, const std::shared_ptr<T>& record) {
        RequireRecord<T>(record, "Save");
        const std::string bytes = SaveFormat<T>::Encode(*record);
        const std::filesystem::path path = PathFor<T>(stem);
        std::string backupError;
        const bool backedUp = KeepBackup<T>(path, BackupPathFor<T>(stem), backupError);
        WriteFile(path, bytes);
        if (!backedUp) Engine::Debug::LogWarning(backupError);
        if (IsUseCash) cash[typeid(T)] = record;
    }
    /// Deletes both files of T, then writes the record's JSON text. Throws as Save;
    /// an empty record is refused before anything is deleted.
    template <class T>
    void SaveToJson(const std::string& stem, const std::shared_ptr<T>& record) {
        RequireRecord<T>(record, "SaveToJson");
        Delete<T>(stem);
        Engine::Json json = Engine::Json::object();
        Engine::WriteFields(Engine::Reflect<T>(), record.get(), json);
        WriteFile(JsonPathFor<T>(stem), json.dump(2) + "\n");
        if (IsUseCash) cash[typeid(T)] = record;
    }
    /// The saved record, or null after one log line saying why (no file, damaged or
    /// foreign content). With the cache on, the cached record (which may be null).
    template <class T>
    std::shared_ptr<T> Load(const std::string& stem) {
        SaveReadResult<T> read = Read<T>(stem);
        if (read.Outcome != SaveRead::Read) return Failed<T>(read.Error);
        return read.Record;
    }
    /// As Load, without the log line: the record or what kept it from being read.
    template <class T>
    SaveReadResult<T> Read(const std::string& stem) {
        if (std::shared_ptr<T> cached; FromCache(cached))
            return {cached, cached ? SaveRead::Read : SaveRead::Missing, cached ? "" : "no record in the cache"};
        return ReadBinary<T>(PathFor<T>(stem));
    }
    /// The backup (see BackupPathFor) read as Read reads the save; never from the cache.
    template <class T>
    SaveReadResult<T> ReadBackup(const std::string& stem) {
        return ReadBinary<T>(BackupPathFor<T>(stem));
    }
    /// Moves the binary save aside as "<save>.unreadable-<UTC time>" (with "-2", "-3"...
    /// after it when that name is taken), so that the next save does not write over
    /// it. The new path, or an empty one with the reason in `error`.
    template <class T>
    static std::filesystem::path SetAside(const std::string& stem, std::string& error) {
        return SetAsideFile(PathFor<T>(stem), error);
    }
    /// As Load, from the JSON file (a leading byte-order mark is accepted).
    template <class T>
    std::shared_ptr<T> LoadJson(const std::string& stem) {
        if (std::shared_ptr<T> cached; FromCache(cached)) return cached;
        const std::filesystem::path path = JsonPathFor<T>(stem);
        std::string text;
        std::string error;
        if (ReadFile(path, text, error) != SaveRead::Read) return Failed<T>(error);
        if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        Engine::Json json = Engine::Json::parse(text, nullptr, false);
        if (!json.is_object()) return Failed<T>("'" + path.string() + "' is not a JSON object");
        auto record = std::make_shared<T>();
        Engine::LoadContext context(path.string());
        Engine::ReadFields(Engine::Reflect<T>(), record.get(), json, context);
        if (context.ErrorCount() > 0) return Failed<T>("'" + path.string() + "' holds values of the wrong kind");
        return record;
    }
    /// Deletes the binary file with its backup and then the JSON file of T; missing
    /// files are fine. The cache stays.
    template <class T>
    void Delete(const std::string& stem) {
        std::error_code ignored;
        std::filesystem::remove(PathFor<T>(stem), ignored);
        std::filesystem::remove(BackupPathFor<T>(stem), ignored);
        std::filesystem::remove(JsonPathFor<T>(stem), ignored);
    }

private:
    // With the cache on, a cached entry for T (which may be null) answers the load.
    template <class T>
    bool FromCache(std::shared_ptr<T>& record) const {
        if (!IsUseCash) return false;
        auto found = cash.find(typeid(T));
        if (found == cash.end()) return false;
        record = std::static_pointer_cast<T>(found->second);
        return true;
    }
    template <class T>
    static void RequireRecord(const std::shared_ptr<T>& record, const char* operation) {
        if (!record)
            throw std::invalid_argument("ToolSaver." + std::string(operation) + ": no " + Engine::FullTypeName<T>() +
                                        " to save (the record is empty)");
    }
    template <class T>
    static SaveReadResult<T> ReadBinary(const std::filesystem::path& path) {
        SaveReadResult<T> result;
        std::string bytes;
        result.Outcome = ReadFile(path, bytes, result.Error);
        if (result.Outcome != SaveRead::Read) return result;
        std::string error;
        result.Record = Decode<T>(bytes, error);
        if (!result.Record) {
            result.Outcome = SaveRead::Unreadable;
            result.Error = "'" + path.string() + "' cannot be read: " + error;
        }
        return result;
    }
    // Null, with the reason in `error`, when the bytes are not a record of T.
    template <class T>
    static std::shared_ptr<T> Decode(const std::string& bytes, std::string& error) {
        try {
            return SaveFormat<T>::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error);
        } catch (const std::exception& failure) {  // a failed load is a logged line, never a failure of the caller
            error = failure.what();
            return nullptr;
        }
    }
    // Copies the save at `path`, when there is one that reads, to `backup`. False
    // (with the reason) only when a good save could not be copied.
    template <class T>
    static bool KeepBackup(const std::filesystem::path& path, const std::filesystem::path& backup, std::string& error) {
        std::string bytes;
        if (ReadFile(path, bytes, error) != SaveRead::Read || !Decode<T>(bytes, error)) return true;
        // A second name for the file costs no writing; where there are no hard links, a copy.
        if (Engine::LinkFileAtomically(path, backup, error)) return true;
        if (Engine::WriteFileAtomically(backup, bytes, error)) return true;
        error = "the backup of the save cannot be written: " + error;
        return false;
    }
    static void WriteFile(const std::filesystem::path& path, const std::string& bytes);
    static SaveRead ReadFile(const std::filesystem::path& path, std::string& bytes, std::string& error);
    static std::filesystem::path SetAsideFile(const std::filesystem::path& path, std::string& error);
    template <class T>
    static std::shared_ptr<T> Failed(const std::string& message) {
        Engine::Debug::Log(message);
        return nullptr;
    }
};

}  // namespace Velkor::Common
