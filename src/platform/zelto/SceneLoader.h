#pragma once
// Scene and template files: JSON object trees turned into objects through
// the type registry. The format is described in docs/scene-format.md:
//
//   {"objects": [
//     {"name": "Canvas", "id": "canvas", "active": true, "layer": 5,
//      "transform": {"type": "RectTransform", "position": [0, 0, 0], "lowerLeftAnchor": [0, 0]},
//      "components": [{"type": "SceneFader", "id": "fader", "fields": {"fadeSpeed": 0.8}}],
//      "children": [...]}
//   ]}
//
// A file is read in two steps. Parse checks the syntax, the keys, the type
// names and the field names once; Build makes the objects, with every root
// held (no lifecycle step runs), and then reads the field values, which
// resolve references by id and assets by name. Any failure throws LoadError
// with a message naming the file, the object path and the field; Build then
// destroys what it made, so nothing is half-loaded.
//
// A file places a template with {"template": NAME, ...}: the template's objects
// with the entry's overrides and added children. Ids inside the instance are
// its own; the placing file reaches them by a path of ids ("scaffold/panel").
//
// The transform: "position", "rotation" (Euler degrees, or a quaternion
// x, y, z, w) and "scale" are the built-in Transform values. With "type" the
// object's transform is of that registered component type, which must derive
// from Transform (RectTransform for UI objects); its other keys are fields of
// that type.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zelto/Engine.h"
#include "zelto/FieldReader.h"

namespace zelto {

class AssetStore;

// A parsed and checked scene or template file, with the templates it places
// opened: objects() lists every object the file makes.
class SceneDocument {
public:
    // Throws LoadError ("file:line:column: ..." for syntax errors).
    // Placed templates are opened from `templates`; without a store a file
    // that places one is a load error.
    static std::shared_ptr<const SceneDocument> Parse(std::string_view text, std::string fileName,
                                                      AssetStore* templates = nullptr);
    static std::shared_ptr<const SceneDocument> Load(const std::filesystem::path& file,
                                                     AssetStore* templates = nullptr);

    const std::string& fileName() const { return mFileName; }
    size_t objectCount() const { return mObjects.size(); }
    size_t rootCount() const { return mRoots.size(); }

    // Makes the objects: roots go under `parent`, or into `scene` (the active
    // scene when null). Every root is returned held; the caller releases them
    // (SetHeld(false)) to run their creation and enable steps.
    std::vector<SceneObject*> Build(Engine& engine, Scene* scene = nullptr, Transform* parent = nullptr) const;

    struct FieldValue {
        const FieldInfo* field;
        const Json* value;
        int scope = 0;  // where the value's ids are looked up: the file, or a template instance
    };
    struct ComponentDesc {
        const TypeInfo* type;
        std::string id;
        int enabled = -1;  // -1: as the component is made
        std::vector<FieldValue> fields;
    };
    struct ObjectDesc {
        std::string name;
        std::string id;
        int parent = -1;
        bool active = true;
        int layer = 0;
        std::string tag = "NoTag";
        const TypeInfo* transformType = nullptr;  // null: a plain Transform
        std::vector<FieldValue> transformFields;
        std::vector<ComponentDesc> components;
    };
    const std::vector<ObjectDesc>& objects() const { return mObjects; }
    // The names from the root to an object ("Canvas/Menu/Start"), for
    // messages (a long name is cut): made when asked, so that no object
    // holds a text as long as its depth.
    std::string PathOf(int object) const;

    // Objects nest at most this deep, counting the trees of placed templates
    // (a file's own JSON nesting limit allows about 127 levels); a deeper
    // tree is refused before anything walks it.
    static constexpr int kMaxTreeDepth = 256;

    // A plain listing of the objects in hierarchy order, with their components
    // and field values; a value that names an id is shown as the path of what
    // it leads to. Tests compare documents by it.
    std::string Describe() const;

private:
    // What an id names: an object, one of its components, or a template
    // instance (whose ids are looked up in its own scope).
    struct Slot {
        int object;         // the object, or an instance's first root
        int component = -1;  // -1: the object itself
        int scope = -1;      // >= 0: an instance
        bool oneTree = true;  // an instance of a one-tree template stands for its root
    };
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // The ids of the file itself (scope 0) or of one template instance.
    struct Scope {
        int outer = -1;        // the scope the instance was placed in
        std::string tmpl;      // the template the ids come from
        std::unordered_map<std::string, Slot, IdHash, std::equal_to<>> ids;
    };
    bool Find(int scope, std::string_view path, Slot& out) const;
    // For messages: which templates a scope's values are written in
    // ("template 'A': template 'B': "), made when asked.
    std::string NoteOf(int scope) const;
    std::string mFileName;
    std::shared_ptr<const Json> mJson;
    std::vector<std::shared_ptr<const Json>> mPlaced;  // the texts of placed templates, which values point into
    std::vector<ObjectDesc> mObjects;  // parents before children
    std::vector<int> mRoots;
    std::vector<Scope> mScopes;
    friend class DocumentBuilder;
    friend class DocumentParser;
    friend class Template;
};

// A template asset ("StatusMessage", "MessageBox", button templates, the
// experience scaffold) in assets/templates/NAME.json. Files place it with
// {"template": NAME}; Duplicate copies a template of one tree.
class Template {
public:
    const std::string& name() const { return mName; }
    // The template's objects with the templates it places opened (done on
    // first use, when every template it names can be looked up); throws
    // LoadError for an unknown template or a cycle.
    // The templates it places come from `templates`, else from the store that
    // loaded this one.
    const SceneDocument& document(AssetStore* templates = nullptr) const;

    // The asset loader; throws LoadError for a bad file. The file's own objects
    // are checked at once, the templates it places when it is first used.
    static std::shared_ptr<Template> LoadFile(AssetStore& store, const std::filesystem::path& file,
                                              const std::string& name);
    // A template from text (tests, built-ins).
    static std::shared_ptr<Template> FromText(std::string_view text, std::string name);

    Template(std::string name, std::string fileName, std::shared_ptr<const Json> json);

private:
    std::string mName;
    std::string mFileName;
    std::shared_ptr<const Json> mJson;
    AssetStore* mStore = nullptr;  // the store that loaded it, which holds it
    mutable std::shared_ptr<const SceneDocument> mDocument;
    friend class DocumentParser;
};

}  // namespace zelto
