#include "engine/standins/JsonLinesFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"

namespace Engine::Vendor {
namespace {

// True when the open file `fd` is not empty and its last byte is not a line break:
// a record cut short (a full disk, a kill) that the next one must not glue onto.
bool EndsMidLine(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) return false;
    char last = '\n';
    return ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

// Appends `bytes` to `path` in one open/write/close, on a line of their own; false
// with the reason on failure. close() is checked too: on some file systems a full
// disk is reported only there.
bool AppendToFile(const std::filesystem::path& path, std::string bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // A file that may be written but not read cannot be checked for a cut record.
    const bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::string("cannot open it: ") + std::strerror(errno);
        return false;
    }
    if (readable && EndsMidLine(fd)) bytes.insert(bytes.begin(), '\n');
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot write to it: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        error = std::string("cannot close it: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

JsonLinesFile::JsonLinesFile(std::string fileName, std::string owner)
    : _fileName(std::move(fileName)), _owner(std::move(owner)) {}

void JsonLinesFile::Append(const nlohmann::ordered_json& record) {
    if (_pending.size() >= MaxPending) Flush();
    // Invalid UTF-8 in a text is replaced rather than failing the whole record.
    _pending.push_back(record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

bool JsonLinesFile::Flush() {
    if (_pending.empty()) return true;
    std::string bytes;
    for (const std::string& line : _pending) bytes.append(line).push_back('\n');
    _pending.clear();

    std::string error;
    std::filesystem::path path;
    bool written = false;
    try {
        path = DataDirectory::Ensure() / _fileName;
        written = AppendToFile(path, std::move(bytes), error);
    } catch (const std::exception& failure) {
        path = DataDirectory::Path() / _fileName;
        error = std::string("cannot make the data directory: ") + failure.what();
    }
    if (written) {
        _failing = false;
        return true;
    }
    if (!_failing)
        Debug::LogWarning(_owner + ": cannot write " + path.string() + " (" + error +
                          "); its records are dropped until writing works again, and the game goes on");
    _failing = true;
    return false;
}

}  // namespace Engine::Vendor
