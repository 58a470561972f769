/*
 * Decodes the text forms of marker data and reads a Codetag observer's scene fields from JSON. The
 * two field readers check the JSON strictly, refusing unknown keys, and use DecodeHex and
 * DecodeBase64 for binary values. Decoders and readers alike build their result in a local and
 * move it to `out` at the end, so bad input leaves the old value whole. The decoders report
 * failure by returning false; the readers throw LoadError. The macros at the end register the
 * readers, the data type names and the component's fields.
 */
#include "trekora/CodetagBehaviour.h"

#include <charconv>

#include "zelto/FieldReader.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

std::string CodetagInstanceId::HexText() const {
    static const char* const DIGITS = "0123456789abcdef";
    std::string out;
    out.reserve(BytesValue.size() * 2);
    for (uint8_t b : BytesValue) {
        // The high half comes first: 0x1b gives "1" and then "b".
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

bool DecodeHex(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() % 2 != 0) return false;
    std::vector<uint8_t> bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto r = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, bytes[i], 16);
        // Both characters must be used up. "1g" parses as 1 but stops before the "g", and the
        // pointer check catches that. Empty text passes and gives no bytes.
        if (r.ec != std::errc() || r.ptr != text.data() + 2 * i + 2) return false;
    }
    out = std::move(bytes);
    return true;
}

// Padding is optional, but spaces and line breaks are refused like other foreign characters. Empty
// text gives no bytes.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // One character left over carries 6 bits, too few for a byte, so no valid text has this
    // length.
    if (text.size() % 4 == 1) return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = value(c);
        if (v < 0) return false;
        // Each character adds 6 bits, and a byte leaves once 8 are waiting. "TWE=" gives the
        // values 19, 22 and 4: after two there are 12 bits, giving byte 77 with 4 kept; the third
        // makes 10, giving byte 97. The last 2 bits are dropped. Older bits shifted out of `acc`
        // have already been written.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    out = std::move(bytes);
    return true;
}

namespace {

// The scene-field readers, with a message naming what is wrong (throws zelto::LoadError).
void ReadCodetagInstanceId(const zelto::Json& v, CodetagInstanceId& out, zelto::LoadContext&) {
    using zelto::LoadError;
    if (!v.is_object()) zelto::ThrowKind("an instance ID object", v);
    CodetagInstanceId id;
    for (auto& [key, value] : v.items())
        if (key != "type" && key != "value") throw LoadError("unknown key '" + key + "' in an instance ID");
    if (!v.contains("type")) throw LoadError("the instance ID has no \"type\"");
    const auto& type = v["type"];
    if (type.is_string()) {
        const auto& n = type.get_ref<const std::string&>();
        if (n == "bytes") id.DataType = CodetagDataType::BYTES;
        else if (n == "string") id.DataType = CodetagDataType::STRING;
        else if (n == "numeric") id.DataType = CodetagDataType::NUMERIC;
        else throw LoadError("unknown Codetag data type '" + n + "'");
    } else if (type.is_number_integer()) {
        // A number is taken as it is, even outside the enum; such an ID goes to the default case
        // below.
        id.DataType = static_cast<CodetagDataType>(type.get<int>());
    } else {
        zelto::ThrowKind("a data type name or number", type);
    }
    // A missing value becomes null, which the three known types refuse and other types accept.
    const nlohmann::json value = v.value("value", nlohmann::json());
    switch (id.DataType) {
        case CodetagDataType::BYTES:
            if (!value.is_string() || !DecodeHex(value.get<std::string>(), id.BytesValue))
                throw LoadError("a bytes ID needs hexadecimal text");
            break;
        case CodetagDataType::STRING:
            if (!value.is_string()) throw LoadError("a string ID needs text");
            id.TextValue = value.get<std::string>();
            break;
        case CodetagDataType::NUMERIC:
            // A negative number is refused here, before the conversion to uint64_t could wrap it
            // to a huge one.
            if (value.is_number_unsigned() || (value.is_number_integer() && value.get<int64_t>() >= 0)) {
                id.NumberValue = value.get<uint64_t>();
            } else if (value.is_string()) {
                const std::string& s = value.get_ref<const std::string&>();
                // Decimal digits only: a sign, a space, trailing text as in "42x" or a value above
                // 64 bits fails.
                auto r = std::from_chars(s.data(), s.data() + s.size(), id.NumberValue);
                if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
                    throw LoadError("a numeric ID needs an unsigned 64-bit number");
            } else {
                throw LoadError("a numeric ID needs an unsigned 64-bit number");
            }
            break;
        default:
            if (value.is_string()) id.TextValue = value.get<std::string>();
            break;
    }
    out = std::move(id);
}

void ReadCodetagImage(const zelto::Json& v, std::optional<CodetagImage>& out, zelto::LoadContext&) {
    using zelto::LoadError;
    // Null is a valid field value and means no image, unlike an object without pixels, which is an
    // error.
    if (v.is_null()) {
        out.reset();
        return;
    }
    if (!v.is_object()) zelto::ThrowKind("an image object or null", v);
    CodetagImage image;
    bool hasPixels = false;
    for (auto& [key, value] : v.items()) {
        if (key == "width" && value.is_number_integer()) image.Width = value.get<int>();
        else if (key == "height" && value.is_number_integer()) image.Height = value.get<int>();
        else if (key == "rgba" && value.is_string()) {
            if (!DecodeBase64(value.get<std::string>(), image.Pixels)) throw LoadError("\"rgba\" is not base64 text");
            hasPixels = true;
        } else if (key == "pixels" && value.is_array()) {
            // Pixels may already hold the "rgba" bytes. If both keys are given, the one read later
            // replaces the other.
            image.Pixels.clear();
            for (auto& p : value) {
                if (!p.is_number_integer() || p.get<int>() < 0 || p.get<int>() > 255)
                    throw LoadError("a pixel value must be 0..255");
                image.Pixels.push_back(static_cast<uint8_t>(p.get<int>()));
            }
            hasPixels = true;
        } else {
            // A known key with a value of the wrong type also ends here.
            throw LoadError("bad key '" + key + "' in an instance image");
        }
    }
    // Must come before the size check, where a negative number cast to size_t would become huge.
    if (image.Width <= 0 || image.Height <= 0) throw LoadError("the image needs a positive width and height");
    if (!hasPixels) throw LoadError("the image has no pixels (\"rgba\" or \"pixels\")");
    // Checked after the loop, as the keys may come in any order. A 2 by 2 image needs 16 bytes.
    if (image.Pixels.size() != size_t(image.Width) * size_t(image.Height) * 4)
        throw LoadError("the image has " + std::to_string(image.Pixels.size()) + " bytes, not width * height * 4");
    out = std::move(image);
}

}  // namespace

}  // namespace trekora

using trekora::CodetagBehaviour;

ZELTO_VALUE_READER(trekora::CodetagInstanceId, trekora::ReadCodetagInstanceId);
ZELTO_VALUE_READER(std::optional<trekora::CodetagImage>, trekora::ReadCodetagImage);

using trekora::CodetagDataType;

// These upper-case names are separate from the lower-case words ReadCodetagInstanceId accepts.
ZELTO_ENUM(CodetagDataType, "CodetagDataType",
           {{"BYTES", CodetagDataType::BYTES},
            {"STRING", CodetagDataType::STRING},
            {"NUMERIC", CodetagDataType::NUMERIC}});

// The instance slot is not registered as a field, so the scene data cannot mark an observer as a
// clone.
ZELTO_COMPONENT(CodetagBehaviour, "CodetagBehaviour") {
    t.Base<trekora::Observer>();
    t.Field("InstanceId", &CodetagBehaviour::InstanceId);
    t.Field("InstanceImage", &CodetagBehaviour::InstanceImage);
    t.Field("PrintedSize", &CodetagBehaviour::PrintedSize);
}
