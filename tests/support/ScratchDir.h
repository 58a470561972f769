#pragma once
// A scratch folder of the running test's own (suite, name and process in its
// name, so tests running side by side never share one), made empty and
// removed afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace testsupport {

// A folder of the running test's own under the temporary folder's `area`,
// which outlives the call (for runs whose files a test reads afterwards);
// emptied first unless `keep`.
inline std::filesystem::path TestFolder(std::string_view area, bool keep = false) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::temp_directory_path() / std::string(area) / (info ? info->name() : "none");
    if (!keep) std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class ScratchDir {
public:
    explicit ScratchDir(std::string_view tag = "") {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "korvamo-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                           std::to_string(::getpid()) + std::string(tag);
        for (char& c : name)
            if (c == '/') c = '_';
        mPath = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    const std::filesystem::path& path() const { return mPath; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return mPath / p; }

    // Writes a file (and its folders) under the scratch folder.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const {
        const auto file = mPath / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }

private:
    std::filesystem::path mPath;
};

}  // namespace testsupport
