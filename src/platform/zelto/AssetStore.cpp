#include "zelto/AssetStore.h"

#include <climits>

#include "zelto/DataFile.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"

namespace zelto {

namespace {
struct Kind {
    std::string folder;
    std::vector<std::string> extensions;
    AssetStore::Loader loader;
    std::vector<AssetStore::BuiltinMaker> makers;
};

// Written by static initialisers, read-only afterwards.
std::unordered_map<std::type_index, Kind>& Kinds() {
    static std::unordered_map<std::type_index, Kind> kinds;
    return kinds;
}

const Kind* FindKind(std::type_index kind) {
    const auto& kinds = Kinds();
    auto it = kinds.find(kind);
    return it == kinds.end() ? nullptr : &it->second;
}
}  // namespace

void AssetStore::RegisterLoader(std::type_index kind, std::string folder, std::vector<std::string> extensions,
                                Loader loader) {
    Kind& k = Kinds()[kind];
    k.folder = std::move(folder);
    k.extensions = std::move(extensions);
    k.loader = std::move(loader);
}

void AssetStore::RegisterBuiltins(std::type_index kind, BuiltinMaker maker) { Kinds()[kind].makers.push_back(maker); }

AssetStore& AssetStore::Of(Engine& engine) {
    if (AssetStore* store = engine.Get<AssetStore>()) return *store;
    return engine.Set(std::make_shared<AssetStore>());
}

namespace {
std::filesystem::path& StartRootSlot() {
    static std::filesystem::path root;
    return root;
}
}  // namespace

void AssetStore::SetStartRoot(std::filesystem::path root) { StartRootSlot() = std::move(root); }
const std::filesystem::path& AssetStore::StartRoot() { return StartRootSlot(); }

AssetStore::AssetStore() : mRoot(StartRoot()) {}

namespace {
bool FitsFileSystem(const std::filesystem::path& p) {
    if (p.native().size() >= PATH_MAX) return false;
    for (const auto& part : p)
        if (part.native().size() > NAME_MAX) return false;
    return true;
}
}  // namespace

void AssetStore::SetRoot(std::filesystem::path root) {
    mRoot = std::move(root);
    mCache.clear();
}

std::filesystem::path AssetStore::PathOf(std::type_index kind, const std::string& name) const {
    const Kind* k = FindKind(kind);
    if (!k || !k->loader) return {};
    // Names are plain asset names: no way out of the asset folder.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return {};
    for (const std::string& ext : k->extensions) {
        auto p = mRoot / k->folder / (name + ext);
        // A name no file could have names no asset (and would be quoted whole in the reader's refusal).
        if (!FitsFileSystem(p)) return {};
        // Whatever is there is the asset: its loader says what is wrong with it.
        if (!NothingAt(p)) return p;
    }
    return {};
}

std::shared_ptr<void> AssetStore::Load(std::type_index kind, const std::string& name) {
    mLastError.clear();
    Key key{kind, name};
    if (auto it = mCache.find(key); it != mCache.end()) return it->second;
    const Kind* k = FindKind(kind);
    if (!k || !k->loader) return nullptr;
    auto path = PathOf(kind, name);
    if (path.empty()) return nullptr;
    try {
        auto asset = k->loader(*this, path, name);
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

std::shared_ptr<void> AssetStore::Builtin(std::type_index kind, const std::string& name) {
    // Made on first demand; a maker may ask for built-ins of other kinds (a
    // shader's default textures), so the kind counts as made before it runs.
    if (mBuiltinKindsMade.insert(kind).second)
        if (const Kind* k = FindKind(kind))
            for (BuiltinMaker make : k->makers) make(*this);
    auto it = mBuiltins.find(Key{kind, name});
    return it == mBuiltins.end() ? nullptr : it->second;
}

void AssetStore::AddBuiltin(std::type_index kind, const std::string& name, std::shared_ptr<void> asset) {
    mBuiltins[Key{kind, name}] = std::move(asset);
}

void AssetStore::Clear() { mCache.clear(); }

}  // namespace zelto
