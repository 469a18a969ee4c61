// Storage that fails the way a phone's can, for one test: a tiny file system
// mounted over a folder (full after a few kilobytes, or read-only), and a piece of
// a test run as another user, to whom file permissions apply (root ignores them).
// Mounting needs root (CI runs as root); where it is not allowed, Mounted() is false
// and Why() says why, so that the test can skip with that message.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

namespace OmbraskTests {

class FailingDisk {
public:
    /// Mounts a file system of `bytes` over `folder` (which keeps its files hidden
    /// underneath until the disk goes).
    FailingDisk(std::filesystem::path folder, std::size_t bytes) : _folder(std::move(folder)), _bytes(bytes) {
        if (::mount("tmpfs", _folder.c_str(), "tmpfs", 0, Options().c_str()) == 0)
            _mounted = true;
        else
            _why = "cannot mount a small file system over " + _folder.string() + " (" + std::strerror(errno) +
                   "): this test needs root, as in CI";
    }
    ~FailingDisk() {
        if (_mounted) ::umount2(_folder.c_str(), MNT_DETACH);
    }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    bool Mounted() const { return _mounted; }
    const std::string& Why() const { return _why; }

    /// Makes the disk read-only, or writable again. False when it cannot.
    bool SetReadOnly(bool readOnly) {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return _mounted && ::mount("tmpfs", _folder.c_str(), "tmpfs", flags, Options().c_str()) == 0;
    }
    /// Fills the disk to the last byte with the file "filler".
    void Fill() const {
        std::ofstream filler(_folder / "filler", std::ios::binary);
        const std::string block(512, 'x');
        for (std::size_t written = 0; written <= _bytes; written += block.size())
            if (!filler.write(block.data(), block.size())) break;
    }
    /// Makes room again.
    void Empty() const { std::filesystem::remove(_folder / "filler"); }

private:
    std::string Options() const { return "size=" + std::to_string(_bytes) + ",mode=0777"; }

    std::filesystem::path _folder;
    std::size_t _bytes;
    bool _mounted = false;
    std::string _why;
};

/// Runs `body` as the user "nobody" when this process is root (in a child process,
/// whose failures fail the calling test), else right here, as the user it is.
inline void RunAsAnotherUser(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody) << "no user 'nobody' to run as";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    std::cout.flush();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(3);
        body();
        std::cout.flush();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the part run as 'nobody' ended by signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 3) << "cannot become 'nobody'";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the part run as 'nobody' failed (see above)";
}

}  // namespace OmbraskTests
