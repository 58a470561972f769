/*
 * Turns the JSON of a scene or template into live objects in two stages. DocumentParser flattens
 * the entries, with placed templates read in where they stand, into a list of descriptions and
 * checks their keys and types; DocumentBuilder then makes the objects and components and sets
 * their fields once all exist. Ids live in scopes, one for the file and one for each opened
 * instance, and a value keeps the scope it was written in, so that its ids resolve there. Values
 * point into the parsed JSON, so a document has to hold the JSON of its file and of the templates
 * it placed.
 */
#include "zelto/SceneLoader.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include "zelto/DataFile.h"
#include "zelto/Engine.h"
#include "zelto/JsonReader.h"
#include "zelto/SceneObject.h"
#include "zelto/AssetStore.h"
#include "zelto/Transform.h"

namespace zelto {

// The built-in transform values; types derived from Transform (RectTransform)
// share them through Base<Transform>().
ZELTO_COMPONENT(Transform, "Transform") {
    // The keys of the file are the plain names, but the values go to the local members.
    t.Field("position", &Transform::localPosition);
    t.Field("rotation", &Transform::localRotation);
    t.Field("scale", &Transform::localScale);
}

ZELTO_ASSET_LOADER(Template, "templates", ".json", Template::LoadFile);

namespace {

// A text of the file in a message: quoted, and cut when long.
std::string Quote(std::string_view text) { return "'" + JsonReader::Excerpt(text, 60) + "'"; }

// Another reader's message inside ours: a long one (which may quote a long
// name) keeps its start and its end, where the reason is.
std::string Shortened(const std::string& message) {
    constexpr size_t kPart = 150;
    // Up to 303 bytes are kept whole, as cutting so short a message would gain next to nothing.
    if (message.size() <= 2 * kPart + 3) return message;
    // For a message of 400 bytes the tail starts at byte 250. The loop then moves it past UTF-8
    // continuation bytes (10xxxxxx), so that the tail does not begin in the middle of a character.
    size_t tail = message.size() - kPart;
    while (tail < message.size() && (static_cast<unsigned char>(message[tail]) & 0xC0u) == 0x80u) ++tail;
    return JsonReader::Excerpt(message, kPart) + message.substr(tail);
}

// Builds "file: path: what" and leaves the path out when it is empty, as for errors at the top of
// a file. It never returns, so the checks that call it need no else branch.
[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& what) {
    throw LoadError(file + ": " + (path.empty() ? std::string() : path + ": ") + what);
}


}  // namespace

// ---------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------

// Reads a file's object entries into a document. With `open` false only the
// file's own objects are checked (a template file when it is loaded: the
// templates it places may not be loadable yet); an instance then stands as one
// object. With `open` true every placed template is read into the document,
// inside an id scope of its own.
class DocumentParser {
public:
    using ObjectDesc = SceneDocument::ObjectDesc;
    using ComponentDesc = SceneDocument::ComponentDesc;
    using FieldValue = SceneDocument::FieldValue;
    using Slot = SceneDocument::Slot;

    // The store may be null when `open` is false, since no template is looked up then. With `open`
    // true a null store is accepted too, until the first template instance is met. `chain` holds
    // the names of the templates already being opened, which is how a cycle is noticed.
    DocumentParser(SceneDocument& doc, bool open, std::vector<std::string> chain, AssetStore* store)
        : mDoc(doc), mOpen(open), mChain(std::move(chain)), mStore(store) {}

    void ParseFile(const Json& top) {
        const std::string& file = mDoc.mFileName;
        if (!top.is_object()) zelto::Fail(file, "", "expected an object with \"objects\", got " + JsonKindName(top));
        for (auto it = top.begin(); it != top.end(); ++it)
            if (it.key() != "objects" && it.key() != "comment")
                zelto::Fail(file, "", "unknown key " + Quote(it.key()) + " at the top (objects, comment)");
        if (!top.contains("objects") || !top["objects"].is_array())
            zelto::Fail(file, "", "\"objects\" must be an array");
        // Scope 0 is the file itself. It must exist before the first entry is read, because AddId
        // writes into it.
        mDoc.mScopes.push_back({});
        for (const Json& o : top["objects"]) ParseEntry(o, -1, 0);
    }

private:
    // Where a message points: an object's path, made only when a message is.
    using Where = std::function<std::string()>;

    // Puts the templates that lead to `scope` in front of the message, so an error inside a placed
    // template reads like "room.json: Room/Door: template 'Door': ...".
    [[noreturn]] void Fail(int scope, const std::string& path, const std::string& what) const {
        zelto::Fail(mDoc.mFileName, path, mDoc.NoteOf(scope) + what);
    }
    // The path of an object that is not in the document yet, so that PathOf cannot be asked for
    // it.
    std::string PathUnder(int parent, const std::string& name) const {
        return (parent < 0 ? std::string() : mDoc.PathOf(parent) + "/") + JsonReader::Excerpt(name, 60);
    }

    // An object or a template instance; returns the roots it made.
    std::vector<int> ParseEntry(const Json& json, int parent, int scope) {
        if (!json.is_object())
            Fail(scope, parent < 0 ? "objects" : mDoc.PathOf(parent),
                 "an object must be a JSON object, got " + JsonKindName(json));
        // The presence of the key alone decides, whatever its value; ParseInstance then checks
        // that it is a usable name.
        if (json.contains("template")) return ParseInstance(json, parent, scope);
        return {ParseObject(json, parent, scope, "")};
    }

    // An object; with `entryOfInstance` the entry of a template instance
    // that stands as one object (the template is not opened), whose
    // "template" and "overrides" are checked by the caller.
    int ParseObject(const Json& json, int parent, int scope, const std::string& defaultName,
                    bool entryOfInstance = false) {
        // An object is added before its children are read, so a parent always has a lower index
        // than its children. DocumentBuilder::Build relies on this when it makes the objects in
        // index order.
        const int index = static_cast<int>(mDoc.mObjects.size());
        {
            ObjectDesc desc;
            desc.parent = parent;
            desc.name = defaultName.empty() ? "SceneObject" : defaultName;
            if (auto it = json.find("name"); it != json.end()) {
                if (!it->is_string())
                    Fail(scope, PathUnder(parent, desc.name), "\"name\" must be a string, got " + JsonKindName(*it));
                desc.name = it->get<std::string>();
            }
            // A root has depth 1. The roots of a placed template get the parent of the instance,
            // so their depth goes on from there: placed under an object of depth 5 they have depth
            // 6.
            const int depth = parent < 0 ? 1 : mDepth[parent] + 1;
            if (depth > SceneDocument::kMaxTreeDepth)
                Fail(scope, PathUnder(parent, desc.name),
                     "objects nest more than " + std::to_string(SceneDocument::kMaxTreeDepth) +
                         " deep (counting the trees of placed templates)");
            mDoc.mObjects.push_back(std::move(desc));
            // Kept in step with mObjects, one depth for each object, since children look theirs up
            // by the parent's index.
            mDepth.push_back(depth);
        }
        const auto path = [&] { return mDoc.PathOf(index); };
        // Only noted in the loop and read after it, so the object's own keys are complete before
        // its components and descendants are added, whatever the order of the keys in the file.
        const Json* components = nullptr;
        const Json* children = nullptr;
        for (auto it = json.begin(); it != json.end(); ++it) {
            const std::string& k = it.key();
            // ObjectKey applies a key it knows and returns true, so this line also does the work
            // for active, layer, tag and transform. The name was read above, since messages need
            // it early.
            if (k == "name" || k == "comment" || ObjectKey(k, *it, index, scope, false)) continue;
            if (entryOfInstance && (k == "template" || k == "overrides")) continue;
            if (k == "id") {
                mDoc.mObjects[index].id = IdOf(*it, scope, path, "\"id\"");
                AddId(scope, mDoc.mObjects[index].id, Slot{index});
            } else if (k == "components") {
                if (!it->is_array()) Fail(scope, path(), "\"components\" must be an array");
                components = &*it;
            } else if (k == "children") {
                if (!it->is_array()) Fail(scope, path(), "\"children\" must be an array");
                children = &*it;
            } else {
                Fail(scope, path(),
                     "unknown key " + Quote(k) + " (name, id, active, layer, tag, transform, components, children, template)");
            }
        }
        if (components) ParseComponents(*components, index, scope);
        if (parent < 0) mDoc.mRoots.push_back(index);
        if (children)
            for (const Json& child : *children) ParseEntry(child, index, scope);
        return index;
    }

    // The keys an object and an override share; false for any other key.
    bool ObjectKey(const std::string& k, const Json& v, int index, int scope, bool over) {
        ObjectDesc& desc = mDoc.mObjects[index];
        const auto path = [&] { return mDoc.PathOf(index); };
        // Only an override or the entry of an opened instance changes the name here; ParseObject
        // has dealt with the name of a plain object before it calls this.
        if (k == "name" && over) {
            if (!v.is_string()) Fail(scope, path(), "\"name\" must be a string, got " + JsonKindName(v));
            desc.name = v.get<std::string>();
        } else if (k == "active") {
            if (!v.is_boolean()) Fail(scope, path(), "\"active\" must be true or false, got " + JsonKindName(v));
            desc.active = v.get<bool>();
        } else if (k == "layer") {
            int layer = 0;
            // An empty text means success. Fail does not return, so the layer is stored only after
            // the value was accepted.
            if (const std::string error = ReadInt(v, layer, 0, 31); !error.empty())
                Fail(scope, path(), "\"layer\": " + error);
            desc.layer = layer;
        } else if (k == "tag") {
            if (!v.is_string()) Fail(scope, path(), "\"tag\" must be a string");
            desc.tag = v.get<std::string>();
        } else if (k == "transform") {
            ParseTransform(v, index, scope, over);
        } else {
            return false;
        }
        return true;
    }

    void ParseTransform(const Json& v, int index, int scope, bool over) {
        ObjectDesc& desc = mDoc.mObjects[index];
        const auto path = [&] { return mDoc.PathOf(index); };
        if (!v.is_object()) Fail(scope, path(), "\"transform\" must be an object, got " + JsonKindName(v));
        const TypeInfo* plain = TypeRegistry::Instance().Find(typeid(Transform));
        // A null transformType stands for the plain Transform. For an override the type was
        // settled when the object was read, and it is the one the new values are checked against.
        const TypeInfo* transform = desc.transformType ? desc.transformType : plain;
        // The type is looked up before any other key, so the fields after it are found in the
        // right type even when "type" is not the first key.
        if (auto t = v.find("type"); t != v.end()) {
            if (!t->is_string()) Fail(scope, path(), "transform \"type\" must be a type name");
            const TypeInfo* info = TypeRegistry::Instance().Find(t->get<std::string>());
            if (!info || !info->isComponent)
                Fail(scope, path(), "transform: unknown component type " + Quote(t->get<std::string>()));
            if (!info->isTransform)
                Fail(scope, path(), "transform: '" + info->name + "' does not derive from Transform");
            // An override may repeat the type but not change it: values already stored for the
            // object may belong to fields that another type lacks.
            if (over && info != transform)
                Fail(scope, path(), "transform: the object's transform is a " + transform->name + ", not a " + info->name);
            if (info != plain) desc.transformType = info;
            transform = info;
        }
        for (auto f = v.begin(); f != v.end(); ++f) {
            if (f.key() == "type") continue;
            // Transform is asked first, so a built-in value has the same FieldInfo whatever the
            // object's transform type is. SetField compares these pointers to replace a value and
            // to rank it.
            const FieldInfo* field = plain->FindField(f.key());
            if (!field) field = transform->FindField(f.key());
            if (!field) Fail(scope, path(), transform->name + "." + JsonReader::Excerpt(f.key(), 60) + ": unknown field");
            SetField(desc.transformFields, {field, &*f, scope}, plain);
        }
    }

    // Adds or replaces a value, in the order a file gives: by name, and the
    // built-in transform values before a derived type's own (so that a
    // RectTransform's anchors and sizes are applied over them).
    static void SetField(std::vector<FieldValue>& fields, FieldValue value, const TypeInfo* builtIns = nullptr) {
        // A field is held once. A later value replaces the earlier one together with its scope, so
        // an override wins and the ids in it are looked up where the override was written.
        for (FieldValue& f : fields)
            if (f.field == value.field) {
                f = value;
                return;
            }
        // Built-in fields rank as false and a type's own as true, and false sorts first; names
        // decide within each group. With "rotation", "position" and a type's own "anchor" the
        // order is position, rotation, anchor. Without `builtIns` the name alone decides.
        auto rank = [&](const FieldValue& f) {
            const bool own = builtIns && builtIns->FindField(f.field->name) != f.field;
            return std::pair<bool, const std::string&>(own, f.field->name);
        };
        auto at = std::upper_bound(fields.begin(), fields.end(), value,
                                   [&](const FieldValue& a, const FieldValue& b) { return rank(a) < rank(b); });
        fields.insert(at, value);
    }

    // Serves both a component's own entry and an override. As values are stored field by field, an
    // override changes the fields it names and leaves the others as the template set them.
    void ParseFields(const Json& v, ComponentDesc& comp, int scope, const Where& path) {
        const std::string& typeName = comp.type->name;
        if (!v.is_object()) Fail(scope, path(), typeName + ": \"fields\" must be an object");
        for (auto f = v.begin(); f != v.end(); ++f) {
            const FieldInfo* field = comp.type->FindField(f.key());
            if (!field) Fail(scope, path(), typeName + "." + JsonReader::Excerpt(f.key(), 60) + ": unknown field");
            SetField(comp.fields, {field, &*f, scope});
        }
    }

    void ParseEnabled(const Json& v, ComponentDesc& comp, int scope, const Where& path) {
        if (!v.is_boolean()) Fail(scope, path(), comp.type->name + ": \"enabled\" must be true or false");
        // Stored as a number because there are three states: Build and Describe take a negative
        // value as not stated, in which case the component keeps the flag it was made with.
        comp.enabled = v.get<bool>() ? 1 : 0;
    }

    // Appends to what the object already has, so it also serves the components an instance adds to
    // its root. The number in a message is the position in this list, not in the object.
    void ParseComponents(const Json& list, int index, int scope) {
        const Where path = [&] { return mDoc.PathOf(index); };
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            const std::string at = "component " + std::to_string(i);
            if (!c.is_object()) Fail(scope, path(), at + ": must be an object");
            auto t = c.find("type");
            if (t == c.end() || !t->is_string()) Fail(scope, path(), at + ": needs a \"type\" name");
            const std::string typeName = t->get<std::string>();
            const TypeInfo* info = TypeRegistry::Instance().Find(typeName);
            if (!info || !info->isComponent) Fail(scope, path(), at + ": unknown component type " + Quote(typeName));
            if (info->isTransform)
                Fail(scope, path(), typeName + ": a transform type goes in the object's \"transform\"");
            // Refused while parsing, so that Build is not left with a type it has no way to make.
            if (!info->create) Fail(scope, path(), typeName + ": the type cannot be made (it is abstract)");
            ComponentDesc comp;
            comp.type = info;
            for (auto it = c.begin(); it != c.end(); ++it) {
                const std::string& k = it.key();
                if (k == "type" || k == "comment") continue;
                if (k == "id") {
                    comp.id = IdOf(*it, scope, path, typeName + ": \"id\"");
                } else if (k == "enabled") {
                    ParseEnabled(*it, comp, scope, path);
                } else if (k == "fields") {
                    ParseFields(*it, comp, scope, path);
                } else {
                    Fail(scope, path(), typeName + ": unknown key " + Quote(k) + " (type, id, enabled, fields)");
                }
            }
            auto& comps = mDoc.mObjects[index].components;
            // The id is added before the component, as the current size is the index the component
            // is about to get: with two components present the new one becomes number 2.
            if (!comp.id.empty()) AddId(scope, comp.id, Slot{index, static_cast<int>(comps.size())});
            comps.push_back(std::move(comp));
        }
    }

    // {"template": NAME, "id", overrides of the root, "components" and
    // "children" added to it, "overrides" of objects inside}.
    std::vector<int> ParseInstance(const Json& json, int parent, int scope) {
        const Json& nameJson = json["template"];
        if (!nameJson.is_string() || nameJson.get<std::string>().empty())
            Fail(scope, PathUnder(parent, "objects"), "\"template\" must be a template name");
        const std::string name = nameJson.get<std::string>();
        std::string entryName = name;
        if (auto it = json.find("name"); it != json.end() && it->is_string()) entryName = it->get<std::string>();
        // While no object of the instance exists, messages use the entry's name under its parent.
        // The lambda reads `root` by reference, so once it is set below the same lambda gives the
        // real path of the object.
        int root = -1;
        const Where path = [&] { return root < 0 ? PathUnder(parent, entryName) : mDoc.PathOf(root); };
        // Used twice: as the keys an instance may have besides its own, and as those refused when
        // the template holds several trees, where it would be unclear which root they mean.
        static const char* const kRootKeys[] = {"name", "active", "layer", "tag", "transform", "components", "children"};
        for (auto it = json.begin(); it != json.end(); ++it) {
            const std::string& k = it.key();
            if (k == "template" || k == "id" || k == "overrides" || k == "comment") continue;
            if (std::find(std::begin(kRootKeys), std::end(kRootKeys), k) == std::end(kRootKeys))
                Fail(scope, path(),
                     "unknown key " + Quote(k) +
                         " of a template instance (template, id, name, active, layer, tag, transform, components, "
                         "children, overrides)");
        }
        const Json* overrides = nullptr;
        if (auto it = json.find("overrides"); it != json.end()) {
            if (!it->is_array()) Fail(scope, path(), "\"overrides\" must be an array");
            overrides = &*it;
        }
        std::string id;
        if (auto it = json.find("id"); it != json.end()) id = IdOf(*it, scope, path, "\"id\"");

        if (!mOpen) {
            // The template is not opened: its entry stands as one object, so
            // that the entry's own parts are checked now.
            const int index = ParseObject(json, parent, scope, name, true);
            // Only the form of the overrides can be checked here. Their targets are ids inside the
            // template, which is not read in this mode.
            if (overrides)
                for (size_t i = 0; i < overrides->size(); ++i) CheckOverride((*overrides)[i], i, scope, path);
            return {index};
        }

        // Without this check the parser would open the same templates without end. If A places B
        // and B places A, opening A starts with the chain [A], adds B and stops at the second A
        // with "A > B > A".
        if (std::find(mChain.begin(), mChain.end(), name) != mChain.end()) {
            std::string cycle;
            for (const std::string& t : mChain) cycle += JsonReader::Excerpt(t, 60) + " > ";
            Fail(scope, path(),
                 "template " + Quote(name) + " places itself (a template cycle: " + cycle + JsonReader::Excerpt(name, 60) + ")");
        }
        if (!mStore) Fail(scope, path(), "template " + Quote(name) + " cannot be opened: no asset store to look it up in");
        AssetStore& store = *mStore;
        auto tmpl = store.Load<Template>(name);
        if (!tmpl) {
            // A failed load with no error text is taken as a name the store does not know;
            // otherwise the store's own reason is passed on.
            if (store.lastError().empty()) Fail(scope, path(), "unknown template " + Quote(name));
            Fail(scope, path(), "template " + Quote(name) + " failed to load: " + Shortened(store.lastError()));
        }
        // The Template constructor has already checked that "objects" is an array and that there
        // is at least one tree, so the lookup succeeds and `roots` below is not empty.
        const Json& objects = (*tmpl->mJson)["objects"];
        const bool oneTree = objects.size() == 1;
        if (!oneTree)
            for (const char* k : kRootKeys)
                if (json.contains(k))
                    Fail(scope, path(),
                         "\"" + std::string(k) + "\": template " + Quote(name) + " holds " +
                             std::to_string(objects.size()) + " trees; only an instance of one tree takes it");
        // The values read below point into this template's JSON, so the document shares its
        // ownership and the pointers hold even if the store lets the template go. A template
        // placed many times is listed once.
        if (std::find(mDoc.mPlaced.begin(), mDoc.mPlaced.end(), tmpl->mJson) == mDoc.mPlaced.end())
            mDoc.mPlaced.push_back(tmpl->mJson);

        // The scope is kept as an index because opening nested templates adds more scopes to the
        // list.
        const int inner = static_cast<int>(mDoc.mScopes.size());
        mDoc.mScopes.push_back({scope, name, {}});
        mChain.push_back(name);
        std::vector<int> roots;
        for (const Json& o : objects) {
            // The template's objects hang directly under the parent of the instance, with no
            // object in between, but their ids go into the inner scope. Two instances of one
            // template therefore do not clash.
            std::vector<int> made = ParseEntry(o, parent, inner);
            roots.insert(roots.end(), made.begin(), made.end());
        }
        // Removed once the template is read, so the next sibling may place the same template
        // again; only nesting counts as a cycle.
        mChain.pop_back();

        // The instance's id belongs to the scope around it, and its slot names the inner scope.
        // That is the link by which a path such as "door/handle" gets from one scope to the next.
        if (!id.empty()) AddId(scope, id, Slot{roots.front(), -1, inner, oneTree});
        root = roots.front();
        const Json* components = nullptr;
        const Json* children = nullptr;
        for (auto it = json.begin(); it != json.end(); ++it) {
            const std::string& k = it.key();
            if (k == "components") {
                if (!it->is_array()) Fail(scope, path(), "\"components\" must be an array");
                components = &*it;
            } else if (k == "children") {
                if (!it->is_array()) Fail(scope, path(), "\"children\" must be an array");
                children = &*it;
            } else if (k != "template" && k != "id" && k != "overrides" && k != "comment") {
                // Applied over what the template gave its root, but with the outer scope, because
                // these values are written in the placing file and their ids are meant there.
                ObjectKey(k, *it, root, scope, true);
            }
        }
        // Added components come before the overrides, so an override that picks a component by
        // type can also reach one that this instance has just added to the root.
        if (components) ParseComponents(*components, root, scope);
        if (overrides)
            for (size_t i = 0; i < overrides->size(); ++i) ApplyOverride((*overrides)[i], i, inner, scope, path);
        if (children)
            for (const Json& child : *children) ParseEntry(child, root, scope);
        return roots;
    }

    // An override: {"target": id path inside the instance, "component": type}
    // with object keys (name, active, layer, tag, transform, children) or
    // component keys (enabled, fields).
    struct OverrideShape {
        std::string target;
        const TypeInfo* component = nullptr;
    };
    // Checks the form alone and changes nothing in the document, so it works whether or not the
    // template was opened. It looks up the component type but not the target.
    OverrideShape CheckOverride(const Json& o, size_t i, int scope, const Where& path) {
        const std::string at = "override " + std::to_string(i) + ": ";
        if (!o.is_object()) Fail(scope, path(), at + "must be an object, got " + JsonKindName(o));
        OverrideShape shape;
        auto t = o.find("target");
        if (t == o.end() || !t->is_string() || t->get<std::string>().empty())
            Fail(scope, path(), at + "needs a \"target\": the id of an object or component inside the instance");
        shape.target = t->get<std::string>();
        if (auto c = o.find("component"); c != o.end()) {
            if (!c->is_string()) Fail(scope, path(), at + "\"component\" must be a type name");
            shape.component = TypeRegistry::Instance().Find(c->get<std::string>());
            if (!shape.component || !shape.component->isComponent)
                Fail(scope, path(), at + "unknown component type " + Quote(c->get<std::string>()));
        }
        static const char* const kKeys[] = {"target",    "component", "comment", "name",    "active",
                                            "layer",     "tag",       "transform", "children", "enabled", "fields"};
        for (auto it = o.begin(); it != o.end(); ++it)
            if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys))
                Fail(scope, path(),
                     at + "unknown key " + Quote(it.key()) +
                         " (target, component, name, active, layer, tag, transform, children, enabled, fields)");
        return shape;
    }

    void ApplyOverride(const Json& o, size_t i, int inner, int scope, const Where& path) {
        const OverrideShape shape = CheckOverride(o, i, scope, path);
        const std::string at = "override " + std::to_string(i) + ": ";
        Slot slot{};
        // The target is an id inside the instance and is looked up in the inner scope, while the
        // override's values below are read with the outer one, where they were written.
        if (!mDoc.Find(inner, shape.target, slot))
            Fail(scope, path(), at + "no id " + Quote(shape.target) + " inside the instance");
        if (slot.scope >= 0 && !slot.oneTree)
            Fail(scope, path(), at + Quote(shape.target) + " is an instance of several trees");
        // A target that is itself an instance of one tree stands for the root object of that tree,
        // not for a component.
        int component = slot.scope >= 0 ? -1 : slot.component;
        ObjectDesc& target = mDoc.mObjects[slot.object];
        if (shape.component) {
            if (component >= 0) Fail(scope, path(), at + Quote(shape.target) + " names a component already");
            // Takes the first component that is of the named type or derives from it, by walking
            // up the base types. With two matches the later one can be reached only through an id
            // of its own.
            for (size_t c = 0; c < target.components.size() && component < 0; ++c)
                for (const TypeInfo* t = target.components[c].type; t; t = t->base())
                    if (t == shape.component) {
                        component = static_cast<int>(c);
                        break;
                    }
            if (component < 0)
                Fail(scope, path(), at + "object '" + mDoc.PathOf(slot.object) + "' has no " + shape.component->name);
        }
        const Json* children = nullptr;
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string& k = it.key();
            if (k == "target" || k == "component" || k == "comment") continue;
            // A target is either a component or an object, and each accepts only its own keys.
            // Without "component", "enabled" on an object's id is an error, even if the object has
            // just one component.
            if (component >= 0) {
                ComponentDesc& comp = mDoc.mObjects[slot.object].components[component];
                if (k == "enabled") {
                    ParseEnabled(*it, comp, scope, path);
                } else if (k == "fields") {
                    ParseFields(*it, comp, scope, path);
                } else {
                    Fail(scope, path(), at + Quote(k) + " is a key of an object; the target is a " + comp.type->name);
                }
            } else if (k == "children") {
                if (!it->is_array()) Fail(scope, path(), at + "\"children\" must be an array");
                children = &*it;
            } else if (!ObjectKey(k, *it, slot.object, scope, true)) {
                Fail(scope, path(), at + Quote(k) + " is a key of a component; the target is an object");
            }
        }
        // Read last, once the target's own keys are applied. The new children go below the target
        // but belong to the outer scope, so the placing file can refer to their ids directly.
        if (children)
            for (const Json& child : *children) ParseEntry(child, slot.object, scope);
    }

    std::string IdOf(const Json& v, int scope, const Where& path, const std::string& what) {
        if (!v.is_string() || v.get<std::string>().empty())
            Fail(scope, path(), what + " must be a non-empty string, got " + ValueExcerpt(v));
        std::string id = v.get<std::string>();
        // Find splits a path at each '/', so an id that held one could never be found.
        if (id.find('/') != std::string::npos)
            Fail(scope, path(), what + " " + Quote(id) + " holds a '/', which joins the ids of a path");
        return id;
    }
    void AddId(int scope, const std::string& id, Slot slot) {
        // emplace leaves an existing entry alone and reports it. Objects, components and instances
        // share the ids of a scope, so a component cannot take the id of an object in the same
        // scope.
        if (!mDoc.mScopes[scope].ids.emplace(id, slot).second)
            Fail(scope, mDoc.PathOf(slot.object), "id " + Quote(id) + " is used twice");
    }

    SceneDocument& mDoc;
    const bool mOpen;
    std::vector<std::string> mChain;  // the templates being opened, outermost first
    AssetStore* mStore;
    std::vector<int> mDepth;  // of each object, 1 for a root
};

std::shared_ptr<const SceneDocument> SceneDocument::Load(const std::filesystem::path& file, AssetStore* templates) {
    return Parse(ReadDataFile(file, "the scene file"), file.string(), templates);
}

namespace {
// Shared and const, because documents keep pointers into the JSON, and that of a template is held
// by the template and by every document that places it.
std::shared_ptr<const Json> ParseJson(std::string_view text, const std::string& file) {
    return std::make_shared<const Json>(ParseJsonText(text, file));
}
}  // namespace

std::shared_ptr<const SceneDocument> SceneDocument::Parse(std::string_view text, std::string fileName,
                                                          AssetStore* templates) {
    auto doc = std::make_shared<SceneDocument>();
    doc->mFileName = std::move(fileName);
    // Stored in the document before parsing, since the descriptions point into this very value.
    doc->mJson = ParseJson(text, doc->mFileName);
    // The chain starts empty, as a scene is not a template and cannot be placed by one.
    DocumentParser(*doc, true, {}, templates).ParseFile(*doc->mJson);
    return doc;
}

// Follows a path of ids from scope to scope. For "door/handle" it finds "door" in the given scope,
// moves to that instance's inner scope and finds "handle" there. It returns false at the first id
// that is missing and leaves `out` untouched.
bool SceneDocument::Find(int scope, std::string_view path, Slot& out) const {
    for (;;) {
        const size_t slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        const auto& ids = mScopes[scope].ids;
        auto it = ids.find(head);
        if (it == ids.end()) return false;
        if (slash == std::string_view::npos) {
            out = it->second;
            return true;
        }
        // Only an instance has ids inside.
        if (it->second.scope < 0) return false;
        scope = it->second.scope;
        path = path.substr(slash + 1);
    }
}

// Collects the names from the object up to its root, then joins them from the end, which gives for
// example "Canvas/Menu/Start". The path is meant for messages: siblings may share a name, and long
// names are cut.
std::string SceneDocument::PathOf(int object) const {
    std::vector<const std::string*> names;
    for (int i = object; i >= 0; i = mObjects[i].parent) names.push_back(&mObjects[i].name);
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) out += '/';
        out += JsonReader::Excerpt(**it, 60);
    }
    return out;
}

// Walks outwards until scope 0, which is the file and adds nothing, and prints the outermost
// template first: "template 'Room': template 'Door': ".
std::string SceneDocument::NoteOf(int scope) const {
    std::vector<const std::string*> names;
    for (int s = scope; s > 0; s = mScopes[s].outer) names.push_back(&mScopes[s].tmpl);
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) out += "template " + Quote(**it) + ": ";
    return out;
}

// ---------------------------------------------------------------------------
// Describing
// ---------------------------------------------------------------------------

std::string SceneDocument::Describe() const {
    auto slotName = [&](const Slot& s) {
        std::string out = PathOf(s.object);
        if (s.scope >= 0 && !s.oneTree) return "instance of " + out + "...";
        // The number tells apart several components of one type on the same object.
        if (s.component >= 0)
            out += "#" + std::to_string(s.component) + " " + mObjects[s.object].components[s.component].type->name;
        return out;
    };
    // Every string that names an id, where the value is read, stands for what it leads to.
    std::function<Json(const Json&, int)> show = [&](const Json& v, int scope) -> Json {
        if (v.is_string()) {
            Slot slot{};
            if (Find(scope, v.get<std::string>(), slot)) return "<" + slotName(slot) + ">";
            return v;
        }
        // Arrays and objects are rebuilt element by element, so ids nested at any depth inside a
        // value are shown as well.
        if (v.is_array()) {
            Json out = Json::array();
            for (const Json& e : v) out.push_back(show(e, scope));
            return out;
        }
        if (v.is_object()) {
            Json out = Json::object();
            for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = show(*it, scope);
            return out;
        }
        return v;
    };
    auto value = [&](const FieldValue& f) { return "." + f.field->name + " = " + show(*f.value, f.scope).dump() + "\n"; };
    // The document holds only parent links, so the child lists are made here. They follow the
    // index order, which is also the order in which Build creates the objects.
    std::vector<std::vector<int>> children(mObjects.size());
    for (size_t i = 0; i < mObjects.size(); ++i)
        if (mObjects[i].parent >= 0) children[mObjects[i].parent].push_back(static_cast<int>(i));
    std::string out;
    std::function<void(int)> describe = [&](int i) {
        const ObjectDesc& d = mObjects[i];
        out += PathOf(i) + " | active " + (d.active ? "yes" : "no") + ", layer " + std::to_string(d.layer) + ", tag " +
               d.tag + ", " + (d.transformType ? d.transformType->name : std::string("Transform")) + "\n";
        for (const FieldValue& f : d.transformFields) out += "  " + value(f);
        for (const ComponentDesc& c : d.components) {
            out += "  " + c.type->name + (c.enabled < 0 ? "" : c.enabled ? " (enabled)" : " (disabled)") + "\n";
            for (const FieldValue& f : c.fields) out += "    " + value(f);
        }
        for (int child : children[i]) describe(child);
    };
    for (int root : mRoots) describe(root);
    return out;
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

class DocumentBuilder : public LoadContext {
public:
    DocumentBuilder(const SceneDocument& doc, AssetStore& store) : mDoc(doc), mStore(store) {}

    // An id, or a path of ids into template instances, where the value being read was written.
    Object* Resolve(const std::string& id) override {
        // mScope is the scope of the value Read is working on, so the same id can lead to
        // different objects in different instances. An instance of one tree resolves to its root;
        // one of several trees gives null, as no single object stands for it.
        SceneDocument::Slot s{};
        if (!mDoc.Find(mScope, id, s)) return nullptr;
        if (s.scope >= 0 && !s.oneTree) return nullptr;
        if (s.scope >= 0 || s.component < 0) return objects[s.object];
        return components[s.object][s.component];
    }

    std::shared_ptr<void> LoadAsset(std::type_index kind, const std::string& name) override {
        // A null asset with no error text is passed on as null, so the code that reads the field
        // decides what a missing asset means.
        auto asset = mStore.Load(kind, name);
        if (!asset && !mStore.lastError().empty())
            throw LoadError("asset " + Quote(name) + " failed to load: " + Shortened(mStore.lastError()));
        // A template's own placed templates are opened now, so that a bad one fails this load.
        if (asset && kind == typeid(Template)) static_cast<const Template*>(asset.get())->document(&mStore);
        return asset;
    }

    std::vector<SceneObject*> Build(Engine& engine, Scene* scene, Transform* outerParent) {
        const auto& descs = mDoc.mObjects;
        // Both lists run parallel to the descriptions, so the object and component indices in a
        // Slot can be used on them directly.
        objects.assign(descs.size(), nullptr);
        components.assign(descs.size(), {});
        std::vector<SceneObject*> roots;
        // One place for each description without a parent, so the push_back below need not
        // allocate. Each new root is thus recorded for the cleanup without a chance to fail in
        // between.
        roots.reserve(mDoc.mRoots.size());
        try {
            for (size_t i = 0; i < descs.size(); ++i) {
                const SceneDocument::ObjectDesc& d = descs[i];
                std::unique_ptr<Transform> transform;
                if (d.transformType) {
                    std::unique_ptr<Component> made = d.transformType->create();
                    // Ownership moves over in two steps: `made` gives the object up only if the
                    // cast succeeded. If it failed, `made` still deletes the object and
                    // `transform` stays null.
                    transform.reset(dynamic_cast<Transform*>(made.get()));
                    if (transform) made.release();
                }
                // The parent has a lower index, so it has been made by now. Roots go under
                // `outerParent`, which may be null.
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
                        // Known only now, because parsing accepts "enabled" for every component
                        // type.
                        if (!behaviour)
                            Fail(mDoc.mFileName, mDoc.PathOf(int(i)), c.type->name + ": has no enabled flag");
                        behaviour->SetEnabled(c.enabled == 1);
                    }
                    // Kept in the order of the descriptions, as Resolve and the field pass below
                    // find a component by its position.
                    comps.push_back(made);
                }
            }
            // Fields last, so that references reach every object of the file.
            for (size_t i = 0; i < descs.size(); ++i) {
                const SceneDocument::ObjectDesc& d = descs[i];
                Transform* t = &objects[i]->transform();
                const std::string& typeName = d.transformType ? d.transformType->name : std::string("Transform");
                // A cast to void* gives the start of the complete object, whatever base class the
                // pointer had.
                for (const auto& f : d.transformFields) Read(f, dynamic_cast<void*>(t), int(i), typeName);
                for (size_t c = 0; c < d.components.size(); ++c)
                    for (const auto& f : d.components[c].fields)
                        Read(f, dynamic_cast<void*>(components[i][c]), int(i), d.components[c].type->name);
            }
        } catch (...) {
            // Last first: each leaves the end of its scene's list of roots.
            for (auto it = roots.rbegin(); it != roots.rend(); ++it) engine.DestroyNow(*it);
            // The error goes on to the caller after the cleanup, so a caller gets either all the
            // roots or an exception and no half-built trees.
            throw;
        }
        return roots;
    }

    std::vector<SceneObject*> objects;
    std::vector<std::vector<Component*>> components;

private:
    void Read(const SceneDocument::FieldValue& f, void* target, int object, const std::string& type) {
        // Set before ReadField runs, because reading the value may call back into Resolve, which
        // looks ids up in this scope.
        mScope = f.scope;
        try {
            ReadField(*f.field, target, *f.value, *this);
        } catch (const std::exception& e) {
            // The reader knows only the value, so its message is wrapped with the file, the
            // object's path, the templates around the value and the name of the field.
            Fail(mDoc.mFileName, mDoc.PathOf(object), mDoc.NoteOf(f.scope) + type + "." + f.field->name + ": " + e.what());
        }
    }
    const SceneDocument& mDoc;
    AssetStore& mStore;
    int mScope = 0;
};

std::vector<SceneObject*> SceneDocument::Build(Engine& engine, Scene* scene, Transform* parent) const {
    DocumentBuilder builder(*this, AssetStore::Of(engine));
    return builder.Build(engine, scene, parent);
}

// ---------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------

Template::Template(std::string name, std::string fileName, std::shared_ptr<const Json> json)
    : mName(std::move(name)), mFileName(std::move(fileName)), mJson(std::move(json)) {
    auto checked = std::make_shared<SceneDocument>();
    checked->mFileName = mFileName;
    // The result is thrown away; the parse is run for its errors, so a malformed template fails
    // when it is loaded. Placed templates stay closed, which means that a cycle shows up only in
    // document().
    DocumentParser(*checked, false, {}, nullptr).ParseFile(*mJson);
    if (checked->rootCount() == 0) throw LoadError(mFileName + ": a template holds at least one object tree");
}

// Opens the template on first use and keeps the result. The document is stored only after parsing
// succeeded, so a failed attempt throws and the next call tries again. Once it is stored, the
// `templates` argument no longer has an effect.
const SceneDocument& Template::document(AssetStore* templates) const {
    if (!mDocument) {
        auto doc = std::make_shared<SceneDocument>();
        doc->mFileName = mFileName;
        doc->mJson = mJson;
        // The chain starts with this template's own name, so one that places itself, directly or
        // through others, is refused.
        DocumentParser(*doc, true, {mName}, templates ? templates : mStore).ParseFile(*mJson);
        mDocument = std::move(doc);
    }
    return *mDocument;
}

std::shared_ptr<Template> Template::LoadFile(AssetStore& store, const std::filesystem::path& file,
                                             const std::string& name) {
    auto tmpl = std::make_shared<Template>(name, file.string(),
                                           ParseJson(ReadDataFile(file, "the template"), file.string()));
    // Set after construction, which is early enough because the constructor opens no placed
    // templates. The pointer does not own the store, so the store must outlive the calls to
    // document() that depend on it.
    tmpl->mStore = &store;
    return tmpl;
}

std::shared_ptr<Template> Template::FromText(std::string_view text, std::string name) {
    // The name also serves as the file name in messages. No store is set here, so the one for
    // placed templates has to come with the call to document().
    auto json = ParseJson(text, name);
    return std::make_shared<Template>(name, name, std::move(json));
}

}  // namespace zelto
