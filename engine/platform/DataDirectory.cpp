/*
 * Picks the directory that holds the program's data and puts files in place by rename and hard
 * link instead of writing over them. Path() decides afresh on each call from the override and the
 * environment; Ensure() adds the creation. The three file functions take whole paths and don't
 * consult that choice. They report failure by returning false with a text in `error`, which stays
 * untouched on success.
 */
#include "engine/platform/DataDirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Engine {
namespace {
// Built on first use, so a static initializer elsewhere may already call it. An empty path stands
// for "no override".
std::filesystem::path& Override() {
    static std::filesystem::path directory;
    return directory;
}
}  // namespace

std::filesystem::path DataDirectory::Path() {
    if (!Override().empty()) return Override();
    // A variable that is set but empty counts as unset, here and for HOME; otherwise the result
    // would be a relative path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "ombrask";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "ombrask";
    // With neither variable the result depends on the working directory at the time of the call.
    return std::filesystem::current_path() / "ombrask-data";
}

std::filesystem::path DataDirectory::Ensure() {
    std::filesystem::path directory = Path();
    std::filesystem::create_directories(directory);
    return directory;
}

void DataDirectory::SetOverride(std::filesystem::path directory) { Override() = std::move(directory); }

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    // A bare name such as "save.dat" has no parent path; "." then puts the temporary beside it and
    // gives the directory flush something to open.
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    // One fixed temporary name per file: a crash mid-write leaves at most one stray
    // file behind, and the next save reuses it.
    const std::string temporary = (directory / ("." + path.filename().string() + ".tmp")).string();
    // O_TRUNC drops what a stray temporary still holds. The mode counts only when the file is
    // created, and the rename carries the temporary's mode over to `path`.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    // The message is built before close and unlink, since either may change errno.
    auto fail = [&](const char* what) {
        error = std::string(what) + " " + temporary + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    };
    std::size_t written = 0;
    // write may take fewer bytes than asked: if 4096 of 10000 go out, the next call starts at
    // offset 4096 with 5904 left. Empty `bytes` skips the loop and gives an empty file.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave `path` naming a file
    // whose contents were never stored.
    if (::fsync(fd) != 0) return fail("cannot flush");
    // `fail` would close a second time, and by then the number could belong to a file opened by
    // another thread.
    if (::close(fd) != 0) {
        error = "cannot close " + temporary + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path.string() + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable.
    if (const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// link refuses a name that exists, hence the detour over a temporary that rename can put over
// `path`. Afterwards both names share one file, so writing in place through one shows in the
// other, while WriteFileAtomically detaches only the name it replaces. Both functions use the same
// temporary name, so calls for one `path` must not overlap.
bool LinkFileAtomically(const std::filesystem::path& existing, const std::filesystem::path& path, std::string& error) {
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    const std::string temporary = (directory / ("." + path.filename().string() + ".tmp")).string();
    ::unlink(temporary.c_str());  // a stray one from a crash
    if (::link(existing.c_str(), temporary.c_str()) != 0) {
        error = "cannot link " + existing.string() + " as " + temporary + ": " + std::strerror(errno);
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path.string() + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // When `path` already was the same file, rename leaves both names as they were.
    ::unlink(temporary.c_str());
    return true;
}

bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error,
                            bool& taken) {
    // Cleared first, so that it is true only on the paths that found `to` present.
    taken = false;
    // A second name first: link refuses a name that exists, so nothing is ever lost.
    if (::link(from.c_str(), to.c_str()) == 0) {
        // Between link and unlink the file has both names; a crash there leaves two names, not
        // none.
        if (::unlink(from.c_str()) == 0) return true;
        error = "cannot remove " + from.string() + " after linking it as " + to.string() + ": " + std::strerror(errno);
        ::unlink(to.c_str());
        return false;
    }
    if (errno == EEXIST) {
        taken = true;
        error = to.string() + " exists";
        return false;
    }
    // Only these errors lead on to the plain rename; others, such as a missing `from`, are final.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EXDEV) {
        error = "cannot rename " + from.string() + " to " + to.string() + ": " + std::strerror(errno);
        return false;
    }
    // A file system without hard links: rename, having looked first (one thread saves).
    std::error_code status;
    // When the look itself fails, exists returns false and sets `status`. That counts as a refusal
    // too, with `taken` left false, because rename would silently replace a file that was there.
    if (std::filesystem::exists(to, status) || status) {
        taken = !status;
        error = status ? "cannot look for " + to.string() + ": " + status.message() : to.string() + " exists";
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = "cannot rename " + from.string() + " to " + to.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace Engine
