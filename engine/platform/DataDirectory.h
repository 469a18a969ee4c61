// The per-user persistent data directory: $XDG_DATA_HOME/ombrask, else
// ~/.local/share/ombrask; `--data-dir` (SetOverride) replaces it for every command.
#pragma once

#include <filesystem>
#include <string>

namespace Engine {

class DataDirectory {
public:
    /// The directory (not created by this call).
    static std::filesystem::path Path();
    /// The directory, created with its parents when missing. Throws
    /// std::filesystem::filesystem_error when it cannot be made.
    static std::filesystem::path Ensure();
    /// Replaces the directory; an empty path returns to the default.
    static void SetOverride(std::filesystem::path directory);
};

/// Writes `bytes` to `path` so that a crash at any moment leaves either the old
/// file or the new one: ".<name>.tmp" in the same directory is written, flushed to
/// disk and renamed over `path`. False, with the reason in `error`, on failure.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error);

/// Gives the file at `existing` the second name `path` in one step (a hard link made
/// as ".<name>.tmp" and renamed over `path`), writing no data: `path` then holds the
/// file's content as it is. False, with the reason in `error`, where the file system
/// has no hard links or the link cannot be made; `path` is then as it was.
bool LinkFileAtomically(const std::filesystem::path& existing, const std::filesystem::path& path, std::string& error);

/// Gives the file at `from` the name `to` (in the same file system) without ever
/// replacing a file already called `to`. False on failure, with the reason in
/// `error`; `taken` then tells whether it failed because `to` exists.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error,
                            bool& taken);

}  // namespace Engine
