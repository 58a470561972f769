/*
 * Stateless helpers turn a marker's instance data into what the rest of the scene works with. The
 * ID text matters most: it selects the augmentation, decides the description and forms part of the
 * texture cache key, so a change to its format affects all three. The panel text combines that ID
 * with the type name and the description as rich text.
 */
#include "experiences/codetag/CodetagUtilities.h"

#include "trekora/CodetagBehaviour.h"
#include "zelto/Log.h"
#include "zelto/render/Texture.h"

using trekora::CodetagBehaviour;
using trekora::CodetagDataType;

// The switch has no default, so a compiler can warn when a data type is added; a value outside the
// three cases falls through to the empty text.
std::string CodetagUtilities::GetCodetagId(const CodetagBehaviour* marker) {
    if (!marker) return "";
    const trekora::CodetagInstanceId& id = marker->InstanceId;
    switch (id.DataType) {
        case CodetagDataType::BYTES: return id.HexText();
        case CodetagDataType::STRING: return id.TextValue;
        case CodetagDataType::NUMERIC: return std::to_string(id.NumberValue);
    }
    return "";
}

std::string CodetagUtilities::GetCodetagDataType(const CodetagBehaviour* marker) {
    if (!marker) return "";
    switch (marker->InstanceId.DataType) {
        case CodetagDataType::BYTES: return "Bytes";
        case CodetagDataType::STRING: return "String";
        case CodetagDataType::NUMERIC: return "Numeric";
    }
    return "";
}

// Builds a new texture on every call; keeping and sharing it is left to the caller.
std::shared_ptr<zelto::PixelTexture> CodetagUtilities::GenerateTextureFromCodetagInstanceImage(
    const CodetagBehaviour* marker) {
    zelto::Log::Info("<color=cyan>SaveImageAsTexture() called.</color>");
    if (!marker || !marker->InstanceImage) {
        zelto::Log::Info("Codetag Instance Image is null.");
        return nullptr;
    }
    const trekora::CodetagImage& image = *marker->InstanceImage;
    zelto::Log::Info(std::to_string(image.Width) + ", " + std::to_string(image.Height));
    auto texture = std::make_shared<zelto::PixelTexture>(image.Width, image.Height, false);
    texture->wrapMode = zelto::TextureWrap::Clamp;
    // Each pixel takes four bytes, so pixel 5 reads bytes 20 to 23. The loop also stops at the end
    // of the image's data, and pixels beyond a short buffer keep their initial value.
    std::vector<zelto::ColorBytes> pixels(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height));
    // Row for row as the image delivers them: no vertical flip.
    for (size_t i = 0; i < pixels.size() && 4 * i + 3 < image.Pixels.size(); ++i)
        pixels[i] = {image.Pixels[4 * i], image.Pixels[4 * i + 1], image.Pixels[4 * i + 2], image.Pixels[4 * i + 3]};
    texture->ReplacePixels(std::move(pixels));
    texture->Apply();
    return texture;
}

std::string CodetagUtilities::PanelText(const std::string& idText, const std::string& dataType,
                                        const std::string& description) {
    // Only the ID is escaped, as it can hold whatever text the marker carries. The data type and
    // description go in unchanged, so a '<' in them would be read as markup.
    return "<color=yellow>Codetag Instance Id: </color>\n" + EscapeMarkup(idText) + " - " + dataType +
           "\n\n<color=yellow>Codetag Type: </color>\n" + description;
}

std::string CodetagUtilities::EscapeMarkup(const std::string& text) {
    // Text without '<' is returned unchanged, which spares the copy loop.
    if (text.find('<') == std::string::npos) return text;
    std::string out;
    // In UTF-8 the added character takes three bytes, so the 8 spare bytes cover two '<' before
    // the string has to grow.
    out.reserve(text.size() + 8);
    for (char c : text) {
        out += c;
        // A zero-width space after '<': no tag name starts with it, so the
        // text reads the same and opens no tag.
        if (c == '<') out += "\u200B";
    }
    return out;
}
