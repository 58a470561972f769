// Inputs with which the fuzz harnesses found faults, kept as found in
// tests/data/fuzz-regressions/HARNESS/, each read again as its harness reads
// it. A fault whose reader is still to be mended is listed in the folder's
// open.txt; every other file must have a reader here, so none is ignored.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "trekora/Session.h"
#include "zelto/AssetStore.h"
#include "zelto/DataFile.h"
#include "zelto/Engine.h"
#include "zelto/FieldReader.h"
#include "zelto/InputScript.h"
#include "zelto/Log.h"
#include "zelto/anim/AnimatorGraph.h"
#include "zelto/render/Gradient.h"
#include "zelto/render/Material.h"
#include "zelto/render/Shader.h"
#include "zelto/render/Sprite.h"
#include "zelto/render/Texture.h"
#include "zelto/ui/TextLayout.h"

using namespace zelto;

namespace {

namespace fs = std::filesystem;

const fs::path kCases = fs::path(KORVAMO_SOURCE_DIR) / "tests/data/fuzz-regressions";

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the harnesses check of every refusal: short, in our own words.
void ExpectSoundMessage(const std::string& message, const std::string& input) {
    EXPECT_LT(message.size(), 4096u) << message.substr(0, 200);
    if (input.find("json.exception.") == std::string::npos)
        EXPECT_EQ(message.find("json.exception."), std::string::npos) << message;
}

// An asset harness: the input is the asset file NAME.json of its kind's
// folder, beside a texture it may name, loaded through a store. A refusal
// names the file and says what is wrong with which key.
// What the refusal of a kept asset input says after the file's name: the key and the fault.
const std::map<std::string, std::string> kAssetRefusals{
    {"animator/condition-mode-not-a-text.json", "layer 'Base Layer' transition 0 condition: mode: expected a string, got an array [\"If\"]"},
    {"animator/parameter-type-not-a-text.json", "parameter 'Open': type: expected a string, got an integer 4"},
    {"shader/property-type-not-a-text.json", "properties: '_Progress': type: expected a string, got an integer 1"},
    {"sprite/texture-name-too-long.json", "texture: unknown texture 'Checkerxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
};

template <class T>
void LoadAsAsset(const char* folder, const std::string& input, const fs::path& root, const std::string& id) {
    fs::create_directories(root / folder);
    fs::create_directories(root / "textures");
    std::ofstream(root / "textures" / "Checker.json") << R"({"width": 4, "height": 4})";
    const fs::path file = root / folder / "Case.json";
    std::ofstream(file, std::ios::binary) << input;

    auto log = std::make_shared<CaptureSink>();
    Log::AddSink(log);
    AssetStore store;
    store.SetRoot(root);
    const bool loaded = store.Load<T>("Case") != nullptr;
    Log::RemoveSink(log);

    for (const std::string& text : log->Texts()) ExpectSoundMessage(text, input);
    if (!loaded) {
        const std::string& error = store.lastError();
        EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
        ExpectSoundMessage(error, input);
        if (auto expected = kAssetRefusals.find(id); expected != kAssetRefusals.end())
            EXPECT_EQ(error, file.string() + ": " + expected->second);
    }
}

// The rich-text harness: flags and width in the first two bytes, then the
// text. The parse and the layout agree on the characters.
void ParseAndLayOut(const std::string& input) {
    if (input.size() < 2) return;
    const auto flags = static_cast<unsigned char>(input[0]);
    const ParsedText parsed = ParseRichText(std::string_view(input).substr(2), 36, Color::white(), !(flags & 0x20));
    EXPECT_EQ(parsed.characterCount, CountCodePoints(parsed.plainText));
    LaidOutText laid;
    LayoutText(parsed, Rect{0, 0, 8.0f * (1 + static_cast<unsigned char>(input[1])), 400},
               static_cast<TextAlign>(flags % 9), flags & 0x10, 1.0f, laid);
    for (const GlyphInfo& g : laid.glyphs) {
        EXPECT_GE(g.index, 0);
        EXPECT_LT(g.index, parsed.characterCount);
    }
    for (const TextLink& link : laid.links())
        EXPECT_LE(link.firstCharacter + link.characterCount, parsed.characterCount);
}

// The field-reader harness: a kind byte, then a JSON value. The value is read
// here as each of several kinds (the harness's byte picks one); every refusal
// is short.
template <class T>
void ReadAs(const Json& v, LoadContext& ctx, const std::string& input) {
    T out{};
    try {
        ReadValue(v, out, ctx);
    } catch (const LoadError& e) {
        ExpectSoundMessage(e.what(), input);
    }
}

void ReadAsFields(const std::string& input) {
    class Context : public LoadContext {
    public:
        explicit Context(Engine& engine) : mEngine(engine) {}
        Object* Resolve(const std::string&) override { return nullptr; }
        std::shared_ptr<void> LoadAsset(std::type_index kind, const std::string& name) override {
            return AssetStore::Of(mEngine).Load(kind, name);
        }

    private:
        Engine& mEngine;
    };
    if (input.empty()) return;
    Json v;
    try {
        v = ParseJsonText(std::string_view(input).substr(1), "case.json");
    } catch (const LoadError& e) {
        ExpectSoundMessage(e.what(), input);
        return;
    }
    Engine engine;
    Context ctx(engine);
    ReadAs<std::shared_ptr<PixelTexture>>(v, ctx, input);
    ReadAs<Ref<SceneObject>>(v, ctx, input);
    ReadAs<Vector3>(v, ctx, input);
    ReadAs<Color>(v, ctx, input);
    ReadAs<std::vector<float>>(v, ctx, input);
    ReadAs<std::string>(v, ctx, input);
    ReadAs<Gradient>(v, ctx, input);
}

// The input-script harness: a refusal names the file and the line.
void ReadAsInputScript(const std::string& input) {
    try {
        (void)InputScript::Parse(input, "case.jsonl");
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("case.jsonl:", 0), 0u) << e.what();
        ExpectSoundMessage(e.what(), input);
    }
}

// The session harness: a refusal names the file and is short.
void ReadAsSession(const std::string& input) {
    try {
        (void)trekora::Session::Parse(input, "case.json", {"marker"});
    } catch (const trekora::SessionError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("case.json:", 0), 0u) << e.what();
        ExpectSoundMessage(e.what(), input);
    }
}

using Reader = std::function<void(const std::string& input, const fs::path& scratch, const std::string& id)>;

const std::map<std::string, Reader>& Readers() {
    static const std::map<std::string, Reader> readers{
        {"animator", [](auto& in, auto& dir, auto& id) { LoadAsAsset<AnimatorGraph>("animators", in, dir, id); }},
        {"material", [](auto& in, auto& dir, auto& id) { LoadAsAsset<Material>("materials", in, dir, id); }},
        {"shader", [](auto& in, auto& dir, auto& id) { LoadAsAsset<Shader>("shaders", in, dir, id); }},
        {"sprite", [](auto& in, auto& dir, auto& id) { LoadAsAsset<Sprite>("sprites", in, dir, id); }},
        {"texture", [](auto& in, auto& dir, auto& id) { LoadAsAsset<PixelTexture>("textures", in, dir, id); }},
        {"rich_text", [](auto& in, auto&, auto&) { ParseAndLayOut(in); }},
        {"field_reader", [](auto& in, auto&, auto&) { ReadAsFields(in); }},
        {"input_script", [](auto& in, auto&, auto&) { ReadAsInputScript(in); }},
        {"session", [](auto& in, auto&, auto&) { ReadAsSession(in); }},
    };
    return readers;
}

// "HARNESS/FILE" lines of open.txt (after '#' a comment).
std::set<std::string> OpenCases() {
    std::set<std::string> open;
    std::istringstream lines(ReadAll(kCases / "open.txt"));
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        if (std::string name; words >> name) open.insert(name);
    }
    return open;
}

TEST(FuzzRegressionTest, EveryKeptInputIsReadSoundly) {
    const std::set<std::string> open = OpenCases();
    const fs::path scratch = fs::temp_directory_path() / ("korvamo-fuzz-regressions-" + std::to_string(::getpid()));
    int read = 0;
    for (const auto& harness : fs::directory_iterator(kCases)) {
        if (!harness.is_directory()) continue;
        const std::string name = harness.path().filename().string();
        for (const auto& entry : fs::directory_iterator(harness.path())) {
            const std::string id = name + "/" + entry.path().filename().string();
            SCOPED_TRACE(id);
            if (open.count(id)) continue;
            auto reader = Readers().find(name);
            ASSERT_NE(reader, Readers().end()) << "no reader for harness '" << name << "', and not listed in open.txt";
            const fs::path dir = scratch / std::to_string(read);
            reader->second(ReadAll(entry.path()), dir, id);
            ++read;
        }
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    EXPECT_GE(read, 4);
}

}  // namespace
