#pragma once
// The experience information table: title and rich-text description of every
// experience, keyed by the experience key that also names its scene
// ("3-" + key). Every description ends with the same block of live facts
// (engine versions, fusion provider, device and graphics data, legal links),
// read once when the table is built.
//
//   AboutScreenInfo info(engine);               // reads the platform's facts
//   title.SetText(info.GetTitle("MidAir"));     // "Mid-Air"
//   info.GetDescription("Nope");                // "Key not found."

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelto/DeviceInfo.h"

namespace zelto {
class Engine;
}

// The maker's legal pages linked from every about screen
// (assets/settings/legal-links.json).
struct LegalLinks {
    std::string developerAgreement;
    std::string privacyPolicy;
    std::string termsOfUse;
    std::string statistics;

    // The built-in addresses, used when the settings file lacks one.
    static LegalLinks Defaults();
    // Reads the file; a missing file gives the defaults, a missing key or an
    // address that is not a plain https address keeps that key's default (with
    // a warning), since the address ends up inside rich-text mark-up and is
    // opened as is.
    static LegalLinks Load(const std::filesystem::path& file);
    // assets/settings/legal-links.json of the resource store's assets folder.
    static LegalLinks FromSettings(zelto::Engine& engine);
    // True for "https://host/..." with no spaces, quotes or mark-up brackets.
    static bool IsSafeAddress(std::string_view address);
};

class AboutScreenInfo {
public:
    static constexpr const char* KEY_NOT_FOUND = "Key not found.";

    // Key → text, in insertion order.
    using Dictionary = std::vector<std::pair<std::string, std::string>>;

    // What the runtime block shows; read once per table.
    struct RuntimeFacts {
        std::string trekoraVersion;
        std::string zeltoVersion;
        std::string fusionProvider;  // the enumeration name, underscores and all
        zelto::DeviceInfo::Facts system;
        LegalLinks links;

        // The running engines' versions, the active fusion provider, the
        // current device facts and the shipped legal links.
        static RuntimeFacts FromPlatform(zelto::Engine& engine);
    };

    // Builds the table from the platform's facts.
    explicit AboutScreenInfo(zelto::Engine& engine);
    explicit AboutScreenInfo(const RuntimeFacts& facts);

    std::string GetTitle(const std::string& titleKey) const;
    std::string GetDescription(const std::string& descriptionKey) const;

    // The value under `key`, or "Key not found.". The menu reads the two
    // tables through it as well.
    static std::string GetValueFromDictionary(const Dictionary& dictionary, const std::string& key);

    const Dictionary& titles() const { return mTitles; }
    const Dictionary& descriptions() const { return mDescriptions; }
    // The block every description ends with (before its final line break).
    const std::string& runtimeInfo() const { return mRuntimeInfo; }

    // "<link=address><color=blue><u>label</u></color></link>"
    static std::string LinkEntry(std::string_view address, std::string_view label);
    // The runtime block of the given facts.
    static std::string BuildRuntimeInfo(const RuntimeFacts& facts);

    // Printable target sheets, linked from the descriptions.
    static constexpr const char* TARGET_PDFS_URL = "https://www.korvamo.com.br/ar/alvos/korvamo-ar-alvos.pdf";
    static constexpr const char* FISSURE_TARGET_URL = "https://www.korvamo.com.br/ar/alvos/fissure.pdf";
    static constexpr const char* MARSBOX_TARGET_URL = "https://www.korvamo.com.br/ar/alvos/marsbox.pdf";
    static constexpr const char* BOOK_COVERS_URL = "https://www.korvamo.com.br/ar/alvos/capas-de-livros.pdf";
    static constexpr const char* COMPATIBLE_DEVICES_URL = "https://www.korvamo.com.br/ar/dispositivos-compativeis";
    static constexpr const char* MODEL_TARGETS_INFO_URL = "https://www.korvamo.com.br/ar/model-targets";
    static constexpr const char* CLOSING_NOTICE =
        "Korvamo AR is made by Korvamo. All rights reserved. Using this app means you accept the terms above.";

private:
    Dictionary mTitles;
    Dictionary mDescriptions;
    std::string mRuntimeInfo;
};
