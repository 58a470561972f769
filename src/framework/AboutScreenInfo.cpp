/*
 * All about texts are built in one go and then looked up by key. The constructor turns the runtime
 * facts into one text block and joins it to each row of a fixed table, which gives finished
 * descriptions beside a list of titles. The facts are gathered from the platform or handed in by
 * the caller. They include the legal links, read from a settings file with built-in addresses to
 * fall back on. Headings and links are rich-text tags, which is why configured addresses are
 * checked before they reach the text.
 */
#include "framework/AboutScreenInfo.h"

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "trekora/ArEngine.h"
#include "zelto/Application.h"
#include "zelto/DataFile.h"
#include "zelto/Log.h"
#include "zelto/AssetStore.h"
#include "zelto/Text.h"

// Contents: legal links, layout helpers, the runtime block, the table.

// ---------------------------------------------------------------------------
// Legal links
// ---------------------------------------------------------------------------

LegalLinks LegalLinks::Defaults() {
    // The four values are filled in by position, so swapping two of them would still compile and
    // put the wrong page behind a label. Load starts from this set, so each one also stands in for
    // a key that the file leaves out or fills badly.
    return {"https://www.korvamo.com.br/legal/acordo-do-desenvolvedor",
            "https://www.korvamo.com.br/legal/politica-de-privacidade",
            "https://www.korvamo.com.br/legal/termos-de-uso",
            "https://www.korvamo.com.br/legal/estatisticas"};
}

// The address later goes unescaped into a link tag, so anything that could end or break the tag is
// refused here rather than escaped. This is a check of form alone: whether the host exists or the
// page opens is not tested.
bool LegalLinks::IsSafeAddress(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    // substr shortens its range to the text it has, so an address shorter than the 8 characters of
    // the scheme compares unequal instead of reading past its end. The bare scheme with nothing
    // behind it is refused too, and so is a scheme in capitals, since the comparison is exact.
    if (address.substr(0, scheme.size()) != scheme || address.size() == scheme.size()) return false;
    // The line above leaves at least 9 characters, so index 8 exists. A slash there is the third
    // in a row and means an empty host name.
    if (address[scheme.size()] == '/') return false;  // no host
    // What passes is printable ASCII from 0x21 to 0x7e, less the brackets, quotes and backslash.
    // Spaces, line breaks and the bytes of accented letters fail, so such characters have to be
    // percent-encoded in the settings file.
    for (unsigned char c : address)
        if (c <= ' ' || c >= 0x7f || c == '<' || c == '>' || c == '"' || c == '\'' || c == '\\') return false;
    return true;
}

LegalLinks LegalLinks::Load(const std::filesystem::path& file) {
    // The result starts complete and is overwritten key by key, so each return below hands back
    // four usable addresses, and one bad entry does not cost the others.
    LegalLinks links = Defaults();
    std::error_code ec;
    // Having no settings file is a normal case and gives no warning. symlink_status looks at the
    // link itself, so a symbolic link whose target is missing does not count as absent: it goes on
    // to be read instead of being passed over silently. The error_code form keeps the query from
    // throwing.
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return links;
    nlohmann::json json;
    try {
        json = zelto::ReadJsonFile(file, "the legal links");
    } catch (const zelto::LoadError& e) {
        zelto::Log::Warning(std::string(e.what()) + "; the built-in legal links are used.");
        return links;
    }
    // An array or a bare number is valid JSON and gets this far. Stopping here gives one warning
    // that names the real trouble, instead of four about missing keys.
    if (!json.is_object()) {
        zelto::Log::Warning(file.string() + ": not a JSON object; the built-in legal links are used.");
        return links;
    }
    // Each key is paired with a pointer to the member it fills, so the loop writes straight into
    // links. A new link needs a row here, a value in Defaults and a line in BuildRuntimeInfo.
    const std::pair<const char*, std::string*> keys[] = {{"developerAgreement", &links.developerAgreement},
                                                         {"privacyPolicy", &links.privacyPolicy},
                                                         {"termsOfUse", &links.termsOfUse},
                                                         {"statistics", &links.statistics}};
    for (auto [key, target] : keys) {
        // A found entry has to be a string before its address is checked: get<std::string> throws
        // on a number or null, and the order of the two tests keeps that from happening.
        auto it = json.find(key);
        if (it == json.end()) {
            zelto::Log::Warning(file.string() + ": '" + key + "' is missing; the built-in address is used.");
        } else if (!it->is_string() || !IsSafeAddress(it->get<std::string>())) {
            zelto::Log::Warning(file.string() + ": '" + key +
                                "' is not a plain https address; the built-in address is used.");
        } else {
            *target = it->get<std::string>();
        }
    }
    return links;
}

LegalLinks LegalLinks::FromSettings(zelto::Engine& engine) {
    // Nothing is cached: each call reads the file again, so an edit shows up the next time the
    // facts are gathered.
    return Load(zelto::AssetStore::Of(engine).root() / "settings" / "legal-links.json");
}

// ---------------------------------------------------------------------------
// Layout helpers
// ---------------------------------------------------------------------------

namespace {

// BuildRuntimeInfo writes the same tag out in its own literals, so a new heading size has to be
// set there as well, or the two halves of a description will differ.
constexpr std::string_view HEADING_OPEN = "<size=26>";
constexpr std::string_view HEADING_CLOSE = "</size>";

// No line break is added here. Describe puts one behind its first heading, while the bullet
// sections bring their own in front.
std::string Heading(std::string_view text) {
    std::string s(HEADING_OPEN);
    s += text;
    s += HEADING_CLOSE;
    return s;
}

// "\n• a\n• b" ... "\n\n": a bullet section as every description writes it.
std::string Bullets(std::initializer_list<std::string_view> items) {
    // The break stands in front of each item, which drops the first bullet below the heading it
    // follows. An empty list still gives the two closing breaks.
    std::string s;
    for (std::string_view item : items) {
        s += "\n• ";
        s += item;
    }
    s += "\n\n";
    return s;
}

std::string LinkBullet(std::string_view address, std::string_view label) {
    // It has the same shape as a Bullets section with one item, so the two can stand in for each
    // other in a row of the table or be chained behind further headings.
    return "\n• " + AboutScreenInfo::LinkEntry(address, label) + "\n\n";
}

// The array behind an initializer_list lives as long as the list object it initializes. At
// namespace scope that is until the program ends, so Entries can read it at any later time.
const std::initializer_list<std::string_view> POINT_AND_FOCUS = {"Point camera at target to view",
                                                                 "Double tap to focus"};

// One row of the table, the raw material for Describe. Key, title and paragraph point at string
// literals and need no owner; the three sections are put together at run time and therefore own
// their text.
struct Entry {
    // Has to match the name that AboutScreenSampleName gives for the experience, since
    // AboutManager looks both texts up by that name.
    const char* key;
    const char* title;
    std::string_view paragraph;
    std::string functionality;  // a bullet section
    std::string targets;        // a complete targets section
    std::string instructions;   // a complete instructions section
};

std::string Describe(const Entry& e, const std::string& runtimeInfo) {
    std::string s;
    // The 128 covers what is added around the parts: four pairs of heading tags at 16 characters,
    // 51 characters of heading text and 5 line breaks make 120. The string is thus sized once and
    // does not have to grow while it is filled.
    s.reserve(e.paragraph.size() + e.functionality.size() + e.targets.size() + e.instructions.size() +
              runtimeInfo.size() + 128);
    s += "\n";
    s += Heading("Description:");
    s += "\n";
    s += e.paragraph;
    s += "\n\n";
    s += Heading("Key Functionality:");
    s += e.functionality;
    s += Heading("Targets:");
    s += e.targets;
    s += Heading("Instructions:");
    s += e.instructions;
    // The instructions end with a blank line, so the runtime block can follow directly with its
    // own first heading.
    s += runtimeInfo;
    s += "\n";
    return s;
}

// The table is built anew on each call, and its order has no effect on lookups. Keys must differ:
// the search stops at the first match, so a second row with the same key would not be reached.
std::vector<Entry> Entries() {
    using I = AboutScreenInfo;
    // These three sections are the same for several experiences, so they are built once here and
    // copied into the rows.
    const std::string targetPdfs = LinkBullet(I::TARGET_PDFS_URL, "Target PDFs");
    const std::string pointAndFocus = Bullets(POINT_AND_FOCUS);
    const std::string noneRequired = Bullets({"None required"});
    // Values follow the order of Entry's members: key, title, paragraph, functionality, targets,
    // instructions. The last three are all strings, so the compiler does not notice a swap. Each
    // of them must start with a line break and end with a blank line, because Describe puts
    // nothing between a section and the heading after it. Further headings, as in the row for
    // ModelTargetsTest, are appended to the instructions.
    return {
        {"ImageTargets", "Image Targets (from database)",
         "This sample shows how to detect an image target from a device database and render a simple 3D object "
         "on top of it.",
         Bullets({"Detection and tracking of image targets", "A simple 3D object rendered on each target",
                  "Simultaneous detection and tracking of several targets", "Extended tracking",
                  "Device flash, where the device has one", "Continuous autofocus, where the camera offers it"}),
         targetPdfs, pointAndFocus},
        {"InstantImageTargets", "Instant Image Targets",
         "This sample shows how to create an image target at run time from an image asset, without a target "
         "database, and render a simple 3D object on it.",
         Bullets({"Image targets created at run time from image assets", "No target database required",
                  "Simultaneous detection and tracking of several targets", "Extended tracking",
                  "Device flash, where the device has one", "Continuous autofocus, where the camera offers it"}),
         targetPdfs, pointAndFocus},
        {"Codetags", "Codetags",
         "This sample shows how to detect and track coded markers and read the instance ID that each one carries.",
         Bullets({"Simultaneous detection and tracking of several Codetags", "Loading and activating a Codetag target",
                  "Extended tracking", "An outline around each Codetag once it is detected"}),
         targetPdfs,
         Bullets({"Point device at Codetag", "Double tap to focus", "Tap window showing Codetag ID to dismiss"})},
        {"CylinderTargets", "Cylinder Targets",
         "This sample shows how to detect a cylinder target and animate a 3D object around its circumference.",
         Bullets({"Detection and tracking of a cylinder target", "A 3D object animated around the circumference",
                  "Occlusion handling"}),
         "\n• " + I::LinkEntry(I::TARGET_PDFS_URL, "Target PDFs") +
             "\n• Print target and wrap around a standard soda can.\n\n",
         pointAndFocus},
        {"MultiTargets", "Multi Targets",
         "This sample shows how to detect a cuboid multi-target and animate a 3D object around it.",
         Bullets({"Detection and tracking of a cuboid multi-target", "A 3D object animated around the cuboid",
                  "Occlusion handling"}),
         targetPdfs, pointAndFocus},
        {"CloudReco", "Cloud Reco",
         "This sample shows how to recognize targets that are held in a cloud database instead of on the device.",
         Bullets({"Recognition of targets from a cloud database", "Extended tracking"}), targetPdfs, pointAndFocus},
        {"VirtualButtons", "Virtual Buttons",
         "This sample shows how rectangular regions on an image target raise events when they are touched or "
         "covered. A 3D object animates when a button triggers.",
         Bullets({"Virtual buttons defined on an image target", "Events raised when a button is touched or covered",
                  "A 3D object that animates when a button triggers"}),
         targetPdfs, pointAndFocus},
        {"ModelTargetsStandard", "Model Targets (Standard)",
         "This sample shows how to detect a 3D object from a standard Model Target dataset that holds several "
         "guide views.",
         Bullets({"Detection and tracking of a 3D object from a standard model dataset", "Several guide views",
                  "A button that cycles through the guide views"}),
         Bullets({"Toy vehicle model"}),
         Bullets({"Point camera at target to view", "Double tap to focus",
                  "Tap the guide-view button to cycle the guide views until one matches the object's pose",
                  "Change the detection position by choosing another guide view"})},
        {"ModelTargetsAdvanced", "Model Targets (Advanced)",
         "This sample shows an advanced Model Target dataset: two model targets that are detected from any view.",
         Bullets({"Detection of two model targets from any point of view", "Guide views that snap to the objects",
                  "Tracking that goes on when the object leaves the camera view"}),
         Bullets({"Toy vehicle model", "3D Printed Model (Mars Lander)"}),
         Bullets({"Point camera at target to view", "Double tap to focus",
                  "Change the detection position by walking around the object"})},
        {"GroundPlane", "Ground Plane",
         "This sample shows how to place content on surfaces with anchors. A hit test places the chair on a "
         "detected plane.",
         Bullets({"Content placed on surfaces with anchors", "Hit tests against detected planes",
                  "Placing, moving and rotating the chair"}),
         noneRequired,
         Bullets({"Look around until the indicator shows a surface", "Tap to place the chair",
                  "Drag with one finger to move the chair", "Touch and hold with two fingers to rotate the chair"})},
        {"MidAir", "Mid-Air",
         "This sample shows how to place content in mid-air with anchors. The drone is anchored at a fixed distance "
         "from the user.",
         Bullets({"Content placed in mid-air with anchors", "The drone anchored at a fixed distance from the user"}),
         noneRequired,
         Bullets({"Look around until a surface is found", "Tap to place the drone", "Tap again to move the drone"})},
        {"BackgroundTextureAccess", "Background Texture Access",
         "This sample shows how two shaders change the camera video: an inverted black-and-white image, and a "
         "distortion where the user touches the screen.",
         Bullets({"Access to the camera's video background", "An inverted black-and-white video shader",
                  "A distortion shader that follows the user's touch"}),
         LinkBullet(I::FISSURE_TARGET_URL, "ImageTarget: Fissure"),
         Bullets({"Point camera at the target", "Tap and drag to distort the video"})},
        {"OcclusionManagement", "Occlusion Management",
         "This sample shows how transparent shaders let the user look partly inside a real object.",
         Bullets({"Virtual content hidden behind a real object", "Transparent shaders that reveal the object's inside"}),
         LinkBullet(I::MARSBOX_TARGET_URL, "MultiTarget: MarsBox"), pointAndFocus},
        {"Books", "Books",
         "This sample shows cloud recognition of book covers. The book's information is shown on the target, and on "
         "screen when the camera leaves the target.",
         Bullets({"Cloud recognition of book covers", "Book information rendered on the target",
                  "Book information kept on screen when off target"}),
         LinkBullet(I::BOOK_COVERS_URL, "ImageTargets: 3 Book Covers"),
         Bullets({"Point camera at a book cover", "Press close to scan another book"})},
        {"ModelTargetsTest", "Model Targets Test",
         "This sample detects and tracks one model target out of several, and lets the user reset the tracker.",
         Bullets({"Detection and tracking of one model target out of several", "Tracker reset"}),
         Bullets({"Model Target: 3D Printed Model (Mars Lander)"}),
         Bullets({"Point camera at the object", "Double tap to focus", "Choose the motion hint",
                  "Choose the static device tracker mode", "Change the tracking-state colours",
                  "Change the line thickness"}) +
             Heading("Compatible Devices:") + LinkBullet(I::COMPATIBLE_DEVICES_URL, "Supported devices") +
             Heading("Additional Info:") + LinkBullet(I::MODEL_TARGETS_INFO_URL, "Model Targets guide")},
        {"AreaTargets", "Area Targets",
         "This sample tracks a scanned space. Machines in the space show sensor data on labels that react as the "
         "user walks up, and a navigation path is drawn through the space.",
         Bullets({"Tracking of a scanned space with an area target", "Sensor data on labels that react to the user",
                  "A navigation path through the space"}),
         Bullets({"The area target that comes with this experience"}),
         "\n• Point camera at the environment\n• Double tap to focus\n• Find the labels on the machines"
         "\n• Follow the navigation guidance\n\nTo use your own area target, capture your space and put its "
         "dataset in the app's AreaTargetData folder.\n\n"},
        {"AreaTargetCapture", "Area Target Capture",
         "This sample captures a space on devices with a depth sensor, and lets the user test the captured target "
         "at once.",
         Bullets({"Capture of an area target on devices with a depth sensor", "Testing the captured target"}),
         Bullets({"None stored: you record your own"}),
         Bullets({"Press the record button to start a capture", "Name the target",
                  "Start, pause, resume and stop the capture", "Test the captured target"})},
    };
}

}  // namespace

std::string AboutScreenInfo::LinkEntry(std::string_view address, std::string_view label) {
    // Address and label are written in as they are, the address without quotes, so neither may
    // hold a tag character. The legal links from the settings file have passed IsSafeAddress; the
    // table passes constants. Colour and underline sit inside the link tag, so the styled text and
    // the part that reacts to a tap are the same.
    std::string s = "<link=";
    s += address;
    s += "><color=blue><u>";
    s += label;
    s += "</u></color></link>";
    return s;
}

// ---------------------------------------------------------------------------
// The runtime block
// ---------------------------------------------------------------------------

std::string AboutScreenInfo::BuildRuntimeInfo(const RuntimeFacts& f) {
    using zelto::ToString;
    const auto& s = f.system;
    std::string b;
    // A starting size that saves some regrowth; the block may become longer, as device names and
    // addresses have no fixed length.
    b.reserve(1024);
    // Each literal ends with a label and the value is appended behind it; the next literal then
    // opens with the line break. A new line of facts has to keep this pattern, or it runs into its
    // neighbour.
    b += "<size=26>Version Info:</size>\n• Trekora Engine ";
    b += f.trekoraVersion;
    b += "\n• Zelto ";
    b += f.zeltoVersion;
    b += "\n\n<size=26>Trekora Info:</size>\n• Fusion Provider: ";
    // The provider's name has the form of an identifier, so underscores are shown as spaces: A_B_C
    // becomes A B C.
    b += zelto::Replace(f.fusionProvider, "_", " ");
    b += "\n\n<size=26>System Info:</size>\n• Device Name: ";
    b += s.deviceName;
    b += "\n• Device Model: ";
    b += s.deviceModel;
    b += "\n• Operating System: ";
    b += s.operatingSystem;
    b += "\n• System Memory: ";
    b += ToString(s.systemMemoryMB);
    b += "\n• Processor Count: ";
    b += ToString(s.processorCount);
    b += "\n• Processor Frequency: ";
    b += ToString(s.processorFrequency);
    b += "\n\n<size=26>Graphics Info:</size>\n• Graphics Memory: ";
    b += ToString(s.graphicsMemoryMB);
    b += "\n• Device Name: ";
    b += s.gpuName;
    b += "\n• Device Vendor: ";
    b += s.gpuVendor;
    b += "\n• Device Type: ";
    b += zelto::GraphicsApiName(s.graphicsApi);
    b += "\n• Device Version: ";
    b += s.graphicsApiVersion;
    b += "\n• MultiThreaded: ";
    b += ToString(s.multithreadedRendering);
    // No break follows this heading, since each link line below begins with its own.
    b += "\n\n<size=26>Links:</size>";
    b += "\n• " + LinkEntry(f.links.developerAgreement, "Developer Agreement");
    b += "\n• " + LinkEntry(f.links.privacyPolicy, "Privacy Policy");
    b += "\n• " + LinkEntry(f.links.termsOfUse, "Terms of Use");
    b += "\n• " + LinkEntry(f.links.statistics, "Statistics");
    // The link lines end without a break, so these two give the blank line before the notice.
    b += "\n\n";
    b += CLOSING_NOTICE;
    b += "\n";
    return b;
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

AboutScreenInfo::AboutScreenInfo(zelto::Engine& engine) : AboutScreenInfo(RuntimeFacts::FromPlatform(engine)) {}

// Taking the facts ready-made lets the table be built without an engine. The other constructor
// gathers them from the platform and passes them on to this one.
AboutScreenInfo::AboutScreenInfo(const RuntimeFacts& facts) {
    std::vector<Entry> entries = Entries();
    mTitles.reserve(entries.size());
    // Titles are kept in a list of their own, so asking for one does not involve the long
    // descriptions; both lists use the same keys.
    for (const Entry& e : entries) mTitles.emplace_back(e.key, e.title);

    zelto::Log::Info("Trekora Engine " + facts.trekoraVersion + "\nZelto " + facts.zeltoVersion);
    // Has to be set before the loop below, because Describe copies this block into each
    // description. The texts are a snapshot: facts that change later show up in a new
    // AboutScreenInfo, not in this one.
    mRuntimeInfo = BuildRuntimeInfo(facts);

    mDescriptions.reserve(entries.size());
    for (const Entry& e : entries) mDescriptions.emplace_back(e.key, Describe(e, mRuntimeInfo));
}

std::string AboutScreenInfo::GetValueFromDictionary(const Dictionary& dictionary, const std::string& key) {
    // A plain search from the front is enough for a table of this size. The comparison is exact,
    // including upper and lower case, and the result is a copy that outlives the table.
    for (const auto& [k, v] : dictionary)
        if (k == key) return v;
    // An unknown key is no error: the caller gets this fixed text and shows it like any other, so
    // a gap in the table becomes visible on the screen.
    return KEY_NOT_FOUND;
}

std::string AboutScreenInfo::GetTitle(const std::string& titleKey) const {
    return GetValueFromDictionary(mTitles, titleKey);
}

std::string AboutScreenInfo::GetDescription(const std::string& descriptionKey) const {
    return GetValueFromDictionary(mDescriptions, descriptionKey);
}

AboutScreenInfo::RuntimeFacts AboutScreenInfo::RuntimeFacts::FromPlatform(zelto::Engine& engine) {
    RuntimeFacts f;
    f.trekoraVersion = trekora::ArEngine::Version();
    f.zeltoVersion = zelto::Application::zeltoVersion();
    // The version above is asked of the class, but the provider belongs to the engine's own
    // instance and is the one active at this moment. AboutManager therefore builds the table when
    // the initialized report arrives, not in OnStart.
    f.fusionProvider = std::string(trekora::ToString(trekora::ArEngine::Of(engine).activeFusionProvider()));
    f.system = zelto::DeviceInfo::Of(engine);
    // This reads the settings file and may log warnings, so gathering the facts is more than a set
    // of plain getters.
    f.links = LegalLinks::FromSettings(engine);
    return f;
}
