#pragma once
// Scene files written for a test: each goes into a folder of the test's own
// and into the build list, in the order added.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zelto/SceneManager.h"

namespace testsupport {

class TestBuild {
public:
    explicit TestBuild(std::filesystem::path dir) : mDir(std::move(dir)) { std::filesystem::create_directories(mDir); }
    ~TestBuild() {
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }

    // Adds a scene with the given file text (the scene file format); a name
    // added again keeps its place and takes the new text.
    TestBuild& Add(const std::string& name, const std::string& json) {
        auto file = mDir / (name + ".json");
        std::ofstream(file) << json;
        for (const auto& entry : mEntries)
            if (entry.name == name) return *this;
        mEntries.push_back({name, file.string()});
        return *this;
    }
    // An empty scene.
    TestBuild& AddEmpty(const std::string& name) { return Add(name, R"({"objects": []})"); }
    void Install(zelto::SceneManager& scenes) const { scenes.SetBuildList(mEntries); }

private:
    std::filesystem::path mDir;
    std::vector<zelto::BuildEntry> mEntries;
};

}  // namespace testsupport
