/*
 * Does the byte-level file work beneath the ToolSaver templates: writing a save, reading one whole
 * and renaming a damaged one out of the way. Nothing here knows a record type, as the templates
 * encode before WriteFile and decode after ReadFile. A failed write throws, while reading and
 * renaming report through the return value and `error`.
 */
#include "framework/ToolSaver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace Velkor::Common {

void ToolSaver::WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code made;
    // A folder that cannot be made is not reported here: the write below then fails and throws
    // with its own reason.
    std::filesystem::create_directories(path.parent_path(), made);
    std::string error;
    if (!Engine::WriteFileAtomically(path, bytes, error)) throw std::runtime_error("cannot save: " + error);
}

SaveRead ToolSaver::ReadFile(const std::filesystem::path& path, std::string& bytes, std::string& error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // Only a file (or folder) that is not there is a first start; anything else
        // is a save that may well be there and must be left alone.
        if (errno == ENOENT || errno == ENOTDIR) {
            error = "Could not find file \"" + path.string() + "\"";
            return SaveRead::Missing;
        }
        error = "cannot look at \"" + path.string() + "\": " + std::strerror(errno);
        return SaveRead::CannotOpen;
    }
    // Checked before the open, because opening a named pipe for reading would block until a writer
    // came.
    if (!S_ISREG(status.st_mode)) {
        error = "'" + path.string() + "' is not a file";
        return SaveRead::Unreadable;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > MaxFileBytes) {
        error = "'" + path.string() + "' is too large to be a save (" + std::to_string(status.st_size) + " bytes)";
        return SaveRead::Unreadable;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open \"" + path.string() + "\": " + std::strerror(errno);
        // The file can vanish between the stat and the open, which counts as missing too.
        return errno == ENOENT ? SaveRead::Missing : SaveRead::CannotOpen;
    }
    bytes.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read \"" + path.string() + "\": " + std::strerror(errno);
            ::close(fd);
            return SaveRead::CannotOpen;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        // The size from stat is outdated if the file grows meanwhile, so the limit is enforced
        // again; `bytes` overshoots it by at most one buffer.
        if (bytes.size() > MaxFileBytes) {
            error = "'" + path.string() + "' is too large to be a save";
            ::close(fd);
            return SaveRead::Unreadable;
        }
    }
    ::close(fd);
    return SaveRead::Read;
}

std::filesystem::path ToolSaver::SetAsideFile(const std::filesystem::path& path, std::string& error) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path.string() + ".unreadable-" + stamp;
    // Never over an earlier one: a second damaged save within the same second gets "-2".
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::filesystem::path aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        bool taken = false;
        if (Engine::RenameWithoutReplacing(path, aside, error, taken)) return aside;
        // Only a taken name is worth another try; any other failure would meet the next name as
        // well.
        if (!taken) return {};
    }
    error = "every name like " + base + " is taken";
    return {};
}

}  // namespace Velkor::Common
