#include "zelto/AssetStore.h"

#include "zelto/Log.h"

namespace zelto {

AssetStore& AssetStore::Instance() {
    static AssetStore resources;
    return resources;
}

void AssetStore::SetRoot(std::filesystem::path root) {
    mRoot = std::move(root);
    mCache.clear();
}

void AssetStore::RegisterLoader(std::type_index kind, std::string folder, std::vector<std::string> extensions,
                               Loader loader) {
    mKinds[kind] = Kind{std::move(folder), std::move(extensions), std::move(loader)};
}

std::filesystem::path AssetStore::PathOf(std::type_index kind, const std::string& name) const {
    auto it = mKinds.find(kind);
    if (it == mKinds.end()) return {};
    // Names are plain asset names: no way out of the asset folder.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return {};
    for (const std::string& ext : it->second.extensions) {
        auto p = mRoot / it->second.folder / (name + ext);
        if (std::filesystem::is_regular_file(p)) return p;
    }
    return {};
}

std::shared_ptr<void> AssetStore::Load(std::type_index kind, const std::string& name) {
    mLastError.clear();
    Key key{kind, name};
    if (auto it = mCache.find(key); it != mCache.end()) return it->second;
    auto kit = mKinds.find(kind);
    if (kit == mKinds.end()) return nullptr;
    auto path = PathOf(kind, name);
    if (path.empty()) return nullptr;
    try {
        auto asset = kit->second.loader(path, name);
        if (asset) mCache[key] = asset;
        return asset;
    } catch (const std::exception& e) {
        mLastError = path.string() + ": " + e.what();
        Log::Error("Failed to load asset " + mLastError);
        return nullptr;
    }
}

void AssetStore::Add(std::type_index kind, const std::string& name, std::shared_ptr<void> asset) {
    mCache[Key{kind, name}] = std::move(asset);
}

void AssetStore::Clear() { mCache.clear(); }

}  // namespace zelto
