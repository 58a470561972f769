#pragma once
// Dataset folders on real scratch storage, for the area tests.

#include <string>

#include "support/ScratchDir.h"
#include "trekora/AreaDataset.h"
#include "zelto/render/MeshShapes.h"
#include "zelto/render/ModelWriter.h"

namespace areatest {

// The files of a dataset folder: which to write, each by its own name.
struct Files {
    bool xml = true;                 // NAME.xml naming the target NAME
    std::string xmlTarget;           // another target name in NAME.xml, when set
    bool dat = true;                 // NAME.dat, checked by the description
    std::vector<std::string> models;  // names of .3dt or .glb files (a box each, named by the file)
};

// A small room as a model of the file's kind; its mesh is named after the file (without extension).
inline std::string ModelBytes(const std::string& file) {
    const std::string stem = file.substr(0, file.rfind('.'));
    zelto::MeshData room = zelto::BoxMesh(stem, {0, 1.3f, 0}, {6, 2.6f, 5}, true);
    if (file.ends_with(".glb")) return zelto::WriteModelBytes({room});
    return trekora::WriteTriangleBytes(room);
}

inline void WriteDataset(const testsupport::ScratchDir& dir, const std::string& folder, const std::string& name,
                         const Files& f) {
    const trekora::Bounds bounds{{0, 1.3f, 0}, {6, 2.6f, 5}};
    const std::string data = trekora::MakeAreaDataBytes(bounds, 4, 3);
    const std::string target = f.xmlTarget.empty() ? name : f.xmlTarget;
    trekora::AreaDescription d{target, name + ".dat", data.size(), trekora::Crc32(data), bounds};
    if (f.xml) dir.Write(folder + "/" + name + ".xml", trekora::WriteAreaDescription(d));
    if (f.dat) dir.Write(folder + "/" + name + ".dat", data);
    for (const std::string& m : f.models) dir.Write(folder + "/" + m, ModelBytes(m));
}

}  // namespace areatest
