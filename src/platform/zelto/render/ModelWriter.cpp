/*
 * Builds a glTF binary file in memory from a list of meshes. The JSON description and the binary
 * block grow side by side: addView appends raw bytes to the block and records where they lie, and
 * accessors, primitives and nodes then refer to each other by index. The header is written last,
 * because it holds the final sizes of both. The framing is the one that JsonChunkOf in
 * ModelFile.cpp checks.
 */
#include "zelto/render/ModelWriter.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace zelto {

namespace {
void Append(std::string& out, const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }
// Copies the value in the machine's own byte order, which must be little-endian for the file to be
// valid.
void AppendU32(std::string& out, uint32_t v) { Append(out, &v, 4); }
void Pad(std::string& s, char with) {
    while (s.size() % 4) s.push_back(with);
}
}  // namespace

std::string WriteModelBytes(const std::vector<MeshData>& meshes) {
    nlohmann::json doc;
    doc["asset"] = {{"version", "2.0"}, {"generator", "korvamo"}};
    doc["scene"] = 0;
    nlohmann::json nodes = nlohmann::json::array(), gmeshes = nlohmann::json::array(),
                   accessors = nlohmann::json::array(), views = nlohmann::json::array();
    std::string bin;
    // Returns the index of the new view. Offsets are multiples of 4: three positions take 3 * 12 =
    // 36 bytes, so the view after them starts at 36.
    auto addView = [&](const void* data, size_t size, int target) {
        Pad(bin, '\0');
        views.push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", size}, {"target", target}});
        Append(bin, data, size);
        return int(views.size() - 1);
    };
    for (size_t m = 0; m < meshes.size(); ++m) {
        const MeshData& mesh = meshes[m];
        Vector3 lo, hi;
        mesh.BoxOf(lo, hi);
        std::vector<float> pos;
        for (const Vector3& p : mesh.positions) pos.insert(pos.end(), {p.x, p.y, p.z});
        const int posView = addView(pos.data(), pos.size() * 4, 34962);
        accessors.push_back({{"bufferView", posView}, {"componentType", 5126}, {"count", mesh.positions.size()},
                             {"type", "VEC3"}, {"min", {lo.x, lo.y, lo.z}}, {"max", {hi.x, hi.y, hi.z}}});
        const int posAccessor = int(accessors.size() - 1);
        int norAccessor = -1;
        // Normals are written only when there is one per position; otherwise the attribute is left
        // out, and Reader has them computed on loading.
        if (mesh.normals.size() == mesh.positions.size()) {
            std::vector<float> nor;
            for (const Vector3& n : mesh.normals) nor.insert(nor.end(), {n.x, n.y, n.z});
            const int norView = addView(nor.data(), nor.size() * 4, 34962);
            accessors.push_back(
                {{"bufferView", norView}, {"componentType", 5126}, {"count", mesh.normals.size()}, {"type", "VEC3"}});
            norAccessor = int(accessors.size() - 1);
        }
        std::vector<MeshPart> parts = mesh.parts;
        if (parts.empty()) parts.push_back(MeshPart{0, uint32_t(mesh.indices.size())});
        nlohmann::json prims = nlohmann::json::array();
        for (const MeshPart& part : parts) {
            const int idxView = addView(mesh.indices.data() + part.firstIndex, part.indexCount * 4, 34963);
            accessors.push_back(
                {{"bufferView", idxView}, {"componentType", 5125}, {"count", part.indexCount}, {"type", "SCALAR"}});
            // The parts share one position accessor and keep mesh-wide indices, so none are
            // rebased. Reader copies the positions once per primitive, so a mesh of 100 vertices
            // in two parts comes back with 200.
            nlohmann::json attrs = {{"POSITION", posAccessor}};
            if (norAccessor >= 0) attrs["NORMAL"] = norAccessor;
            prims.push_back({{"attributes", attrs}, {"indices", int(accessors.size() - 1)}, {"mode", 4}});
        }
        gmeshes.push_back({{"name", mesh.name}, {"primitives", prims}});
        nodes.push_back({{"name", mesh.name}, {"mesh", int(m)}});
    }
    nlohmann::json sceneNodes = nlohmann::json::array();
    for (size_t i = 0; i < nodes.size(); ++i) sceneNodes.push_back(int(i));
    doc["scenes"] = nlohmann::json::array({{{"nodes", sceneNodes}}});
    doc["nodes"] = nodes;
    doc["meshes"] = gmeshes;
    doc["accessors"] = accessors;
    doc["bufferViews"] = views;
    // Must come before byteLength is recorded, so that the buffer's size and the chunk's length
    // agree.
    Pad(bin, '\0');
    doc["buffers"] = nlohmann::json::array({{{"byteLength", bin.size()}}});

    std::string json = doc.dump();
    // Spaces are whitespace to a JSON parser, so the padding does not change the document.
    Pad(json, ' ');
    std::string out;
    AppendU32(out, 0x46546C67);
    AppendU32(out, 2);
    // The total covers the header and both chunks with their headers: 400 bytes of JSON and 72 of
    // data give 12 + 8 + 400 + 8 + 72 = 500.
    AppendU32(out, uint32_t(12 + 8 + json.size() + 8 + bin.size()));
    AppendU32(out, uint32_t(json.size()));
    AppendU32(out, 0x4E4F534A);
    out += json;
    AppendU32(out, uint32_t(bin.size()));
    AppendU32(out, 0x004E4942);
    out += bin;
    return out;
}

}  // namespace zelto
