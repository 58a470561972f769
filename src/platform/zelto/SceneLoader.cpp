#include "zelto/SceneLoader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "zelto/Engine.h"
#include "zelto/SceneObject.h"
#include "zelto/AssetStore.h"
#include "zelto/Transform.h"

namespace zelto {

// The built-in transform values; types derived from Transform (RectTransform)
// share them through Base<Transform>().
ZELTO_COMPONENT(Transform, "Transform") {
    t.Field("position", &Transform::localPosition);
    t.Field("rotation", &Transform::localRotation);
    t.Field("scale", &Transform::localScale);
}

ZELTO_ASSET_LOADER(Template, "templates", ".json", Template::LoadFile);

namespace {

[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& what) {
    throw LoadError(file + ": " + (path.empty() ? std::string() : path + ": ") + what);
}

// "file:line:column: syntax error: ..." from the byte offset of a parse error.
std::string SyntaxMessage(const std::string& file, std::string_view text, const Json::parse_error& e) {
    size_t byte = std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    std::string what = e.what();
    // Keep the library's description, without its own prefix and position.
    if (auto p = what.find("column"); p != std::string::npos)
        if (auto q = what.find(": ", p); q != std::string::npos) what = what.substr(q + 2);
    if (auto p = what.find("] "); p != std::string::npos && what.rfind("[json", 0) == 0) what = what.substr(p + 2);
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": syntax error: " + what;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------

std::shared_ptr<const SceneDocument> SceneDocument::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(file.string() + ": cannot read the file");
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), file.string());
}

std::shared_ptr<const SceneDocument> SceneDocument::Parse(std::string_view text, std::string fileName) {
    auto doc = std::make_shared<SceneDocument>();
    doc->mFileName = std::move(fileName);
    const std::string& file = doc->mFileName;
    try {
        doc->mJson = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw LoadError(SyntaxMessage(file, text, e));
    }
    const Json& top = doc->mJson;
    if (!top.is_object()) Fail(file, "", "expected an object with \"objects\", got " + JsonKindName(top));
    for (auto it = top.begin(); it != top.end(); ++it)
        if (it.key() != "objects" && it.key() != "comment")
            Fail(file, "", "unknown key '" + it.key() + "' at the top (objects, comment)");
    if (!top.contains("objects") || !top["objects"].is_array()) Fail(file, "", "\"objects\" must be an array");
    for (const Json& o : top["objects"]) doc->ParseObject(o, -1, "");

    std::sort(doc->mIds.begin(), doc->mIds.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < doc->mIds.size(); ++i)
        if (doc->mIds[i].first == doc->mIds[i - 1].first) {
            const Slot s = doc->mIds[i].second;
            Fail(file, doc->mObjects[s.object].path, "id '" + doc->mIds[i].first + "' is used twice");
        }
    return doc;
}

void SceneDocument::ParseObject(const Json& json, int parent, const std::string& parentPath) {
    const std::string& file = mFileName;
    const std::string where = parentPath.empty() ? "objects" : parentPath;
    if (!json.is_object()) Fail(file, where, "an object must be a JSON object, got " + JsonKindName(json));

    ObjectDesc desc;
    desc.parent = parent;
    desc.name = "SceneObject";
    if (auto it = json.find("name"); it != json.end()) {
        if (!it->is_string()) Fail(file, where, "\"name\" must be a string, got " + JsonKindName(*it));
        desc.name = it->get<std::string>();
    }
    desc.path = parentPath.empty() ? desc.name : parentPath + "/" + desc.name;
    const std::string& path = desc.path;
    const int index = static_cast<int>(mObjects.size());

    const Json* components = nullptr;
    const Json* children = nullptr;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = *it;
        if (k == "name" || k == "comment") continue;
        if (k == "id") {
            if (!v.is_string() || v.get<std::string>().empty()) Fail(file, path, "\"id\" must be a non-empty string");
            desc.id = v.get<std::string>();
        } else if (k == "active") {
            if (!v.is_boolean()) Fail(file, path, "\"active\" must be true or false, got " + JsonKindName(v));
            desc.active = v.get<bool>();
        } else if (k == "layer") {
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 31)
                Fail(file, path, "\"layer\" must be an integer 0 to 31, got " + v.dump());
            desc.layer = v.get<int>();
        } else if (k == "tag") {
            if (!v.is_string()) Fail(file, path, "\"tag\" must be a string");
            desc.tag = v.get<std::string>();
        } else if (k == "transform") {
            if (!v.is_object()) Fail(file, path, "\"transform\" must be an object, got " + JsonKindName(v));
            const TypeInfo* transform = TypeRegistry::Instance().Find(typeid(Transform));
            if (auto t = v.find("type"); t != v.end()) {
                if (!t->is_string()) Fail(file, path, "transform \"type\" must be a type name");
                const TypeInfo* info = TypeRegistry::Instance().Find(t->get<std::string>());
                if (!info || !info->isComponent)
                    Fail(file, path, "transform: unknown component type '" + t->get<std::string>() + "'");
                if (!info->isTransform)
                    Fail(file, path, "transform: '" + info->name + "' does not derive from Transform");
                if (info->type != typeid(Transform)) desc.transformType = info;
                transform = info;
            }
            // The built-in values go first, so that a derived type's own fields
            // (anchors and sizes of a RectTransform) are applied over them.
            const TypeInfo* plain = TypeRegistry::Instance().Find(typeid(Transform));
            std::vector<FieldValue> own;
            for (auto f = v.begin(); f != v.end(); ++f) {
                if (f.key() == "type") continue;
                if (const FieldInfo* builtIn = plain->FindField(f.key())) {
                    desc.transformFields.push_back({builtIn, &*f});
                    continue;
                }
                const FieldInfo* field = transform->FindField(f.key());
                if (!field) Fail(file, path, transform->name + "." + f.key() + ": unknown field");
                own.push_back({field, &*f});
            }
            desc.transformFields.insert(desc.transformFields.end(), own.begin(), own.end());
        } else if (k == "components") {
            if (!v.is_array()) Fail(file, path, "\"components\" must be an array");
            components = &v;
        } else if (k == "children") {
            if (!v.is_array()) Fail(file, path, "\"children\" must be an array");
            children = &v;
        } else {
            Fail(file, path,
                 "unknown key '" + k + "' (name, id, active, layer, tag, transform, components, children)");
        }
    }

    if (components) {
        for (size_t i = 0; i < components->size(); ++i) {
            const Json& c = (*components)[i];
            const std::string at = "component " + std::to_string(i);
            if (!c.is_object()) Fail(file, path, at + ": must be an object");
            auto t = c.find("type");
            if (t == c.end() || !t->is_string()) Fail(file, path, at + ": needs a \"type\" name");
            const std::string typeName = t->get<std::string>();
            const TypeInfo* info = TypeRegistry::Instance().Find(typeName);
            if (!info || !info->isComponent) Fail(file, path, at + ": unknown component type '" + typeName + "'");
            if (info->isTransform)
                Fail(file, path, typeName + ": a transform type goes in the object's \"transform\"");
            if (!info->create) Fail(file, path, typeName + ": the type cannot be made (it is abstract)");
            ComponentDesc comp;
            comp.type = info;
            for (auto it = c.begin(); it != c.end(); ++it) {
                const std::string& k = it.key();
                if (k == "type" || k == "comment") continue;
                if (k == "id") {
                    if (!it->is_string() || it->get<std::string>().empty())
                        Fail(file, path, typeName + ": \"id\" must be a non-empty string");
                    comp.id = it->get<std::string>();
                } else if (k == "enabled") {
                    if (!it->is_boolean()) Fail(file, path, typeName + ": \"enabled\" must be true or false");
                    comp.enabled = it->get<bool>() ? 1 : 0;
                } else if (k == "fields") {
                    if (!it->is_object()) Fail(file, path, typeName + ": \"fields\" must be an object");
                    for (auto f = it->begin(); f != it->end(); ++f) {
                        const FieldInfo* field = info->FindField(f.key());
                        if (!field) Fail(file, path, typeName + "." + f.key() + ": unknown field");
                        comp.fields.push_back({field, &*f});
                    }
                } else {
                    Fail(file, path, typeName + ": unknown key '" + k + "' (type, id, enabled, fields)");
                }
            }
            if (!comp.id.empty())
                mIds.push_back({comp.id, Slot{index, static_cast<int>(desc.components.size())}});
            desc.components.push_back(std::move(comp));
        }
    }
    if (!desc.id.empty()) mIds.push_back({desc.id, Slot{index, -1}});
    if (parent < 0) mRoots.push_back(index);
    mObjects.push_back(std::move(desc));
    if (children)
        for (const Json& child : *children) ParseObject(child, index, mObjects[index].path);
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

class DocumentBuilder : public LoadContext {
public:
    explicit DocumentBuilder(const SceneDocument& doc) : mDoc(doc) {}

    Object* Resolve(const std::string& id) override {
        auto& ids = mDoc.mIds;
        auto it = std::lower_bound(ids.begin(), ids.end(), id, [](auto& a, const std::string& b) { return a.first < b; });
        if (it == ids.end() || it->first != id) return nullptr;
        const SceneDocument::Slot s = it->second;
        if (s.component < 0) return objects[s.object];
        return components[s.object][s.component];
    }

    std::shared_ptr<void> LoadAsset(std::type_index kind, const std::string& name) override {
        auto asset = AssetStore::Instance().Load(kind, name);
        if (!asset && !AssetStore::Instance().lastError().empty())
            throw LoadError("asset '" + name + "' failed to load: " + AssetStore::Instance().lastError());
        return asset;
    }

    std::vector<SceneObject*> Build(Engine& engine, Scene* scene, Transform* outerParent) {
        const auto& descs = mDoc.mObjects;
        objects.assign(descs.size(), nullptr);
        components.assign(descs.size(), {});
        std::vector<SceneObject*> roots;
        roots.reserve(mDoc.mRoots.size());
        try {
            for (size_t i = 0; i < descs.size(); ++i) {
                const SceneDocument::ObjectDesc& d = descs[i];
                std::unique_ptr<Transform> transform;
                if (d.transformType) {
                    std::unique_ptr<Component> made = d.transformType->create();
                    transform.reset(dynamic_cast<Transform*>(made.get()));
                    if (transform) made.release();
                }
                Transform* parent = d.parent >= 0 ? &objects[d.parent]->transform() : outerParent;
                SceneObject* go = engine.CreateSceneObject(d.name, parent, std::move(transform), scene);
                if (d.parent < 0) {
                    go->SetHeld(true);  // no step runs until the caller releases it
                    roots.push_back(go);
                }
                objects[i] = go;
                go->SetActive(d.active);
                go->layer = d.layer;
                go->tag = d.tag;
                auto& comps = components[i];
                comps.reserve(d.components.size());
                for (const SceneDocument::ComponentDesc& c : d.components) {
                    Component* made = TypeRegistry::Attach(*go, *c.type);
                    if (c.enabled >= 0) {
                        auto* behaviour = dynamic_cast<SwitchableComponent*>(made);
                        if (!behaviour) Fail(mDoc.mFileName, d.path, c.type->name + ": has no enabled flag");
                        behaviour->SetEnabled(c.enabled == 1);
                    }
                    comps.push_back(made);
                }
            }
            // Fields last, so that references reach every object of the file.
            for (size_t i = 0; i < descs.size(); ++i) {
                const SceneDocument::ObjectDesc& d = descs[i];
                Transform* t = &objects[i]->transform();
                const std::string& typeName = d.transformType ? d.transformType->name : std::string("Transform");
                for (const auto& f : d.transformFields) Read(f, dynamic_cast<void*>(t), d.path, typeName);
                for (size_t c = 0; c < d.components.size(); ++c)
                    for (const auto& f : d.components[c].fields)
                        Read(f, dynamic_cast<void*>(components[i][c]), d.path, d.components[c].type->name);
            }
        } catch (...) {
            for (SceneObject* root : roots) engine.DestroyNow(root);
            throw;
        }
        return roots;
    }

    std::vector<SceneObject*> objects;
    std::vector<std::vector<Component*>> components;

private:
    void Read(const SceneDocument::FieldValue& f, void* target, const std::string& path, const std::string& type) {
        try {
            ReadField(*f.field, target, *f.value, *this);
        } catch (const LoadError& e) {
            Fail(mDoc.mFileName, path, type + "." + f.field->name + ": " + e.what());
        } catch (const std::exception& e) {
            Fail(mDoc.mFileName, path, type + "." + f.field->name + ": " + e.what());
        }
    }
    const SceneDocument& mDoc;
};

std::vector<SceneObject*> SceneDocument::Build(Engine& engine, Scene* scene, Transform* parent) const {
    DocumentBuilder builder(*this);
    return builder.Build(engine, scene, parent);
}

// ---------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------

std::shared_ptr<Template> Template::LoadFile(const std::filesystem::path& file, const std::string& name) {
    auto doc = SceneDocument::Load(file);
    if (doc->rootCount() != 1)
        throw LoadError(file.string() + ": a template holds one object tree, found " +
                        std::to_string(doc->rootCount()) + " roots");
    return std::make_shared<Template>(name, std::move(doc));
}

std::shared_ptr<Template> Template::FromText(std::string_view text, std::string name) {
    auto doc = SceneDocument::Parse(text, name);
    if (doc->rootCount() != 1)
        throw LoadError(name + ": a template holds one object tree, found " + std::to_string(doc->rootCount()) +
                        " roots");
    return std::make_shared<Template>(std::move(name), std::move(doc));
}

}  // namespace zelto
