/*
 * Checks the texts behind the about screens: the titles, the long descriptions and the legal links
 * they contain. Most tests build the table from fixed sample facts, so the runtime block that ends
 * each description can be compared exactly instead of depending on the machine. The table is
 * complete after construction, which also writes the versions to the log, so a test that counts
 * log lines clears the log first. The links are tested apart from it, from a temporary file and
 * from the project's settings.
 */
#include "framework/AboutScreenInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/EngineTest.h"
#include "zelto/AssetStore.h"

namespace {

// Supplies made-up facts for the runtime block. A change to a value here must be repeated in the
// expected block and in the expected version line.
AboutScreenInfo::RuntimeFacts SampleFacts() {
    AboutScreenInfo::RuntimeFacts f;
    f.trekoraVersion = "10.18.4";
    f.zeltoVersion = "1.4.0";
    // The underscores are there on purpose: the block is expected to show this value as "PLATFORM
    // SENSOR FUSION".
    f.fusionProvider = "PLATFORM_SENSOR_FUSION";
    f.system.deviceName = "Pixel";
    f.system.deviceModel = "Google Pixel 7";
    f.system.operatingSystem = "Android OS 13 / API-33";
    f.system.systemMemoryMB = 7684;
    f.system.processorCount = 8;
    f.system.processorFrequency = 2850;
    f.system.graphicsMemoryMB = 2048;
    f.system.gpuName = "Mali-G710";
    f.system.gpuVendor = "ARM";
    f.system.graphicsApi = zelto::GraphicsApi::Vulkan;
    f.system.graphicsApiVersion = "Vulkan 1.3.0 [0x00000000]";
    f.system.multithreadedRendering = true;
    // The links are given by position: developer agreement, privacy, terms, statistics. The block
    // lists them in the same order.
    f.links = {"https://a.example/dev", "https://a.example/privacy", "https://a.example/terms", "https://a.example/stats"};
    return f;
}

class AboutScreenInfoTest : public testsupport::EngineTest {};

TEST_F(AboutScreenInfoTest, TitlesAreTheSeventeenEntriesInOrder) {
    AboutScreenInfo info(SampleFacts());
    // The comparison covers order as well as content, so an entry added to the table has to be
    // added here in the same place.
    const AboutScreenInfo::Dictionary expected = {
        {"ImageTargets", "Image Targets (from database)"},
        {"InstantImageTargets", "Instant Image Targets"},
        {"Codetags", "Codetags"},
        {"CylinderTargets", "Cylinder Targets"},
        {"MultiTargets", "Multi Targets"},
        {"CloudReco", "Cloud Reco"},
        {"VirtualButtons", "Virtual Buttons"},
        {"ModelTargetsStandard", "Model Targets (Standard)"},
        {"ModelTargetsAdvanced", "Model Targets (Advanced)"},
        {"GroundPlane", "Ground Plane"},
        {"MidAir", "Mid-Air"},
        {"BackgroundTextureAccess", "Background Texture Access"},
        {"OcclusionManagement", "Occlusion Management"},
        {"Books", "Books"},
        {"ModelTargetsTest", "Model Targets Test"},
        {"AreaTargets", "Area Targets"},
        {"AreaTargetCapture", "Area Target Capture"},
    };
    EXPECT_EQ(info.titles(), expected);
    // The sizes must agree before the loop below, which indexes the descriptions by the number of
    // expected titles.
    ASSERT_EQ(info.descriptions().size(), expected.size());
    // Titles and descriptions are two separate lists, so their keys are compared place by place to
    // keep them in step.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(info.descriptions()[i].first, expected[i].first);
    EXPECT_EQ(info.GetTitle("MidAir"), "Mid-Air");
}

TEST_F(AboutScreenInfoTest, MissingKeysGiveKeyNotFoundAndLogNothing) {
    AboutScreenInfo info(SampleFacts());
    // Construction has logged the versions, so the log is emptied here and the last check sees
    // just the lookups.
    log->Clear();
    // Names of the about scene's enumeration that the table lacks, case and emptiness.
    for (std::string key : {"Codetag", "ModelTargets", "imagetargets", "", "3-ImageTargets"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(info.GetTitle(key), "Key not found.");
        EXPECT_EQ(info.GetDescription(key), "Key not found.");
        // The shared lookup function is called directly as well, because it must give the same
        // fallback text as the two getters.
        EXPECT_EQ(AboutScreenInfo::GetValueFromDictionary(info.titles(), key), "Key not found.");
    }
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(AboutScreenInfoTest, RuntimeBlockIsBuiltFromTheFactsPieceByPiece) {
    // The block starts with its first heading, without a line break, and ends with the closing
    // notice and one line break. Numbers such as the memory size appear without a unit, and the
    // flag is written as "True".
    const std::string expected =
        "<size=26>Version Info:</size>\n• Trekora Engine 10.18.4\n• Zelto 1.4.0"
        "\n\n<size=26>Trekora Info:</size>\n• Fusion Provider: PLATFORM SENSOR FUSION"
        "\n\n<size=26>System Info:</size>\n• Device Name: Pixel\n• Device Model: Google Pixel 7"
        "\n• Operating System: Android OS 13 / API-33\n• System Memory: 7684\n• Processor Count: 8"
        "\n• Processor Frequency: 2850"
        "\n\n<size=26>Graphics Info:</size>\n• Graphics Memory: 2048\n• Device Name: Mali-G710"
        "\n• Device Vendor: ARM\n• Device Type: Vulkan\n• Device Version: Vulkan 1.3.0 [0x00000000]"
        "\n• MultiThreaded: True"
        "\n\n<size=26>Links:</size>"
        "\n• <link=https://a.example/dev><color=blue><u>Developer Agreement</u></color></link>"
        "\n• <link=https://a.example/privacy><color=blue><u>Privacy Policy</u></color></link>"
        "\n• <link=https://a.example/terms><color=blue><u>Terms of Use</u></color></link>"
        "\n• <link=https://a.example/stats><color=blue><u>Statistics</u></color></link>"
        "\n\n" +
        std::string(AboutScreenInfo::CLOSING_NOTICE) + "\n";
    AboutScreenInfo info(SampleFacts());
    EXPECT_EQ(info.runtimeInfo(), expected);

    auto facts = SampleFacts();
    // Each underscore becomes one space, with no trimming or merging: "_A__B_" turns into " A  B
    // ". With the space after the colon, two spaces stand before the A.
    facts.fusionProvider = "_A__B_";
    facts.system.multithreadedRendering = false;
    std::string block = AboutScreenInfo::BuildRuntimeInfo(facts);
    EXPECT_NE(block.find("\n• Fusion Provider:  A  B \n"), std::string::npos);
    EXPECT_NE(block.find("\n• MultiThreaded: False\n"), std::string::npos);
}

TEST_F(AboutScreenInfoTest, ConstructionLogsBothVersionsOnce) {
    AboutScreenInfo info(SampleFacts());
    // Both versions are in one log entry, parted by a line break, so the whole log must equal a
    // list with a single string.
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"Trekora Engine 10.18.4\nZelto 1.4.0"});
}

// Every description: the fixed headings with bullet sections between them,
// then the shared runtime block and a final line break.
TEST_F(AboutScreenInfoTest, EveryDescriptionFollowsTheLayout) {
    AboutScreenInfo info(SampleFacts());
    const std::string& runtime = info.runtimeInfo();
    // Groups 1 to 3 are the repeated bullets of the three lists and group 4 takes whatever
    // follows. Another group placed before it would shift the number used below. The last group
    // uses [\s\S] because a plain dot does not match line breaks.
    const std::regex layout(
        "\n<size=26>Description:</size>\n[^\n<•]+\n\n"
        "<size=26>Key Functionality:</size>(\n• [^\n]+)+\n\n"
        "<size=26>Targets:</size>(\n• [^\n]+)+\n\n"
        "<size=26>Instructions:</size>(\n• [^\n]+)+\n\n"
        "([\\s\\S]*)");
    for (const auto& [key, text] : info.descriptions()) {
        SCOPED_TRACE(key);
        // The length is checked first because the sizes are unsigned: a text shorter than the
        // block would make the subtraction below wrap around to a huge number.
        ASSERT_GT(text.size(), runtime.size() + 1);
        ASSERT_EQ(text.substr(text.size() - runtime.size() - 1), runtime + "\n");
        // The runtime block and its final line break are cut off, since the layout pattern
        // describes just the part that differs between entries.
        std::string body = text.substr(0, text.size() - runtime.size() - 1);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(body, m, layout)) << body;
        // Whatever follows the instruction bullets is a headed section or a
        // note, each closed by a blank line.
        std::string extra = m[4].str();
        if (!extra.empty()) {
            EXPECT_EQ(extra.substr(extra.size() - 2), "\n\n");
        }
        // The first place where the block is found must be the one at the end. A second copy
        // further up would give a smaller position.
        EXPECT_EQ(text.find(runtime), text.size() - runtime.size() - 1) << "runtime block appears twice";
    }
}

// Returns the text between two headings, or an empty string when either one is missing.
std::string Section(const std::string& text, const std::string& heading, const std::string& next) {
    auto a = text.find(heading);
    // The search for the closing heading begins at the opening one, so an earlier occurrence is
    // not taken. When the first search failed, this one starts past the end and fails too.
    auto b = text.find(next, a);
    if (a == std::string::npos || b == std::string::npos) return {};
    // The length leaves out the opening heading. In "T:abcI:" with the headings "T:" and "I:", a
    // is 0 and b is 5, so 5 - 0 - 2 = 3 characters, "abc", are returned.
    return text.substr(a + heading.size(), b - a - heading.size());
}

TEST_F(AboutScreenInfoTest, TargetsAndInstructionsPerEntry) {
    using I = AboutScreenInfo;
    // The expected strings begin with a line break and end with a blank line, because Section
    // returns everything between the headings untouched.
    const std::string pdfs = "\n• " + I::LinkEntry(I::TARGET_PDFS_URL, "Target PDFs") + "\n\n";
    const std::string pointAndFocus = "\n• Point camera at target to view\n• Double tap to focus\n\n";
    struct Case {
        const char* key;
        std::string targets;       // exact, or empty to check `targetsHas`
        std::string targetsHas;
        std::string instructions;  // exact, or empty to check `instructionsHas`
        std::string instructionsHas;
    };
    // An empty field skips its check, so a row can be exact on one side and loose on the other.
    // GroundPlane, for instance, fixes its targets fully but asks of its instructions just that
    // they mention a chair.
    const Case cases[] = {
        {"ImageTargets", pdfs, "", pointAndFocus, ""},
        {"InstantImageTargets", pdfs, "", pointAndFocus, ""},
        {"Codetags", pdfs, "",
         "\n• Point device at Codetag\n• Double tap to focus\n• Tap window showing Codetag ID to dismiss\n\n", ""},
        {"CylinderTargets",
         "\n• " + I::LinkEntry(I::TARGET_PDFS_URL, "Target PDFs") +
             "\n• Print target and wrap around a standard soda can.\n\n",
         "", pointAndFocus, ""},
        {"MultiTargets", pdfs, "", pointAndFocus, ""},
        {"CloudReco", pdfs, "", pointAndFocus, ""},
        {"VirtualButtons", pdfs, "", pointAndFocus, ""},
        {"ModelTargetsStandard", "", "vehicle", "", "cycle the guide views"},
        {"ModelTargetsAdvanced", "", "\n• 3D Printed Model (Mars Lander)\n\n", "", "detection position"},
        {"GroundPlane", "\n• None required\n\n", "", "", "chair"},
        {"MidAir", "\n• None required\n\n", "", "", "drone"},
        {"BackgroundTextureAccess", "\n• " + I::LinkEntry(I::FISSURE_TARGET_URL, "ImageTarget: Fissure") + "\n\n",
         "", "", "distort"},
        {"OcclusionManagement", "\n• " + I::LinkEntry(I::MARSBOX_TARGET_URL, "MultiTarget: MarsBox") + "\n\n", "",
         pointAndFocus, ""},
        {"Books", "\n• " + I::LinkEntry(I::BOOK_COVERS_URL, "ImageTargets: 3 Book Covers") + "\n\n", "", "",
         "book cover"},
        {"ModelTargetsTest", "\n• Model Target: 3D Printed Model (Mars Lander)\n\n", "", "",
         "<size=26>Compatible Devices:</size>\n• <link="},
        {"AreaTargets", "", "area target", "", "own area target"},
        {"AreaTargetCapture", "", "record", "", "record button"},
    };
    AboutScreenInfo info(SampleFacts());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string text = info.GetDescription(c.key);
        std::string targets = Section(text, "<size=26>Targets:</size>", "<size=26>Instructions:</size>");
        // "Version Info" is the first heading of the runtime block, so this piece also holds any
        // extra sections after the instructions. That is why the ModelTargetsTest row can look for
        // its compatible devices here.
        std::string instructions = Section(text, "<size=26>Instructions:</size>", "<size=26>Version Info:</size>");
        if (!c.targets.empty()) {
            EXPECT_EQ(targets, c.targets);
        }
        if (!c.targetsHas.empty()) {
            EXPECT_NE(targets.find(c.targetsHas), std::string::npos) << targets;
        }
        if (!c.instructions.empty()) {
            EXPECT_EQ(instructions, c.instructions);
        }
        if (!c.instructionsHas.empty()) {
            EXPECT_NE(instructions.find(c.instructionsHas), std::string::npos) << instructions;
        }
    }
    // Both model entries keep the standard instructions before their own.
    for (const char* key : {"ModelTargetsStandard", "ModelTargetsAdvanced"})
        EXPECT_NE(info.GetDescription(key).find("<size=26>Instructions:</size>\n• Point camera at target to view"
                                                "\n• Double tap to focus\n• "),
                  std::string::npos)
            << key;
    // The test entry's two extra sections each hold one link.
    std::string test = info.GetDescription("ModelTargetsTest");
    EXPECT_NE(test.find("<size=26>Additional Info:</size>\n• <link="), std::string::npos);
}

TEST_F(AboutScreenInfoTest, EveryLinkEntryIsWellFormed) {
    AboutScreenInfo info(SampleFacts());
    // The first group is the address and the second the label. An address cannot contain ">" and a
    // label cannot contain "<", so one match cannot run on into the next link.
    const std::regex entry("<link=([^>]+)><color=blue><u>([^<]+)</u></color></link>");
    for (const auto& [key, text] : info.descriptions()) {
        SCOPED_TRACE(key);
        size_t opens = 0;
        // Counts the places where a link opens, moving one character past each find so that the
        // same one is not found again.
        for (size_t p = text.find("<link="); p != std::string::npos; p = text.find("<link=", p + 1)) ++opens;
        size_t matched = std::distance(std::sregex_iterator(text.begin(), text.end(), entry), std::sregex_iterator());
        // A link with a broken colour, underline or closing tag is opened but not matched, so the
        // two counts differ.
        EXPECT_EQ(opens, matched);
        // The descriptions include the runtime block, so the four sample links pass through this
        // check along with the entries' own addresses.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(LegalLinks::IsSafeAddress((*it)[1].str())) << (*it)[1].str();
    }
}

TEST_F(AboutScreenInfoTest, LegalLinksFromFile) {
    auto dir = std::filesystem::temp_directory_path() / "korvamo-legal-links-test";
    std::filesystem::create_directories(dir);
    auto file = dir / "legal-links.json";
    const LegalLinks defaults = LegalLinks::Defaults();
    struct Case {
        const char* name;
        const char* content;  // null: no file
        std::string privacy;
        size_t warnings;
    };
    // A missing file is normal and gives the defaults silently. A file with a missing or
    // unacceptable privacy address gives the default for it and one warning, and so does a file
    // that is not an object. The "other scheme" case needs the J delimiter because its text
    // contains a closing bracket followed by a quote, which would end a plain raw string early.
    const Case cases[] = {
        {"no file", nullptr, defaults.privacyPolicy, 0},
        {"all given",
         R"({"developerAgreement":"https://k.example/d","privacyPolicy":"https://k.example/p",
             "termsOfUse":"https://k.example/t","statistics":"https://k.example/s"})",
         "https://k.example/p", 0},
        {"one missing", R"({"developerAgreement":"https://k.example/d","termsOfUse":"https://k.example/t",
             "statistics":"https://k.example/s"})",
         defaults.privacyPolicy, 1},
        {"mark-up in address", R"({"developerAgreement":"https://k.example/d","privacyPolicy":"https://k.example/><b>",
             "termsOfUse":"https://k.example/t","statistics":"https://k.example/s"})",
         defaults.privacyPolicy, 1},
        {"other scheme", R"J({"developerAgreement":"https://k.example/d","privacyPolicy":"javascript:alert(1)",
             "termsOfUse":"https://k.example/t","statistics":"https://k.example/s"})J",
         defaults.privacyPolicy, 1},
        {"not an object", "[1, 2]", defaults.privacyPolicy, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed before each case, so the one without content finds nothing left
        // behind by an earlier run. Removing a file that does not exist is not an error.
        std::filesystem::remove(file);
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // disk before Load reads it.
        if (c.content) std::ofstream(file) << c.content;
        // Warnings are counted per case, so those from the case before must be gone.
        log->Clear();
        LegalLinks links = LegalLinks::Load(file);
        EXPECT_EQ(links.privacyPolicy, c.privacy);
        EXPECT_EQ(log->Count(zelto::LogLevel::Warning), c.warnings);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(AboutScreenInfoTest, ShippedLegalLinksAreTheMakersHttpsPages) {
    // This reads the links through the engine's settings rather than from a test file, and a
    // warning here would mean that the configured values were not all taken as given.
    LegalLinks links = LegalLinks::FromSettings(engine);
    EXPECT_EQ(log->Count(zelto::LogLevel::Warning), 0u);
    for (const std::string& url : {links.developerAgreement, links.privacyPolicy, links.termsOfUse, links.statistics}) {
        EXPECT_TRUE(LegalLinks::IsSafeAddress(url)) << url;
        // The slash at the end of the prefix closes the host name, so a longer host that merely
        // begins with the same letters does not match.
        EXPECT_EQ(url.rfind("https://www.korvamo.com.br/", 0), 0u) << url;
    }
}

}  // namespace
