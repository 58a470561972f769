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
// The transform: "position", "rotation" (Euler degrees, or a quaternion
// x, y, z, w) and "scale" are the built-in Transform values. With "type" the
// object's transform is of that registered component type, which must derive
// from Transform (RectTransform for UI objects); its other keys are fields of
// that type.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Engine.h"
#include "zelto/FieldReader.h"

namespace zelto {

// A parsed and checked scene or template file.
class SceneDocument {
public:
    // Throws LoadError ("file:line:column: ..." for syntax errors).
    static std::shared_ptr<const SceneDocument> Parse(std::string_view text, std::string fileName);
    static std::shared_ptr<const SceneDocument> Load(const std::filesystem::path& file);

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
    };
    struct ComponentDesc {
        const TypeInfo* type;
        std::string id;
        int enabled = -1;  // -1: as the component is made
        std::vector<FieldValue> fields;
    };
    struct ObjectDesc {
        std::string name;
        std::string path;  // names from the root, for messages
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

private:
    struct Slot {
        int object;
        int component;  // -1: the game object itself
    };
    void ParseObject(const Json& json, int parent, const std::string& parentPath);
    std::string mFileName;
    Json mJson;
    std::vector<ObjectDesc> mObjects;  // depth first, parents before children
    std::vector<int> mRoots;
    std::vector<std::pair<std::string, Slot>> mIds;  // sorted by id
    friend class DocumentBuilder;
};

// A template asset ("StatusMessage", "MessageBox", button templates): one
// object tree in assets/templates/NAME.json, cloned by Duplicate.
class Template {
public:
    Template(std::string name, std::shared_ptr<const SceneDocument> document)
        : mName(std::move(name)), mDocument(std::move(document)) {}
    const std::string& name() const { return mName; }
    const SceneDocument& document() const { return *mDocument; }

    // The asset loader; throws LoadError for a bad file or one that is not a single tree.
    static std::shared_ptr<Template> LoadFile(const std::filesystem::path& file, const std::string& name);
    // A template from text (tests, built-ins).
    static std::shared_ptr<Template> FromText(std::string_view text, std::string name);

private:
    std::string mName;
    std::shared_ptr<const SceneDocument> mDocument;
};

}  // namespace zelto
