#pragma once
// Reading data files. Every reader of the app's data (scenes, templates,
// sessions, input scripts, profiles, settings, assets) opens its file here, so
// each refuses the same things with a message naming the file: something
// that is not a regular file (a directory, a device, a pipe), a symbolic-link
// loop, and a file larger than the limit of its kind. docs/data-files.md
// lists the limits.

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "zelto/TypeRegistry.h"

namespace zelto {

namespace limits {
// Scenes, templates, settings, profiles, build lists and assets.
inline constexpr uint64_t kDataFileBytes = 64ull << 20;
// Recorded AR sessions: long recordings are large.
inline constexpr uint64_t kSessionFileBytes = 1ull << 30;
// Scripted input timelines.
inline constexpr uint64_t kInputScriptBytes = 64ull << 20;
// Video clips; the decoder reads them itself, a frame at a time.
inline constexpr uint64_t kVideoFileBytes = 512ull << 20;
// Models (glTF 2.0 binary) and triangle meshes of area datasets: a scanned room is large.
inline constexpr uint64_t kModelFileBytes = 256ull << 20;
// Area dataset descriptions (XML): a few lines.
inline constexpr uint64_t kDatasetDescriptionBytes = 1ull << 20;
// Area dataset data files (.dat).
inline constexpr uint64_t kDatasetDataBytes = 512ull << 20;
}  // namespace limits

// Reads a whole data file into memory. `kind` names it in messages ("the
// session file", "the device profile"). Throws LoadError
// "PATH: cannot read KIND: REASON".
std::string ReadDataFile(const std::filesystem::path& file, std::string_view kind,
                         uint64_t maxBytes = limits::kDataFileBytes);

// The checks of ReadDataFile without the read, for a file that a library
// opens itself (a video clip): throws the same LoadError for a missing
// file, a directory, something that is not a regular file or a file larger
// than `maxBytes`.
void CheckDataFile(const std::filesystem::path& file, std::string_view kind, uint64_t maxBytes);

// True when nothing at all is at the path (not even a broken link), so a
// caller may fall back to defaults; anything else there is read, and its
// faults are reported.
bool NothingAt(const std::filesystem::path& path);

// A JSON text as a document, read strictly by the JsonReader. Throws
// LoadError "NAME:LINE:COLUMN: syntax error: REASON".
nlohmann::json ParseJsonText(std::string_view text, const std::string& name);

// ReadDataFile then ParseJsonText.
nlohmann::json ReadJsonFile(const std::filesystem::path& file, std::string_view kind,
                            uint64_t maxBytes = limits::kDataFileBytes);

// A short quote of a value for messages: its JSON text, cut after about
// `limit` bytes with "...". Costs no more than the quote, whatever the size
// or depth of the value.
std::string ValueExcerpt(const nlohmann::json& value, size_t limit = 60);

// Numbers of a document as the types that hold them, checked for range
// before they are converted. Each returns an empty text when `out` was set,
// else why not, for example "1e+39 is out of range for a float (at most
// about 3.4e38)" or "3000000000 is out of range (-2147483648 to 2147483647)".
// Integers may be written with an exponent ("3e2"); fractions are refused.
std::string ReadFloat(const nlohmann::json& value, float& out);
std::string ReadDouble(const nlohmann::json& value, double& out);
std::string ReadInt(const nlohmann::json& value, int& out, long long lowest = INT_MIN, long long highest = INT_MAX);

// Byte sizes as people read them: "64 MiB", "1 GiB", "512 bytes".
std::string ByteSizeText(uint64_t bytes);

}  // namespace zelto
