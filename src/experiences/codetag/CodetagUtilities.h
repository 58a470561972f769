#pragma once
// Reading a coded marker: its ID as text, the name of its data type, and a
// texture of its instance image.

#include <memory>
#include <string>

namespace trekora {
class CodetagBehaviour;
}
namespace zelto {
class PixelTexture;
}

class CodetagUtilities {
public:
    CodetagUtilities() = delete;

    // Bytes: their hexadecimal text; string: the string; numeric: the number
    // in decimal; any other data type (or no marker): "".
    static std::string GetCodetagId(const trekora::CodetagBehaviour* marker);
    // "Bytes", "String", "Numeric"; "" for any other data type.
    static std::string GetCodetagDataType(const trekora::CodetagBehaviour* marker);
    // An RGBA texture of the instance image (no mipmaps, clamped, rows as the
    // image gives them), or null when the marker has none.
    static std::shared_ptr<zelto::PixelTexture> GenerateTextureFromCodetagInstanceImage(
        const trekora::CodetagBehaviour* marker);

    // The text of the screen panel and the info canvas.
    static std::string PanelText(const std::string& idText, const std::string& dataType,
                                 const std::string& description);
    // Text shown inside rich text as it stands: a '<' cannot open a tag.
    static std::string EscapeMarkup(const std::string& text);
};
