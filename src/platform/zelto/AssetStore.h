#pragma once
// The resource store: assets loaded by kind and name from the assets folder
// (templates, materials, shaders, textures, sprites, animator controllers,
// video clips...). Each asset kind registers a loader beside its class:
//
//   ZELTO_ASSET_LOADER(Material, "materials", ".json", LoadMaterialFile);
//
// Load<Material>("ChairBody") then reads assets/materials/ChairBody.json once
// and caches it. A missing name returns none; the caller decides.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace zelto {

class AssetStore {
public:
    // Reads an asset file; throws (any std::exception) on a bad file.
    using Loader = std::function<std::shared_ptr<void>(const std::filesystem::path& file, const std::string& name)>;

    static AssetStore& Instance();

    // The assets folder, as the app's start-up sets it (none before).
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& root() const { return mRoot; }

    void RegisterLoader(std::type_index kind, std::string folder, std::vector<std::string> extensions, Loader loader);

    template <class T>
    std::shared_ptr<T> Load(const std::string& name) {
        return std::static_pointer_cast<T>(Load(typeid(T), name));
    }
    std::shared_ptr<void> Load(std::type_index kind, const std::string& name);

    // The file an asset of this kind and name would come from, or empty.
    std::filesystem::path PathOf(std::type_index kind, const std::string& name) const;

    // Assets made in code (built-ins, tests) sit beside the loaded ones.
    template <class T>
    void Add(const std::string& name, std::shared_ptr<T> asset) {
        Add(typeid(T), name, std::static_pointer_cast<void>(std::move(asset)));
    }
    void Add(std::type_index kind, const std::string& name, std::shared_ptr<void> asset);

    // The last failure of Load, for callers that report it ("" when none).
    const std::string& lastError() const { return mLastError; }

    // Forgets cached and added assets (tests start clean).
    void Clear();

private:
    struct Kind {
        std::string folder;
        std::vector<std::string> extensions;
        Loader loader;
    };
    struct Key {
        std::type_index kind;
        std::string name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return k.kind.hash_code() ^ std::hash<std::string>()(k.name); }
    };
    AssetStore() = default;
    std::filesystem::path mRoot;
    std::unordered_map<std::type_index, Kind> mKinds;
    std::unordered_map<Key, std::shared_ptr<void>, KeyHash> mCache;
    std::string mLastError;
};

template <class T>
bool RegisterAssetLoader(const char* folder, std::vector<std::string> extensions,
                         std::shared_ptr<T> (*load)(const std::filesystem::path&, const std::string&)) {
    AssetStore::Instance().RegisterLoader(
        typeid(T), folder, std::move(extensions),
        [load](const std::filesystem::path& file, const std::string& name) -> std::shared_ptr<void> {
            return load(file, name);
        });
    return true;
}

}  // namespace zelto

#define ZELTO_ASSET_LOADER(Type, Folder, Extension, LoadFn)                       \
    [[maybe_unused]] static const bool ZELTO_CONCAT(zeltoLoader_, __LINE__) = \
        ::zelto::RegisterAssetLoader<Type>(Folder, {Extension}, &LoadFn)

#ifndef ZELTO_CONCAT
#define ZELTO_CONCAT_INNER(a, b) a##b
#define ZELTO_CONCAT(a, b) ZELTO_CONCAT_INNER(a, b)
#endif
