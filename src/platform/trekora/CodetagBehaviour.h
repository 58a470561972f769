#pragma once
// Codetag observers: a printed coded marker. Every printed copy shares the
// template's design and carries its own instance ID. The scene holds the
// template; for each marker instance it detects, the engine clones the
// template's object, and the clone's observer carries the instance's ID and
// image. A clone is destroyed when its marker disappears.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "trekora/Observer.h"
#include "zelto/Math.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

enum class CodetagDataType : int { BYTES = 0, STRING = 1, NUMERIC = 2 };

// An instance ID: its data type and value. Other data-type numbers may occur.
struct CodetagInstanceId {
    CodetagDataType DataType = CodetagDataType::NUMERIC;
    std::vector<uint8_t> BytesValue;  // BYTES
    std::string TextValue;      // STRING
    uint64_t NumberValue = 0;    // NUMERIC

    // The bytes as lower-case hexadecimal text ("0a1bff").
    std::string HexText() const;
    bool operator==(const CodetagInstanceId&) const = default;
};

// A marker's own appearance: RGBA pixels, 8 bits per channel, rows in order.
struct CodetagImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // Width * Height * 4 bytes
    bool operator==(const CodetagImage&) const = default;
};

class CodetagBehaviour : public Observer {
public:
    CodetagInstanceId InstanceId;
    std::optional<CodetagImage> InstanceImage;  // absent when the engine gives none
    zelto::Vector2 PrintedSize{0.1f, 0.1f};     // metres

    ObserverKind kind() const override { return ObserverKind::Codetag; }

    // True on the engine's clones; false on the scene's template.
    bool isInstance() const { return mInstanceSlot != TEMPLATE; }

private:
    friend class SessionPlayer;
    static constexpr int32_t TEMPLATE = -1;
    static constexpr int32_t GONE = -2;  // a clone whose marker left the view
    int32_t mInstanceSlot = TEMPLATE;
};

// Reading hex or base64 text; used by scene fields and session files.
bool DecodeHex(std::string_view text, std::vector<uint8_t>& out);
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out);

}  // namespace trekora

// Scene fields of these types have readers of their own (CodetagBehaviour.cpp):
//   an instance ID: {"type": "numeric", "value": 42} | {"type": "string", "value": "abc"} |
//                   {"type": "bytes", "value": "0a1b"}; the type may also be a number;
//   an image: null, or {"width": w, "height": h, "rgba": "<base64>"} (or "pixels": [0..255, ...]).
ZELTO_DECLARE_VALUE(trekora::CodetagInstanceId)
ZELTO_DECLARE_VALUE(std::optional<trekora::CodetagImage>)
