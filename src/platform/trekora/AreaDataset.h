#pragma once
// The files of an area dataset (docs/area-dataset-format.md): the XML
// description, the checked data file (.dat) and the triangle meshes (.3dt).
// Every file is read through zelto::ReadDataFile with the limit of its kind
// and parsed from memory; a fault is one message naming the file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "trekora/ArTypes.h"
#include "zelto/render/MeshData.h"

namespace trekora {

inline constexpr uint32_t AREA_FORMAT_VERSION = 1;

// What the description says of one area target.
struct AreaDescription {
    std::string name;
    std::string dataFile;  // a bare file name beside the description
    uint64_t dataSize = 0;
    uint32_t dataChecksum = 0;  // CRC-32 of the data file
    Bounds bounds;
};

// CRC-32 (the common reflected polynomial 0xEDB88320), as the description gives it.
uint32_t Crc32(std::string_view bytes);

// The target `name` of the description file; none, with `error` naming the
// file and the fault, when the file is missing, unreadable, malformed or
// does not name the target.
std::optional<AreaDescription> ReadAreaDescription(const std::filesystem::path& file, const std::string& name,
                                                   std::string& error);
// The same from text in memory, `fileName` naming it.
std::optional<AreaDescription> ParseAreaDescription(std::string_view text, const std::string& fileName,
                                                    const std::string& name, std::string& error);
std::string WriteAreaDescription(const AreaDescription& description);

// Checks the data file the description names, beside it: present, of the
// size and checksum given, with the format's magic. Empty when it passes.
std::string CheckAreaData(const std::filesystem::path& folder, const AreaDescription& description);
// Data of a room: feature points standing in for the scan, `count` of them.
std::string MakeAreaDataBytes(const Bounds& bounds, uint32_t count, uint32_t seed);

// A triangle mesh (.3dt); none, with `error` naming the file and the fault.
std::optional<zelto::MeshData> ReadTriangleFile(const std::filesystem::path& file, std::string& error);
std::optional<zelto::MeshData> ParseTriangleBytes(std::string_view bytes, const std::string& fileName,
                                                  std::string& error);
std::string WriteTriangleBytes(const zelto::MeshData& mesh);

}  // namespace trekora
