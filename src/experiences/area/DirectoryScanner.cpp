/*
 * Lists the dataset folders under the storage root that hold the files a load needs, and installs
 * sample datasets there. The scan resolves the root, collects its folders in name order, drops
 * those that reach outside the root, then looks for a description, a data file and a model in
 * each. The searches build on one sorted listing of a folder and return bare file names, not
 * paths. File system errors are taken as error codes, so they end in a log line or an empty
 * result.
 */
#include "experiences/area/DirectoryScanner.h"

#include <fmt/format.h>

#include <algorithm>

#include "zelto/Application.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"

namespace fs = std::filesystem;

namespace {

// Names of the regular files directly in a folder, sorted; none when it is not a folder.
std::optional<std::vector<std::string>> FilesIn(const std::string& dir) {
    std::error_code ec;
    // Only a path that is not a folder gives none. An empty folder gives an empty list, and an
    // error while listing ends the loop with the names gathered so far.
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc)) names.push_back(it->path().filename().string());
    }
    // The directory iterator promises no order, so without the sort the first match could differ
    // between devices.
    std::sort(names.begin(), names.end());
    return names;
}

// "*.xml" matches names ending in ".xml" (case-sensitive).
bool Matches(const std::string& name, const std::string& pattern) {
    // For "room.xml" and "*.xml" the tail is ".xml" and the last 4 of 8 characters are compared.
    // The size test comes first because the subtraction would wrap around for a name shorter than
    // the tail.
    const std::string tail = pattern.starts_with("*") ? pattern.substr(1) : pattern;
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the path, links followed, lies inside the root.
bool InsideRoot(const fs::path& path, const fs::path& canonicalRoot) {
    std::error_code ec;
    // Resolving needs the path to exist, so a dangling link fails here and counts as outside.
    const fs::path real = fs::canonical(path, ec);
    if (ec) return false;
    // Compared part by part, not as text, so that /data/rooms2 is not taken to lie inside
    // /data/rooms.
    auto r = canonicalRoot.begin();
    auto p = real.begin();
    for (; r != canonicalRoot.end(); ++r, ++p)
        if (p == real.end() || *p != *r) return false;
    return p != real.end();  // strictly below it
}

// Whether any entry directly in the folder is a link leading outside the root.
bool LinksOutside(const fs::path& dir, const fs::path& canonicalRoot) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkEc;
        if (it->is_symlink(linkEc) && !InsideRoot(it->path(), canonicalRoot)) return true;
    }
    // A folder whose listing failed counts as linking outside, so the scan skips it instead of
    // judging it by half its entries.
    return bool(ec);
}

}  // namespace

std::string DirectoryScanner::GetStorageRoot(zelto::Engine& engine, const std::string& folderName) {
    zelto::Application& app = zelto::Application::Of(engine);
    if (app.inEditor()) return (fs::path(app.assetsFolder()) / DATA_FOLDER_NAME / folderName).string();
    return (fs::path(app.appDataFolder()) / folderName).string();
}

std::optional<std::string> DirectoryScanner::FindFileWithExtension(const std::string& dirPath,
                                                                   const std::string& extension) {
    auto all = FindFilesWithExtension(dirPath, extension);
    if (!all) return std::nullopt;
    // There is a first element here, as FindFilesWithExtension returns none in place of an empty
    // list.
    return all->front();
}

std::optional<std::vector<std::string>> DirectoryScanner::FindFilesWithExtension(const std::string& fileFullName,
                                                                                 const std::string& extensionFormat3Dt) {
    auto files = FilesIn(fileFullName);
    if (!files) return std::nullopt;
    std::vector<std::string> out;
    for (const std::string& n : *files)
        if (Matches(n, extensionFormat3Dt)) out.push_back(n);
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> DirectoryScanner::FindFile(const std::string& dirPath, const std::string& fileName) {
    auto files = FilesIn(dirPath);
    if (!files) return std::nullopt;
    for (const std::string& n : *files)
        if (n == fileName) return n;
    return std::nullopt;
}

std::string DirectoryScanner::ScanFor3dtFile(const std::string& fileFullName, const std::string& fileName) {
    // With "A.3dt" and "Old_occlusion.3dt" in the folder "Lab", there is no "Lab_occlusion.3dt",
    // so the loop picks "Old_occlusion.3dt" although "A.3dt" sorts first.
    if (auto f = FindFile(fileFullName, fileName + OCCLUSION_POST_FIX); f && !f->empty()) return *f;
    auto files = FindFilesWithExtension(fileFullName, EXTENSION_FORMAT_3DT);
    if (!files) return "";
    for (const std::string& n : *files)
        if (n.find(OCCLUSION_POST_FIX) != std::string::npos) return n;
    return files->front();
}

std::vector<DatasetUnit> DirectoryScanner::GetDataSetsInFolder(zelto::Engine& engine) {
    const fs::path root = GetStorageRoot(engine, ROOT_FOLDER_NAME);
    std::vector<DatasetUnit> out;
    std::error_code ec;
    if (!fs::exists(root, ec)) {
        fs::create_directories(root, ec);
        if (ec) zelto::Log::Error(fmt::format("{}: cannot create the dataset folder: {}", root.string(), ec.message()));
        return out;
    }
    if (!fs::is_directory(root, ec)) {
        zelto::Log::Error(fmt::format("{}: the dataset folder is not a folder", root.string()));
        return out;
    }
    // Resolved once for all the folder checks. The root's own path may pass through links, and an
    // unresolved root would then match none of the resolved folders.
    const fs::path canonicalRoot = fs::canonical(root, ec);
    if (ec) {
        zelto::Log::Error(fmt::format("{}: cannot read the dataset folder: {}", root.string(), ec.message()));
        return out;
    }
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code dirEc;
        // This test follows links, so a linked folder is collected too and is judged by InsideRoot
        // below.
        if (it->is_directory(dirEc)) folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    for (const fs::path& d : folders) {
        const std::string name = d.filename().string();
        const std::string path = d.string();
        // The order matters: LinksOutside lists the folder's entries, so it runs only after
        // InsideRoot has accepted the folder itself.
        if (name.find('\\') != std::string::npos || !InsideRoot(d, canonicalRoot) || LinksOutside(d, canonicalRoot)) {
            zelto::Log::Error("Could not find dataset files in directory " + name);
            continue;
        }
        auto xml = FindFileWithExtension(path, EXTENSION_FORMAT_XML);
        auto dat = FindFileWithExtension(path, EXTENSION_FORMAT_DAT);
        std::string model = ScanFor3dtFile(path, name);
        auto glb = FindFileWithExtension(path, EXTENSION_FORMAT_GLB);
        // Either kind of model is enough: xml, dat and glb without a 3dt is listed, while xml and
        // dat alone is logged and skipped. One incomplete folder does not stop the scan.
        if (!xml || !dat || (model.empty() && !glb)) {
            zelto::Log::Error("Could not find dataset files in directory " + name);
            continue;
        }
        out.push_back(DatasetUnit{name, path});
    }
    return out;
}

int DirectoryScanner::InstallDatasets(zelto::Engine& engine, const fs::path& from) {
    const fs::path root = GetStorageRoot(engine, ROOT_FOLDER_NAME);
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) {
        zelto::Log::Error(fmt::format("{}: cannot create the dataset folder: {}", root.string(), ec.message()));
        return -1;
    }
    int count = 0;
    std::vector<fs::path> sources;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code dirEc;
        if (it->is_directory(dirEc)) sources.push_back(it->path());
    }
    // Reached also when the source folder is missing. Nothing installed has been replaced by then,
    // since the copying starts only after the whole source list is read.
    if (ec) {
        zelto::Log::Error(fmt::format("{}: cannot read the sample datasets: {}", from.string(), ec.message()));
        return -1;
    }
    std::sort(sources.begin(), sources.end());
    for (const fs::path& src : sources) {
        const fs::path dst = root / src.filename();
        // The old folder goes first because a recursive copy without an overwrite option fails on
        // files that exist, and files no longer in the source would stay behind. Removing a folder
        // that is not there is no error, so a first install passes.
        fs::remove_all(dst, ec);
        if (!ec) fs::copy(src, dst, fs::copy_options::recursive, ec);
        // The first failure ends the install; the datasets copied before it stay in place.
        if (ec) {
            zelto::Log::Error(fmt::format("{}: cannot install the dataset: {}", dst.string(), ec.message()));
            return -1;
        }
        ++count;
    }
    zelto::Log::Info(fmt::format("Installed {} area datasets into {}", count, root.string()));
    return count;
}
