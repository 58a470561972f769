#pragma once
// Finding area datasets on the device's storage (docs/area-dataset-format.md).
//
// Where this differs from a plain reading of the folder rules, for safety:
// - file searches look only directly in the dataset folder, where the load
//   opens its files, so a folder is listed only if its load can find them;
// - folders and files are taken in name order (bytewise), the same on every
//   machine;
// - a dataset folder that is a link leading outside the root, or whose name
//   holds a path separator, is skipped with the usual error line, so nothing
//   outside the root is read;
// - a root that cannot be created logs an error and lists nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "experiences/area/DatasetUnit.h"

namespace zelto {
class Engine;
}

class DirectoryScanner {
public:
    static constexpr const char* DATA_FOLDER_NAME = "Data";
    static constexpr const char* OCCLUSION_POST_FIX = "_occlusion.3dt";
    static constexpr const char* EXTENSION_FORMAT_XML = "*.xml";
    static constexpr const char* EXTENSION_FORMAT_DAT = "*.dat";
    static constexpr const char* EXTENSION_FORMAT_3DT = "*.3dt";
    static constexpr const char* EXTENSION_FORMAT_GLB = "*.glb";
    static constexpr const char* ROOT_FOLDER_NAME = "AreaTargetData";

    // The valid datasets under the root, in name order; the root is created when missing.
    static std::vector<DatasetUnit> GetDataSetsInFolder(zelto::Engine& engine);
    // The persistent data folder + folderName; in editor mode the assets folder + "Data" + folderName.
    static std::string GetStorageRoot(zelto::Engine& engine, const std::string& folderName);
    // The .3dt model of a dataset folder: N_occlusion.3dt, else the first .3dt
    // holding "_occlusion.3dt", else the first .3dt; empty when there is none.
    static std::string ScanFor3dtFile(const std::string& fileFullName, const std::string& fileName);
    // The first file directly in the folder whose name ends as the pattern
    // ("*.xml") says, or none (also when the folder does not exist).
    static std::optional<std::string> FindFileWithExtension(const std::string& dirPath, const std::string& extension);
    // fileName when a file of exactly that name lies directly in the folder.
    static std::optional<std::string> FindFile(const std::string& dirPath, const std::string& fileName);
    // Every such file, in name order; none when there are none.
    static std::optional<std::vector<std::string>> FindFilesWithExtension(const std::string& fileFullName,
                                                                          const std::string& extensionFormat3Dt);

    // Copies the datasets of `from` (one folder each) into the storage root,
    // replacing folders of the same names; the count copied, -1 on failure (logged).
    static int InstallDatasets(zelto::Engine& engine, const std::filesystem::path& from);
};
