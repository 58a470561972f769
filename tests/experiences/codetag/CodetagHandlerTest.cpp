// Marker identification and augmentation: the ID texts, the description by
// remainder, the texture cache, the copies under each marker and the limit of
// tracked images.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "experiences/ExperienceSceneTest.h"
#include "experiences/codetag/CodetagHandler.h"
#include "experiences/codetag/CodetagUtilities.h"
#include "framework/AppStatics.h"
#include "trekora/CodetagBehaviour.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/render/Texture.h"

using trekora::CodetagBehaviour;
using trekora::CodetagDataType;
using trekora::CodetagInstanceId;

namespace {

class CodetagHandlerTest : public testsupport::ExperienceSceneTest {
protected:
    CodetagBehaviour* Marker(CodetagInstanceId id, bool withImage = false) {
        auto* go = engine.CreateSceneObject("M");
        auto* m = go->Attach<CodetagBehaviour>();
        m->TargetName = "Codetag";
        m->InstanceId = std::move(id);
        if (withImage) m->InstanceImage = trekora::CodetagImage{1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
        return m;
    }
    static CodetagInstanceId Numeric(uint64_t n) { return {CodetagDataType::NUMERIC, {}, "", n}; }
    static CodetagInstanceId Text(std::string s) { return {CodetagDataType::STRING, {}, std::move(s), 0}; }
    // The augmentations under a marker: its children after the two fixed ones.
    static std::vector<std::string> Copies(CodetagBehaviour* m) {
        std::vector<std::string> out;
        zelto::Transform& t = m->transform();
        for (int i = CodetagHandler::PERSISTENT_NUMBER_OF_CHILDREN; i < t.childCount(); ++i)
            if (!t.GetChild(i)->sceneObject().destroyRequested()) out.push_back(t.GetChild(i)->sceneObject().name());
        return out;
    }
};

TEST_F(CodetagHandlerTest, IdTextsAndDataTypeNames) {
    struct Case {
        CodetagInstanceId id;
        const char* text;
        const char* type;
    };
    const Case cases[] = {
        {Numeric(12), "12", "Numeric"},
        {Numeric(18446744073709551615ull), "18446744073709551615", "Numeric"},
        {Text("hello"), "hello", "String"},
        {{CodetagDataType::BYTES, {0x0a, 0x1b, 0xff}, "", 0}, "0a1bff", "Bytes"},
        {{static_cast<CodetagDataType>(7), {}, "x", 0}, "", ""},
    };
    for (const Case& c : cases) {
        CodetagBehaviour* m = Marker(c.id);
        EXPECT_EQ(CodetagUtilities::GetCodetagId(m), c.text);
        EXPECT_EQ(CodetagUtilities::GetCodetagDataType(m), c.type);
    }
}

TEST_F(CodetagHandlerTest, TheDescriptionIsTheSignedRemainderOfA32BitNumber) {
    struct Case {
        const char* idText;
        const char* description;
    };
    const Case cases[] = {
        {"12", "Oxygen Tank"}, {"13", "Astronaut"}, {"14", "Drone"}, {"15", "Fissure"}, {"21", "Astronaut"},
        {"0", "Oxygen Tank"},
        // Negative numbers keep their sign in the remainder.
        {"-5", "Unknown"}, {"-6", "Unknown"}, {"-7", "Unknown"}, {"-8", "Oxygen Tank"},
        // White space around, an optional sign.
        {"  +7\t", "Fissure"}, {"\n9 ", "Astronaut"}, {"007", "Fissure"},
        // The 32-bit range, both ends.
        {"2147483647", "Fissure"}, {"-2147483648", "Oxygen Tank"}, {"2147483648", ""}, {"-2147483649", ""},
        {"3000000000", ""}, {"99999999999999999999", ""},
        // Not a number.
        {"", ""}, {" ", ""}, {"+", ""}, {"-", ""}, {"abc", ""}, {"1 2", ""}, {"12a", ""}, {"1.0", ""},
        {"1,000", ""}, {"+-1", ""}, {"0x10", ""}, {"\xd9\xa3", ""},  // an Arabic-Indic three
    };
    for (const Case& c : cases) EXPECT_EQ(CodetagHandler::DescriptionOfIdText(c.idText), c.description) << c.idText;
    // Through the marker: a string ID that reads minus five, a numeric one of three thousand million.
    EXPECT_EQ(CodetagHandler::GetNumericCodetagDescription(Marker(Text("-5"))), "Unknown");
    EXPECT_EQ(CodetagHandler::GetNumericCodetagDescription(Marker(Text("letters"))), "");
    EXPECT_EQ(CodetagHandler::GetNumericCodetagDescription(Marker(Numeric(3000000000ull))), "");
}

TEST_F(CodetagHandlerTest, TexturesAreMadeOncePerDataTypeAndText) {
    auto* handler = engine.CreateSceneObject("H")->Attach<CodetagHandler>();
    Frames(1);
    CodetagBehaviour* numeric = Marker(Numeric(12), true);
    CodetagBehaviour* text = Marker(Text("12"), true);
    CodetagBehaviour* again = Marker(Numeric(12), true);
    auto a = CodetagHandler::RetrieveStoredTextureForCodetagTarget(numeric);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width(), 1);
    EXPECT_EQ(a->height(), 2);
    EXPECT_FALSE(a->mipmaps());
    EXPECT_EQ(a->wrapMode, zelto::TextureWrap::Clamp);
    // Rows as the image gives them: its first pixel is the texture's first.
    EXPECT_EQ(a->allPixels()[0].r, 1);
    EXPECT_EQ(a->allPixels()[1].r, 5);
    EXPECT_EQ(CodetagHandler::RetrieveStoredTextureForCodetagTarget(again), a);
    EXPECT_NE(CodetagHandler::RetrieveStoredTextureForCodetagTarget(text), a) << "same text, other type";

    // No image: none, nothing kept, so a later call tries again.
    CodetagBehaviour* bare = Marker(Numeric(40));
    EXPECT_EQ(CodetagHandler::RetrieveStoredTextureForCodetagTarget(bare), nullptr);
    EXPECT_TRUE(Logged(zelto::LogLevel::Info, "Codetag Instance Image is null."));
    bare->InstanceImage = trekora::CodetagImage{1, 1, {9, 9, 9, 9}};
    EXPECT_NE(CodetagHandler::RetrieveStoredTextureForCodetagTarget(bare), nullptr);

    // A new start of a handler drops the cache.
    engine.Destroy(&handler->sceneObject());
    engine.CreateSceneObject("H2")->Attach<CodetagHandler>();
    Frames(1);
    EXPECT_TRUE(AppStatics::Of(engine).codetagInstanceTextures.empty());
    EXPECT_NE(CodetagHandler::RetrieveStoredTextureForCodetagTarget(numeric), a);
}

// The shipped scene: markers 12 and 14 found in the same frame, one without
// a template, and the marker found again without being lost.
TEST_F(CodetagHandlerTest, EachMarkerGetsItsOwnCopyAndAFoundAgainReplacesIt) {
    ASSERT_TRUE(Open("3-Codetags", R"("targets": [{"name": "Codetag", "kind": "codetag"}])",
                     R"({"t": 0.1, "codetags": {"appear": [
                          {"instance": "a", "target": "Codetag", "id": {"type": "numeric", "value": 12}},
                          {"instance": "b", "target": "Codetag", "id": {"type": "numeric", "value": 14}},
                          {"instance": "c", "target": "Codetag", "id": {"type": "numeric", "value": 99}},
                          {"instance": "d", "target": "Codetag", "id": {"type": 9, "value": "odd"}}]},
                         "observers": {"a": {"status": "TRACKED"}, "b": {"status": "TRACKED"},
                                       "c": {"status": "TRACKED"}, "d": {"status": "TRACKED"}}},
                        {"t": 1.0})"));
    PlayTo(0.1);
    Frames(1, DT);
    auto markers = ar().world().TrackedCodetags();
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(Copies(markers[0]), (std::vector<std::string>{"OxygenTank(Clone)"}));
    EXPECT_EQ(Copies(markers[1]), (std::vector<std::string>{"Drone(Clone)"}));
    EXPECT_TRUE(Copies(markers[2]).empty()) << "no template for 99";
    EXPECT_TRUE(Copies(markers[3]).empty());
    EXPECT_TRUE(Logged(zelto::LogLevel::Info, "<color=cyan>Codetag: Codetag, ID:Unknown tracked</color>"));
    // The copy sits at the template's pose, now local to the marker.
    zelto::Transform* copy = markers[0]->transform().GetChild(2);
    EXPECT_EQ(copy->localPosition, (zelto::Vector3{0, 0.03f, 0}));
    EXPECT_EQ(copy->localScale, (zelto::Vector3{0.04f, 0.04f, 0.04f}));

    auto* handler = engine.FindFirst<CodetagHandler>();
    ASSERT_NE(handler, nullptr);
    zelto::Ref<zelto::SceneObject> first(&copy->sceneObject());
    handler->OnCodetagFound(markers[0]);
    EXPECT_EQ(Copies(markers[0]), (std::vector<std::string>{"OxygenTank(Clone)"})) << "one new copy";
    EXPECT_TRUE(first->destroyRequested()) << "the first copy goes at the end of the frame";
    Frames(1, DT);
    EXPECT_FALSE(first);
    EXPECT_EQ(markers[0]->transform().childCount(), 3);
    handler->OnCodetagLost(markers[0]);
    Frames(1, DT);
    EXPECT_EQ(markers[0]->transform().childCount(), 2) << "the fixed children stay";
}

TEST_F(CodetagHandlerTest, TheImageLimitIsRaisedWhileRunningAndRestoredToTheValueBefore) {
    auto* config = engine.CreateSceneObject("Config")->Attach<trekora::ArConfiguration>();
    config->MaxImageTargets = 6;
    ASSERT_TRUE(Open("3-Codetags", R"("targets": [{"name": "Codetag", "kind": "codetag"}])", R"({"t": 1.0})"));
    Frames(1, DT);
    ASSERT_TRUE(ar().IsRunning());
    EXPECT_EQ(ar().world().maxImageTargets(), CodetagHandler::RUNNING_IMAGE_LIMIT);
    // Leaving the scene while the engine runs: back to the value seen before.
    ASSERT_TRUE(LoadScene("3-ImageTargets"));
    EXPECT_EQ(ar().world().maxImageTargets(), 6);
}

}  // namespace
