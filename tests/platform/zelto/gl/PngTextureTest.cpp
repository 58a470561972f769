// Texture assets whose pixels come from a PNG beside them: rows land bottom
// first as textures keep them, and a name that leaves the folder, a size past
// the limit or values the picture already gives are refused with the reason.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "zelto/AssetStore.h"
#include "zelto/gl/PngImage.h"
#include "zelto/render/Texture.h"

using namespace zelto;

namespace {

namespace fs = std::filesystem;

// Each test starts with its own engine and a fresh asset folder, filled in the constructor before
// the store is pointed at it. A test then writes its JSON and loads it by name.
class PngTextureTest : public testsupport::EngineTest {
protected:
    // The process id keeps test processes running at the same time out of each other's folder. A
    // folder left behind under the same id is cleared first, so no stale asset can be loaded.
    PngTextureTest() : root(fs::temp_directory_path() / ("korvamo-png-texture-" + std::to_string(getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root / "textures");
        // 2 x 2, from the top: red, green / blue, white.
        const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
        EXPECT_EQ(gl::WritePng(root / "textures/Four.png", 2, 2, px), "");
        // One pixel wider than the limit of 8192. A single row keeps it to 32772 bytes.
        std::vector<uint8_t> wide(8193 * 4, 255);
        EXPECT_EQ(gl::WritePng(root / "textures/Wide.png", 8193, 1, wide.data()), "");
        // This file really exists one level above the textures, so the "../Outside.png" case fails
        // for its name and not for want of a file.
        EXPECT_EQ(gl::WritePng(root / "Outside.png", 2, 2, px), "");
        AssetStore::Of(engine).SetRoot(root);
    }
    ~PngTextureTest() override { fs::remove_all(root); }
    // The stream is a temporary, closed at the end of the statement, so the JSON is on disk before
    // a Load follows.
    void Asset(const std::string& name, const std::string& json) {
        std::ofstream(root / "textures" / (name + ".json")) << json;
    }
    fs::path root;
};

TEST_F(PngTextureTest, PicturesLoadBottomRowFirst) {
    Asset("Four", R"({"image": "Four.png", "wrapMode": "Clamp", "mipmaps": true})");
    auto t = AssetStore::Of(engine).Load<PixelTexture>("Four");
    ASSERT_TRUE(t) << AssetStore::Of(engine).lastError();
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    EXPECT_EQ(t->wrapMode, TextureWrap::Clamp);
    EXPECT_TRUE(t->mipmaps());
    // (0, 0) is the bottom left pixel: blue, the third one written, since the PNG's second row
    // becomes row 0.
    EXPECT_EQ(t->PixelAt(0, 0), (ColorBytes{0, 0, 255, 255}));
    EXPECT_EQ(t->PixelAt(1, 0), (ColorBytes{255, 255, 255, 128}));
    EXPECT_EQ(t->PixelAt(0, 1), (ColorBytes{255, 0, 0, 255}));
}

TEST_F(PngTextureTest, BadPicturesAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"image": "../Outside.png"})", "is not a file name beside the texture"},
        {R"({"image": "sub/Four.png"})", "is not a file name beside the texture"},
        {R"({"image": "/etc/passwd"})", "is not a file name beside the texture"},
        {R"({"image": ".."})", "is not a file name beside the texture"},
        {R"({"image": "Four.png", "width": 2})", "not with \"image\""},
        {R"({"image": "Missing.png"})", "Missing.png"},
        {R"({"image": "Wide.png"})", "past 8192"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name for each case keeps a load from meeting the asset of an earlier case.
        const std::string name = "Bad" + std::to_string(n++);
        Asset(name, c.json);
        EXPECT_FALSE(AssetStore::Of(engine).Load<PixelTexture>(name)) << c.json;
        EXPECT_NE(AssetStore::Of(engine).lastError().find(c.reason), std::string::npos)
            << c.json << ": " << AssetStore::Of(engine).lastError();
    }
}

}  // namespace
