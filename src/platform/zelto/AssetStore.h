#pragma once
// The resource store: assets loaded by kind and name from the assets folder
// (templates, materials, shaders, textures, sprites, animator controllers,
// video clips...). Each engine has its own store, with its own cache and its
// own built-in assets. Each asset kind registers a loader beside its class:
//
//   ZELTO_ASSET_LOADER(Material, "materials", ".json", LoadMaterialFile);
//
// Load<Material>("ChairBody") then reads assets/materials/ChairBody.json once
// and caches it. A missing name returns none; the caller decides. A loader
// that needs other assets (a material's shader and textures) takes the store
// it loads for as its first parameter.
//
// Kinds with assets made in code (the plain textures, the built-in shaders)
// register a maker too; a store runs it the first time it is asked for a
// built-in of that kind:
//
//   ZELTO_BUILTIN_ASSETS(Shader, AddBuiltinShaders);
//
// The loaders and makers are type registrations: written by static
// initialisers only and read-only once main runs, so every store shares them.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelto {

class Engine;

class AssetStore {
public:
    // Reads an asset file; throws (any std::exception) on a bad file.
    using Loader = std::function<std::shared_ptr<void>(AssetStore& store, const std::filesystem::path& file,
                                                       const std::string& name)>;
    // Adds a kind's built-in assets to a store (with AddBuiltin).
    using BuiltinMaker = void (*)(AssetStore& store);

    // The engine's store, made on first use.
    static AssetStore& Of(Engine& engine);
    // The assets folder every new store starts with. The app's start-up (or a
    // test program's main) sets it once, before any engine is made; the engine
    // layer knows no folder of its own.
    static void SetStartRoot(std::filesystem::path root);
    static const std::filesystem::path& StartRoot();

    AssetStore();
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    // The assets folder; a new store starts with the start-up root.
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& root() const { return mRoot; }

    template <class T>
    std::shared_ptr<T> Load(const std::string& name) {
        return std::static_pointer_cast<T>(Load(typeid(T), name));
    }
    std::shared_ptr<void> Load(std::type_index kind, const std::string& name);

    // The file an asset of this kind and name would come from, or empty.
    std::filesystem::path PathOf(std::type_index kind, const std::string& name) const;

    // Assets made in code (tests) sit beside the loaded ones.
    template <class T>
    void Add(const std::string& name, std::shared_ptr<T> asset) {
        Add(typeid(T), name, std::static_pointer_cast<void>(std::move(asset)));
    }
    void Add(std::type_index kind, const std::string& name, std::shared_ptr<void> asset);

    // A built-in asset of this store ("white", "Canvas/Plain"), or none. Built-ins
    // are not files: Load never returns them, and Clear and SetRoot keep them.
    template <class T>
    std::shared_ptr<T> Builtin(const std::string& name) {
        return std::static_pointer_cast<T>(Builtin(typeid(T), name));
    }
    std::shared_ptr<void> Builtin(std::type_index kind, const std::string& name);
    template <class T>
    void AddBuiltin(const std::string& name, std::shared_ptr<T> asset) {
        AddBuiltin(typeid(T), name, std::static_pointer_cast<void>(std::move(asset)));
    }
    void AddBuiltin(std::type_index kind, const std::string& name, std::shared_ptr<void> asset);

    // The last failure of Load, for callers that report it ("" when none).
    const std::string& lastError() const { return mLastError; }

    // Forgets cached and added assets (tests start clean).
    void Clear();

    // Registration, from static initialisers only.
    static void RegisterLoader(std::type_index kind, std::string folder, std::vector<std::string> extensions,
                               Loader loader);
    static void RegisterBuiltins(std::type_index kind, BuiltinMaker maker);

private:
    struct Key {
        std::type_index kind;
        std::string name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return k.kind.hash_code() ^ std::hash<std::string>()(k.name); }
    };
    std::filesystem::path mRoot;
    std::unordered_map<Key, std::shared_ptr<void>, KeyHash> mCache;
    std::unordered_map<Key, std::shared_ptr<void>, KeyHash> mBuiltins;
    std::unordered_set<std::type_index> mBuiltinKindsMade;
    std::string mLastError;
};

template <class T>
bool RegisterAssetLoader(const char* folder, std::vector<std::string> extensions,
                         std::shared_ptr<T> (*load)(AssetStore&, const std::filesystem::path&, const std::string&)) {
    AssetStore::RegisterLoader(typeid(T), folder, std::move(extensions),
                               [load](AssetStore& store, const std::filesystem::path& file,
                                      const std::string& name) -> std::shared_ptr<void> {
                                   return load(store, file, name);
                               });
    return true;
}

// A loader that reads its file alone.
template <class T>
bool RegisterAssetLoader(const char* folder, std::vector<std::string> extensions,
                         std::shared_ptr<T> (*load)(const std::filesystem::path&, const std::string&)) {
    AssetStore::RegisterLoader(
        typeid(T), folder, std::move(extensions),
        [load](AssetStore&, const std::filesystem::path& file, const std::string& name) -> std::shared_ptr<void> {
            return load(file, name);
        });
    return true;
}

template <class T>
bool RegisterBuiltinAssets(AssetStore::BuiltinMaker maker) {
    AssetStore::RegisterBuiltins(typeid(T), maker);
    return true;
}

}  // namespace zelto

#ifndef ZELTO_CONCAT
#define ZELTO_CONCAT_INNER(a, b) a##b
#define ZELTO_CONCAT(a, b) ZELTO_CONCAT_INNER(a, b)
#endif

#define ZELTO_ASSET_LOADER(Type, Folder, Extension, LoadFn)                       \
    [[maybe_unused]] static const bool ZELTO_CONCAT(zeltoLoader_, __LINE__) = \
        ::zelto::RegisterAssetLoader<Type>(Folder, {Extension}, &LoadFn)

#define ZELTO_BUILTIN_ASSETS(Type, MakeFn)                                          \
    [[maybe_unused]] static const bool ZELTO_CONCAT(zeltoBuiltins_, __LINE__) = \
        ::zelto::RegisterBuiltinAssets<Type>(&MakeFn)
