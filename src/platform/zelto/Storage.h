#pragma once
// Writing files so that a reader never sees half of one, and asking how much
// room a folder has left.
//
// AtomicFile writes into a temporary file beside its final name (the final
// name with TEMP_SUFFIX, hidden by a leading dot) and only Commit() puts it
// under the final name: flushed to the disk, renamed, the folder flushed too.
// A process killed while writing leaves at most the temporary file, which no
// reader looks for; Abandon() (and the destructor, unless committed) removes it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelto {

// Free bytes for an unprivileged writer on the file system holding `path`
// (the nearest existing folder above it), or none when it cannot be asked.
std::optional<uint64_t> FreeSpace(const std::filesystem::path& path);

class AtomicFile {
public:
    static constexpr const char* TEMP_SUFFIX = ".part";
    // The temporary file that stands for `target` while it is written.
    static std::filesystem::path TempPathOf(const std::filesystem::path& target);

    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file (replacing a stale one); false with error() set.
    bool Open(const std::filesystem::path& target);
    bool isOpen() const { return mFd >= 0; }
    // Writes all of `data`; false with error() set (errno ENOSPC: the disk is full).
    bool Write(std::string_view data);
    // Flushes, closes and renames onto the target; false with error() set (the temporary file is removed).
    bool Commit();
    // Closes and removes the temporary file.
    void Abandon();

    const std::filesystem::path& target() const { return mTarget; }
    const std::filesystem::path& tempPath() const { return mTemp; }
    uint64_t bytesWritten() const { return mWritten; }
    int error() const { return mErrno; }  // the errno of the last failure, 0 for none

private:
    int mFd = -1;
    int mErrno = 0;
    uint64_t mWritten = 0;
    std::filesystem::path mTarget;
    std::filesystem::path mTemp;
};

}  // namespace zelto
