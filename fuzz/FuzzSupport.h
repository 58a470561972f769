#pragma once
// Shared pieces of the fuzz harnesses: the input as text, a scratch folder
// of this process for readers that only take a file, and the checks every
// harness makes of a refusal (a short message, none of the JSON library's
// own texts).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzzsupport {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process alone, made on first use and removed at exit.
const std::filesystem::path& ScratchDir();
// Writes `bytes` to ScratchDir()/relative (making its folders); returns the path.
std::filesystem::path WriteScratch(const std::filesystem::path& relative, std::string_view bytes);

// The assets folder of the source tree (templates, built-in references).
std::filesystem::path SourceAssets();

// Once per process: the asset root new stores start with, and a log sink that
// checks every message; then notes the run's input for the checks.
void Setup(const uint8_t* data = nullptr, size_t size = 0);

// The input of the run, for CheckMessage; Setup sets it.
void SetInput(std::string_view input);

// A refusal's message: it must be short (an excerpt, not the value) and in
// our own words (no text of the JSON library, unless the input itself holds
// it and the message quotes it). Aborts otherwise, so the fuzzer keeps the
// input.
void CheckMessage(std::string_view message);

}  // namespace fuzzsupport
