// Makes the sample area datasets shipped in assets/datasets: two rooms, each
// a 6 x 5 m floor inside walls with a table standing in the way. "Workshop"
// carries its model as an occlusion mesh (.3dt), "Studio" as a glTF binary
// model (.glb) only. The output is the same on every run and every machine.
//
//   korvamo-make-datasets OUTPUT_FOLDER

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "trekora/AreaDataset.h"
#include "zelto/render/MeshShapes.h"
#include "zelto/render/ModelWriter.h"

namespace {

using zelto::Vector3;

struct Room {
    std::string name;
    Vector3 tableCenter;  // on the floor
    Vector3 tableSize;
    bool triangleModel;  // .3dt, else .glb
    uint32_t seed;
};

constexpr Vector3 ROOM_SIZE{6.0f, 2.6f, 5.0f};

std::vector<zelto::MeshData> RoomMeshes(const Room& r) {
    // The shell faces inward: its bottom is the floor, facing up.
    zelto::MeshData shell = zelto::BoxMesh("Shell", {0, ROOM_SIZE.y / 2, 0}, ROOM_SIZE, true);
    zelto::MeshData table =
        zelto::BoxMesh("Table", {r.tableCenter.x, r.tableSize.y / 2, r.tableCenter.z}, r.tableSize);
    return {shell, table};
}

bool Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "%s: cannot write\n", file.string().c_str());
    return bool(out);
}

bool MakeDataset(const std::filesystem::path& root, const Room& r) {
    const std::filesystem::path dir = root / r.name;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot create: %s\n", dir.string().c_str(), ec.message().c_str());
        return false;
    }
    trekora::Bounds bounds{{0, ROOM_SIZE.y / 2, 0}, ROOM_SIZE};
    const std::string data = trekora::MakeAreaDataBytes(bounds, 2000, r.seed);
    trekora::AreaDescription d{r.name, r.name + ".dat", data.size(), trekora::Crc32(data), bounds};
    std::vector<zelto::MeshData> meshes = RoomMeshes(r);
    bool ok = Write(dir / (r.name + ".xml"), trekora::WriteAreaDescription(d)) && Write(dir / d.dataFile, data);
    if (r.triangleModel) {
        zelto::MeshData all;
        for (const zelto::MeshData& m : meshes) {
            const uint32_t base = uint32_t(all.positions.size());
            all.positions.insert(all.positions.end(), m.positions.begin(), m.positions.end());
            for (uint32_t i : m.indices) all.indices.push_back(base + i);
        }
        ok = ok && Write(dir / (r.name + "_occlusion.3dt"), trekora::WriteTriangleBytes(all));
    } else {
        ok = ok && Write(dir / (r.name + ".glb"), zelto::WriteModelBytes(meshes));
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvamo-make-datasets OUTPUT_FOLDER\n");
        return 2;
    }
    const Room rooms[] = {
        {"Workshop", {0, 0, 0}, {1.6f, 0.75f, 0.8f}, true, 19},
        {"Studio", {0.5f, 0, -0.3f}, {1.2f, 0.75f, 1.2f}, false, 23},
    };
    bool ok = true;
    for (const Room& r : rooms) ok = MakeDataset(argv[1], r) && ok;
    return ok ? 0 : 1;
}
