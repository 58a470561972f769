/*
 * Measures free room and replaces files whole. A write goes Open, any number of Write calls, then
 * Commit; mFd is the state they share, and Write or Commit outside that stretch fails with EBADF.
 * Abandon acts only while mFd is open, so the destructor leaves a committed file alone.
 */
#include "zelto/Storage.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zelto {

std::optional<uint64_t> FreeSpace(const std::filesystem::path& path) {
    std::filesystem::path at = path.empty() ? std::filesystem::path(".") : path;
    std::error_code ec;
    // A folder that is not made yet takes the room of the one it will be made in.
    while (!std::filesystem::exists(at, ec) && at.has_parent_path() && at.parent_path() != at) at = at.parent_path();
    struct statvfs info {};
    if (statvfs(at.c_str(), &info) != 0) return std::nullopt;
    // f_bavail counts units of f_frsize: 1000 of them at 4096 bytes give 4,096,000. Both are
    // widened first so the product is taken in 64 bits.
    return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

std::filesystem::path AtomicFile::TempPathOf(const std::filesystem::path& target) {
    // "save/a.txt" becomes "save/.a.txt.part". Staying in the same folder lets the rename work, as
    // it cannot cross file systems.
    return target.parent_path() / ("." + target.filename().string() + TEMP_SUFFIX);
}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open(const std::filesystem::path& target) {
    Abandon();
    mTarget = target;
    mTemp = TempPathOf(target);
    mWritten = 0;
    mErrno = 0;
    ::unlink(mTemp.c_str());
    mFd = ::open(mTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (mFd < 0) {
        mErrno = errno;
        return false;
    }
    return true;
}

bool AtomicFile::Write(std::string_view data) {
    if (mFd < 0) {
        mErrno = EBADF;
        return false;
    }
    while (!data.empty()) {
        const ssize_t n = ::write(mFd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            mErrno = errno;
            return false;
        }
        // A write may take only part: of 10 bytes with 4 taken, the loop goes on with the other 6.
        data.remove_prefix(static_cast<size_t>(n));
        mWritten += static_cast<uint64_t>(n);
    }
    return true;
}

bool AtomicFile::Commit() {
    if (mFd < 0) {
        mErrno = EBADF;
        return false;
    }
    // On the disk before it has its name: a crash after the rename finds it whole.
    if (::fsync(mFd) != 0) {
        mErrno = errno;
        Abandon();
        return false;
    }
    const int fd = mFd;
    // Cleared before closing so nothing closes the descriptor twice. Abandon does nothing from
    // here on, so the failure paths below unlink for themselves.
    mFd = -1;
    if (::close(fd) != 0) {
        mErrno = errno;
        ::unlink(mTemp.c_str());
        return false;
    }
    if (std::rename(mTemp.c_str(), mTarget.c_str()) != 0) {
        mErrno = errno;
        ::unlink(mTemp.c_str());
        return false;
    }
    const std::filesystem::path folder = mTarget.has_parent_path() ? mTarget.parent_path() : ".";
    // The new name lives in the folder's own data. The file is already in place, so a failure here
    // does not fail the commit.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::Abandon() {
    if (mFd < 0) return;
    ::close(mFd);
    mFd = -1;
    ::unlink(mTemp.c_str());
}

}  // namespace zelto
