#pragma once
// A run trace read back: the file's lines, each parsed as JSON, and helpers
// to find entries in order. A line that is not JSON fails the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& file) {
    std::vector<nlohmann::json> entries;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        try {
            entries.push_back(nlohmann::json::parse(line));
        } catch (const nlohmann::json::parse_error& e) {
            ADD_FAILURE() << file << ":" << number << " is not JSON: " << e.what() << "\n" << line;
        }
    }
    return entries;
}

// The entries of a kind.
inline std::vector<nlohmann::json> OfKind(const std::vector<nlohmann::json>& entries, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& e : entries)
        if (e.value("kind", "") == kind) out.push_back(e);
    return out;
}

// Whether every expected entry appears, in this order (others may come between):
// each expected entry is a set of fields the actual entry must hold. On failure
// `missing` is the first one not found.
inline bool ContainsInOrder(const std::vector<nlohmann::json>& entries, const std::vector<nlohmann::json>& expected,
                            nlohmann::json* missing = nullptr) {
    size_t at = 0;
    for (const auto& want : expected) {
        bool found = false;
        for (; at < entries.size() && !found; ++at) {
            found = true;
            for (const auto& [key, value] : want.items())
                if (!entries[at].contains(key) || entries[at][key] != value) found = false;
        }
        if (!found) {
            if (missing) *missing = want;
            return false;
        }
    }
    return true;
}

}  // namespace testsupport
