/*
 * Reads, checks and writes the files of an area dataset: an XML description, a binary data file
 * and a triangle model. The description names the data file and gives its size and checksum, and
 * CheckAreaData holds the actual file against them. For the model, ParseTriangleBytes checks the
 * counts against the limits and the length before it copies anything out. Failures come back as
 * text that names the file, not as exceptions: load errors are caught in the functions that read
 * from disk. Each writer mirrors the layout its reader expects, so a layout change has to be made
 * on both sides.
 */
#include "trekora/AreaDataset.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "zelto/DataFile.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/ModelFile.h"

namespace trekora {

namespace {

// Four characters without a terminating zero, so they are compared and appended with an explicit
// length of 4.
constexpr char TRIANGLE_MAGIC[4] = {'T', '3', 'D', 'T'};
constexpr char DATA_MAGIC[4] = {'T', 'K', 'A', 'D'};

// Table for the reflected CRC-32: entry i is the effect of shifting byte i through eight bit
// steps. For 128, seven shifts leave 1, and the eighth step gives 0xEDB88320.
std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

// Copies because the offset may be unaligned for a uint32_t. The caller must have checked that
// four bytes exist at that offset.
uint32_t U32At(std::string_view b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;  // little-endian, as written
}
void PutU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void PutF32(std::string& out, float v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// The whole text must be digits that fit: "", "-1", "12x" and an overflowing number are all
// refused.
bool ParseU64(std::string_view s, uint64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Three finite numbers apart by spaces: "0 1.3 0".
bool ParseVector(std::string_view s, zelto::Vector3& out) {
    std::istringstream in{std::string(s)};
    // Fixes "." as the decimal point, whatever the global locale is.
    in.imbue(std::locale::classic());
    float v[3];
    for (float& f : v)
        if (!(in >> f) || !std::isfinite(f)) return false;
    // Anything after the third number is refused, so "0 1 0 5" fails.
    std::string rest;
    if (in >> rest) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

// Accepts "area.dat" but refuses "a/b.dat", ".." and the empty name, because CheckAreaData joins
// the name to the dataset folder.
bool BareName(std::string_view n) {
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string_view::npos &&
           n.find('\\') == std::string_view::npos && n.find('\0') == std::string_view::npos;
}

}  // namespace

// Starts from all ones and inverts at the end, as standard CRC-32 does: "123456789" gives cbf43926
// and empty input gives 0. The table is built on the first call.
uint32_t Crc32(std::string_view bytes) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::optional<AreaDescription> ParseAreaDescription(std::string_view text, const std::string& fileName,
                                                    const std::string& name, std::string& error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        error = fmt::format("{}: malformed XML at byte {}: {}", fileName, r.offset, r.description());
        return std::nullopt;
    }
    const pugi::xml_node root = doc.child("TrekoraDataset");
    if (!root) {
        error = fmt::format("{}: not an area dataset description (no TrekoraDataset element)", fileName);
        return std::nullopt;
    }
    // Compared as text, so "1.0" or a missing attribute is refused as well.
    if (std::string_view(root.attribute("version").value()) != std::to_string(AREA_FORMAT_VERSION)) {
        error = fmt::format("{}: version '{}' (only {} is read)", fileName, root.attribute("version").value(),
                            AREA_FORMAT_VERSION);
        return std::nullopt;
    }
    // The first target with the name decides: if its attributes are bad, the call fails without
    // trying a later one of the same name.
    for (pugi::xml_node t : root.children("AreaTarget")) {
        if (name != t.attribute("name").value()) continue;  // exact, case-sensitive
        AreaDescription d;
        d.name = name;
        // A missing attribute reads as empty text, which each of the checks below refuses, so no
        // separate test for presence is needed.
        d.dataFile = t.attribute("data").value();
        auto bad = [&](const char* what) {
            error = fmt::format("{}: area target '{}': {}", fileName, name, what);
            return std::nullopt;
        };
        if (!BareName(d.dataFile)) return bad("'data' must name a file beside the description");
        if (!ParseU64(t.attribute("size").value(), d.dataSize)) return bad("'size' is not a byte count");
        std::string_view sum = t.attribute("checksum").value();
        uint64_t v = 0;
        // The length is checked first, then that parsing reached the end: "12ab" and "0012abzz"
        // both fail. Eight hex digits fit in 32 bits, so the cast below loses nothing.
        if (sum.size() != 8 || std::from_chars(sum.data(), sum.data() + 8, v, 16).ptr != sum.data() + 8)
            return bad("'checksum' is not 8 hexadecimal digits");
        d.dataChecksum = uint32_t(v);
        if (!ParseVector(t.attribute("center").value(), d.bounds.center) ||
            !ParseVector(t.attribute("extent").value(), d.bounds.size))
            return bad("'center' and 'extent' must each be three numbers");
        return d;
    }
    error = fmt::format("{}: names no area target '{}'", fileName, name);
    return std::nullopt;
}

std::optional<AreaDescription> ReadAreaDescription(const std::filesystem::path& file, const std::string& name,
                                                   std::string& error) {
    try {
        const std::string text =
            zelto::ReadDataFile(file, "the dataset description", zelto::limits::kDatasetDescriptionBytes);
        return ParseAreaDescription(text, file.string(), name, error);
    } catch (const zelto::LoadError& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::string WriteAreaDescription(const AreaDescription& d) {
    // The plain float format prints the shortest text that reads back as the same value.
    auto vec = [](zelto::Vector3 v) { return fmt::format("{} {} {}", v.x, v.y, v.z); };
    // The checksum is padded to eight digits because the reader insists on that length: 0x12ab is
    // written as 000012ab.
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<TrekoraDataset version=\"{}\">\n"
        "  <AreaTarget name=\"{}\" data=\"{}\" size=\"{}\" checksum=\"{:08x}\" center=\"{}\" extent=\"{}\"/>\n"
        "</TrekoraDataset>\n",
        AREA_FORMAT_VERSION, d.name, d.dataFile, d.dataSize, d.dataChecksum, vec(d.bounds.center),
        vec(d.bounds.size));
}

// Returns empty text when the data matches, else the reason. The size is compared before the
// checksum is computed, so a truncated file is reported by its length.
std::string CheckAreaData(const std::filesystem::path& folder, const AreaDescription& d) {
    const std::filesystem::path file = folder / d.dataFile;
    std::string bytes;
    try {
        bytes = zelto::ReadDataFile(file, "the dataset data", zelto::limits::kDatasetDataBytes);
    } catch (const zelto::LoadError& e) {
        return e.what();
    }
    if (bytes.size() != d.dataSize)
        return fmt::format("{}: {} bytes, but the description says {}", file.string(), bytes.size(), d.dataSize);
    const uint32_t sum = Crc32(bytes);
    if (sum != d.dataChecksum)
        return fmt::format("{}: checksum {:08x}, but the description says {:08x}", file.string(), sum, d.dataChecksum);
    // Twelve bytes are the fixed header: magic, version and point count. The length test stands
    // first so that the two reads after it stay inside the buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), DATA_MAGIC, 4) != 0 || U32At(bytes, 4) != AREA_FORMAT_VERSION)
        return fmt::format("{}: not area dataset data of version {}", file.string(), AREA_FORMAT_VERSION);
    return {};
}

// Writes the 12-byte header and then 16 bytes per point, three floats and a descriptor, so 2
// points take 44 bytes.
std::string MakeAreaDataBytes(const Bounds& b, uint32_t count, uint32_t seed) {
    std::string out(DATA_MAGIC, 4);
    PutU32(out, AREA_FORMAT_VERSION);
    PutU32(out, count);
    // Xorshift never leaves zero, so seed 0 is replaced and gives the same bytes as seed 1.
    uint32_t x = seed ? seed : 1;
    auto next = [&] {  // xorshift: the same points for the same seed on every machine
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const zelto::Vector3 lo = b.min(), size = b.size;
    for (uint32_t i = 0; i < count; ++i) {
        // Each draw becomes a fraction from 0 to 0.9999 of the box: with a low corner of -1 and a
        // size of 2, a draw of 2500 gives -0.5. The order of draws, x, y, z and then descriptor,
        // determines the bytes and so the checksum.
        for (int a = 0; a < 3; ++a) PutF32(out, lo[a] + size[a] * float(next() % 10000) / 10000.0f);
        PutU32(out, next());  // the point's descriptor
    }
    return out;
}

std::optional<zelto::MeshData> ParseTriangleBytes(std::string_view b, const std::string& fileName,
                                                  std::string& error) {
    auto fail = [&](const std::string& why) {
        error = fmt::format("{}: cannot load the model: {}", fileName, why);
        return std::nullopt;
    };
    if (b.size() < 16 || std::memcmp(b.data(), TRIANGLE_MAGIC, 4) != 0) return fail("not a .3dt triangle file");
    if (U32At(b, 4) != AREA_FORMAT_VERSION) return fail(fmt::format(".3dt version {} (only 1 is read)", U32At(b, 4)));
    // Widened to 64 bits so that the products below can't wrap for any 32-bit counts. The limits
    // are tested before memory is reserved.
    const uint64_t vertices = U32At(b, 8), triangles = U32At(b, 12);
    if (vertices > zelto::MODEL_MAX_VERTICES || triangles * 3 > zelto::MODEL_MAX_INDICES)
        return fail(fmt::format("{} vertices and {} triangles is more than a model may hold", vertices, triangles));
    // Header, then 12 bytes per vertex and 12 per triangle: 3 vertices and 1 triangle take 16 + 36
    // + 12 = 64 bytes. The exact match keeps the copies below inside the buffer and refuses
    // trailing bytes.
    const uint64_t want = 16 + vertices * 12 + triangles * 12;
    if (b.size() != want)
        return fail(fmt::format("{} vertices and {} triangles take {} bytes, but the file has {}", vertices, triangles,
                                want, b.size()));
    zelto::MeshData m;
    m.positions.resize(vertices);
    size_t at = 16;
    for (uint64_t i = 0; i < vertices; ++i, at += 12) {
        float f[3];
        std::memcpy(f, b.data() + at, 12);
        if (!std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2]))
            return fail(fmt::format("vertex {} is not a finite number", i));
        m.positions[i] = {f[0], f[1], f[2]};
    }
    m.indices.resize(triangles * 3);
    // The vertex loop has left the offset at the first index. With no triangles the vector's
    // pointer may be null, so the copy is skipped.
    if (triangles > 0) std::memcpy(m.indices.data(), b.data() + at, triangles * 12);
    // Indices count from 0, so with 3 vertices an index of 3 is refused. This has to pass before
    // normals are computed from the mesh.
    for (size_t i = 0; i < m.indices.size(); ++i)
        if (m.indices[i] >= vertices)
            return fail(fmt::format("index {} is {}, past the {} vertices", i, m.indices[i], vertices));
    if (m.indices.empty()) return fail("it holds no triangles");
    m.EnsureOnePart();
    m.ComputeNormals();
    return m;
}

std::optional<zelto::MeshData> ReadTriangleFile(const std::filesystem::path& file, std::string& error) {
    try {
        const std::string bytes = zelto::ReadDataFile(file, "the model", zelto::limits::kModelFileBytes);
        auto m = ParseTriangleBytes(bytes, file.string(), error);
        // The bytes carry no name, so the file's stem is used: "hall.3dt" becomes "hall".
        if (m) m->name = file.stem().string();
        return m;
    } catch (const zelto::LoadError& e) {
        error = e.what();
        return std::nullopt;
    }
}

// Stores positions and indices only; normals are left out because the reader computes them again.
std::string WriteTriangleBytes(const zelto::MeshData& mesh) {
    std::string out(TRIANGLE_MAGIC, 4);
    PutU32(out, AREA_FORMAT_VERSION);
    PutU32(out, uint32_t(mesh.positions.size()));
    PutU32(out, uint32_t(mesh.indices.size() / 3));
    for (const zelto::Vector3& p : mesh.positions) {
        PutF32(out, p.x);
        PutF32(out, p.y);
        PutF32(out, p.z);
    }
    // An incomplete last triangle is dropped, in step with the rounded-down count in the header: 7
    // indices give 2 triangles in both places.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) PutU32(out, mesh.indices[i + k]);
    return out;
}

}  // namespace trekora
