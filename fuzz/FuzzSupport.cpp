#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "zelto/AssetStore.h"
#include "zelto/Log.h"

namespace fuzzsupport {

namespace {

// Refusal messages quote excerpts; anything near this long quotes a value whole.
constexpr size_t kMessageLimit = 4096;

void RemoveScratch() {
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir(), ec);
}

class CheckingSink : public zelto::LogSink {
public:
    void Write(zelto::LogLevel, std::string_view text) override { CheckMessage(text); }
};

}  // namespace

const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        // scripts/fuzz.sh names a folder it clears afterwards: a crashed run cannot clear its own.
        const char* given = std::getenv("KORVAMO_FUZZ_SCRATCH");
        const char* tmp = std::getenv("TMPDIR");
        std::filesystem::path base = given && *given ? given : tmp && *tmp ? tmp : "/tmp";
        auto d = base / ("korvamo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit(RemoveScratch);
        return d;
    }();
    return dir;
}

std::filesystem::path WriteScratch(const std::filesystem::path& relative, std::string_view bytes) {
    auto path = ScratchDir() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

std::filesystem::path SourceAssets() { return std::filesystem::path(KORVAMO_SOURCE_DIR) / "assets"; }

namespace {
std::string_view gInput;
}  // namespace

void SetInput(std::string_view input) { gInput = input; }

void Setup(const uint8_t* data, size_t size) {
    static const bool done = [] {
        zelto::AssetStore::SetStartRoot(SourceAssets());
        zelto::Log::AddSink(std::make_shared<CheckingSink>());
        return true;
    }();
    (void)done;
    SetInput(Text(data, size));
}

void CheckMessage(std::string_view message) {
    if (message.size() > kMessageLimit) {
        std::fprintf(stderr, "fuzz: a message of %zu bytes: %.200s...\n", message.size(), std::string(message).c_str());
        std::abort();
    }
    // nlohmann's exceptions start their texts so; a reader must say what is wrong itself.
    // An input may spell the words itself, also through escapes, and a quote of it is no fault.
    constexpr std::string_view kLibraryText = "[json.exception.";
    const bool inputMaySpellIt = gInput.find("exception") != std::string_view::npos ||
                                 gInput.find("\\u") != std::string_view::npos;
    if (message.find(kLibraryText) != std::string_view::npos && !inputMaySpellIt) {
        std::fprintf(stderr, "fuzz: the JSON library's own text reached a message: %s\n", std::string(message).c_str());
        std::abort();
    }
}

}  // namespace fuzzsupport
