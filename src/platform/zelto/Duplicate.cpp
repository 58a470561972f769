/*
 * Copies object trees and builds templates as new objects in an engine. An object tree is copied
 * in passes: first the objects, then their components, then the registered fields, with a map from
 * original to copied handles that redirects references inside the tree. The new root is held while
 * this goes on, which makes the engine treat the tree as inactive, and the public functions
 * release it once name, fields and place are set. That order lets creation and enable steps see a
 * finished copy. Templates take the same last steps, but their objects come from the template's
 * document.
 */
#include "zelto/Duplicate.h"

#include <typeinfo>
#include <unordered_map>

#include "zelto/AssetStore.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

namespace {

// Packs both parts of the handle into one number, index above and generation below: index 2,
// generation 3 gives 0x0000000200000003.
uint64_t Key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }

class CloneMap : public CloneContext {
public:
    // A handle that isn't in the map belongs to something outside the copied tree, so it comes
    // back unchanged.
    Handle Remap(Handle original) const override {
        auto it = map.find(Key(original));
        return it == map.end() ? original : it->second;
    }
    void Add(const Object& from, const Object& to) { map.emplace(Key(from.handle()), to.handle()); }
    std::unordered_map<uint64_t, Handle> map;
};

void CopyFields(const TypeInfo& info, const Component& from, Component& to, const CloneContext& ctx) {
    // A dynamic_cast to void* gives the address of the whole object, whatever base the reference
    // names. The field copiers get untyped pointers, so both objects must be of the type that info
    // describes.
    const void* src = dynamic_cast<const void*>(&from);
    void* dst = dynamic_cast<void*>(&to);
    info.ForEachField([&](const FieldInfo& f) { f.copy(src, dst, ctx); });
}

// Returns the root still held; the caller has to release it, or the copy stays inactive.
SceneObject* CloneTree(SceneObject& original, Transform* parent) {
    Engine& engine = original.engine();
    TypeRegistry& registry = TypeRegistry::Instance();

    struct Pair {
        const SceneObject* from;
        SceneObject* to;
    };
    std::vector<Pair> pairs;
    CloneMap map;

    // Objects, depth first, parents before children.
    struct Item {
        const SceneObject* from;
        Transform* parent;
    };
    std::vector<Item> stack{{&original, parent}};
    SceneObject* root = nullptr;
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        const SceneObject& from = *item.from;
        const Transform& ft = from.transform();
        std::unique_ptr<Transform> transform;
        const TypeInfo* tinfo = registry.Find(typeid(ft));
        if (typeid(ft) != typeid(Transform)) {
            if (tinfo && tinfo->create) {
                std::unique_ptr<Component> made = tinfo->create();
                transform.reset(dynamic_cast<Transform*>(made.get()));
                // Ownership moves over only if the cast worked. Otherwise made frees the object,
                // and the null transform makes the engine create a plain one.
                if (transform) made.release();
            } else {
                Log::Warning("Duplicate: the transform of '" + from.name() +
                             "' is of an unregistered type; the copy has a plain Transform.");
            }
        }
        SceneObject* to = engine.CreateSceneObject(from.name(), item.parent, std::move(transform));
        if (!root) {
            root = to;
            // From here on the engine counts the root, and so what is added below it, as inactive.
            // Components attached later wait for their creation step until the hold is released.
            to->SetHeld(true);
        }
        to->SetActive(from.selfActive());
        to->layer = from.layer;
        to->tag = from.tag;
        map.Add(from, *to);
        map.Add(ft, to->transform());
        pairs.push_back({&from, to});
        // Pushed last to first, so the stack gives them back first to last. Children A, B are
        // pushed as B, A and created as A, B, which keeps the sibling order.
        for (int i = ft.childCount() - 1; i >= 0; --i)
            stack.push_back({&ft.GetChild(i)->sceneObject(), &to->transform()});
    }

    // Components, then their fields once every clone exists.
    struct CompPair {
        const TypeInfo* info;
        const Component* from;
        Component* to;
    };
    std::vector<CompPair> comps;
    for (const Pair& p : pairs) {
        const Transform& ft = p.from->transform();
        Transform& tt = p.to->transform();
        // Copied by hand because a transform of an unregistered type has no field list to copy
        // from.
        tt.localPosition = ft.localPosition;
        tt.localRotation = ft.localRotation;
        tt.localScale = ft.localScale;
        // The types must match exactly: when the copy fell back to a plain Transform, the
        // original's field list would write outside it.
        if (const TypeInfo* tinfo = registry.Find(typeid(ft)); tinfo && typeid(tt) == typeid(ft))
            comps.push_back({tinfo, &ft, &tt});
        const auto& list = p.from->components();
        // Starts at 1 because the transform, at entry 0, was dealt with above.
        for (size_t i = 1; i < list.size(); ++i) {
            const Component* c = list[i].get();
            const TypeInfo* info = registry.Find(typeid(*c));
            if (!info || !info->create) {
                Log::Warning(std::string("Duplicate: '") + p.from->name() + "' has a component of unregistered type " +
                             typeid(*c).name() + "; the copy lacks it.");
                continue;
            }
            Component* made = TypeRegistry::Attach(*p.to, *info);
            // Set while the root is held, so a component that is off in the original never gets an
            // enable step in the copy.
            if (auto* b = dynamic_cast<SwitchableComponent*>(made)) b->SetEnabled(c->enabled());
            map.Add(*c, *made);
            comps.push_back({info, c, made});
        }
    }
    // Waits until the map is complete. A field on the first object may refer to a component on the
    // last, and copying it earlier would leave it pointing at the original.
    for (const CompPair& c : comps) CopyFields(*c.info, *c.from, *c.to, map);

    if (!parent) {
        // A root copy stands where the original stands in the world.
        const Transform& ft = original.transform();
        Transform& tt = root->transform();
        // Done after the field copy, which could overwrite these values. If the original sits at
        // local x 5 under an unturned, unscaled parent at x 10, the copy gets x 15.
        tt.localPosition = ft.position();
        tt.localRotation = ft.rotation();
        tt.localScale = ft.approxScale();
    }
    root->SetName(original.name() + "(Clone)");
    return root;
}

}  // namespace

namespace detail {
Component* CounterpartIn(SceneObject& copy, const Component& original) {
    // The n-th component of the original's type on its object maps to the n-th on the copy.
    const auto& from = original.sceneObject().components();
    // n counts the components of the same type before the original. For the second of its type n
    // is 1: the first match in the copy lowers it to 0, the next one is returned. Other types are
    // skipped before n is touched.
    int n = 0;
    for (auto& c : from) {
        if (c.get() == &original) break;
        if (typeid(*c) == typeid(original)) ++n;
    }
    for (auto& c : copy.components())
        if (typeid(*c) == typeid(original) && n-- == 0) return c.get();
    return nullptr;
}
}  // namespace detail

SceneObject* Duplicate(SceneObject& original, Transform* parent) {
    SceneObject* root = CloneTree(original, parent);
    root->SetHeld(false);
    return root;
}

SceneObject* Duplicate(SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    SceneObject* root = CloneTree(original, parent);
    // Placed before the hold ends, so creation and enable steps already find the copy at its final
    // pose.
    root->transform().SetPose(position, rotation);
    root->SetHeld(false);
    return root;
}

namespace {
SceneObject* BuildTemplate(Engine& engine, const Template& original, Transform* parent) {
    try {
        const SceneDocument& document = original.document(&AssetStore::Of(engine));
        // A copy is one object; a template of several trees is only placed by files.
        if (document.rootCount() != 1) {
            Log::Error("Duplicate: template '" + original.name() + "' holds " + std::to_string(document.rootCount()) +
                       " object trees; only a template of one tree can be copied.");
            return nullptr;
        }
        // The count was checked above, so there is one root to take. The callers release its hold,
        // as they do for a copied tree.
        std::vector<SceneObject*> roots = document.Build(engine, nullptr, parent);
        SceneObject* root = roots.front();
        root->SetName(root->name() + "(Clone)");
        return root;
    } catch (const LoadError& e) {
        // A load failure ends here as a log line and a null result; other exceptions pass through
        // to the caller.
        Log::Error("Duplicate: template '" + original.name() + "' failed: " + e.what());
        return nullptr;
    }
}
}  // namespace

SceneObject* Duplicate(Engine& engine, const Template& original, Transform* parent) {
    SceneObject* root = BuildTemplate(engine, original, parent);
    if (root) root->SetHeld(false);
    return root;
}

SceneObject* Duplicate(Engine& engine, const Template& original, Vector3 position, Quaternion rotation,
                       Transform* parent) {
    SceneObject* root = BuildTemplate(engine, original, parent);
    if (!root) return nullptr;
    root->transform().SetPose(position, rotation);
    root->SetHeld(false);
    return root;
}

SceneObject* Duplicate(Engine& engine, const std::shared_ptr<Template>& original, Transform* parent) {
    if (!original) {
        Log::Error("Duplicate: the template is none.");
        return nullptr;
    }
    return Duplicate(engine, *original, parent);
}

}  // namespace zelto
