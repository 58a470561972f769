/*
 * Reads an animator graph from JSON and checks it as a whole, so that playing it needs no further
 * checks of names or indices. FromJson works in the order parameters, states, transitions, because
 * each step looks up names from the ones before it and stores them as indices. The first error
 * throws a LoadError that says where it is, and no partial graph is returned. CreateStateBehaviour
 * serves both the check made here and Animator::Bind, which creates the objects that really run.
 */
#include "zelto/anim/AnimatorGraph.h"

#include "zelto/AssetStore.h"
#include "zelto/anim/Animator.h"
#include "zelto/anim/StateBehaviour.h"
#include "zelto/render/AssetJson.h"

namespace zelto {

// The index returned is also the position of the value in the animator's mParams, so the order of
// parameters must not change once an animator is bound.
int AnimatorGraph::FindParameter(int nameHash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
    return -1;
}

// Takes "Run" as well as "Base Layer.Run". Returns -1 for a layer out of range, which
// Animator::Play relies on before it indexes its layers.
int AnimatorGraph::FindState(int layer, std::string_view stateName) const {
    if (layer < 0 || layer >= int(layers.size())) return -1;
    int h = Animator::HashName(stateName);
    const auto& states = layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == h || states[i].pathHash == h) return static_cast<int>(i);
    return -1;
}

namespace {

using assetjson::CheckKeys;
using assetjson::Read;

// Names must match exactly, including case; anything else is an error, not a default.
GraphParameterType ParseParamType(const std::string& s, const std::string& where) {
    if (s == "Bool") return GraphParameterType::Bool;
    if (s == "Trigger") return GraphParameterType::Trigger;
    if (s == "Float") return GraphParameterType::Float;
    if (s == "Int") return GraphParameterType::Int;
    throw LoadError(where + ": type: unknown parameter type " + assetjson::Quote(s));
}

// If and Unless test the bool slot of a parameter, so they suit Bool and Trigger; the other four
// compare a number with the threshold.
GraphCondition::Mode ParseMode(const std::string& s, const std::string& where) {
    using M = GraphCondition::Mode;
    if (s == "If") return M::If;
    if (s == "Unless") return M::Unless;
    if (s == "Greater") return M::Greater;
    if (s == "Less") return M::Less;
    if (s == "Equals") return M::Equals;
    if (s == "NotEqual") return M::NotEqual;
    throw LoadError(where + ": mode: unknown condition mode " + assetjson::Quote(s));
}

// SwitchableComponent fields read through the resource store (assets by name; no object references).
class BehaviourContext : public LoadContext {
public:
    explicit BehaviourContext(AssetStore& store) : mStore(store) {}
    // A graph is shared between animators and belongs to no scene, so an object reference in a
    // behaviour's fields reads as null.
    Object* Resolve(const std::string&) override { return nullptr; }
    std::shared_ptr<void> LoadAsset(std::type_index kind, const std::string& name) override {
        return mStore.Load(kind, name);
    }

private:
    // Held by reference: the context must not outlive the store, and lives only for one ReadRecord
    // call.
    AssetStore& mStore;
};

std::shared_ptr<AnimatorGraph> LoadControllerFile(AssetStore& store, const std::filesystem::path& file,
                                                  const std::string& name) {
    return AnimatorGraph::FromJson(assetjson::ReadFile(file), name, store);
}

}  // namespace

// Returns a new object on each call, so no two animators share a behaviour's data. Throws
// LoadError for an unknown type.
std::unique_ptr<StateBehaviour> CreateStateBehaviour(const StateBehaviourDesc& desc, AssetStore& store) {
    const StateBehaviour::Kind* kind = StateBehaviour::FindKind(desc.type);
    if (!kind) throw LoadError("unknown state behaviour type " + assetjson::Quote(desc.type));
    auto b = kind->create();
    // Without fields, or for a kind that has no field description, the object stays as create()
    // made it.
    if (kind->info && !desc.fields.is_null()) {
        BehaviourContext ctx(store);
        ReadRecord(*kind->info, b.get(), desc.fields, ctx);
    }
    return b;
}

std::shared_ptr<AnimatorGraph> AnimatorGraph::FromJson(const Json& j, const std::string& name, AssetStore& store) {
    CheckKeys(j, {"parameters", "layers"}, "controller");
    auto c = std::make_shared<AnimatorGraph>();
    c->name = name;
    if (j.contains("parameters")) {
        if (!j["parameters"].is_array()) throw LoadError("parameters: expected an array");
        for (const Json& p : j["parameters"]) {
            CheckKeys(p, {"name", "type", "default"}, "parameter");
            GraphParameter param;
            param.name = Read<std::string>(p.value("name", Json()), "parameter name");
            std::string where = "parameter " + assetjson::Quote(param.name);
            param.nameHash = Animator::HashName(param.name);
            // The comparison is by hash, so two different names with the same hash are refused
            // too: the animator could not tell them apart by id.
            if (c->FindParameter(param.nameHash) >= 0) throw LoadError(where + ": defined twice");
            // The type has to be known before the default is read, as it decides which of the
            // three default fields is filled. A parameter without a type is a Bool.
            param.type = ParseParamType(assetjson::TextOr(p, "type", "Bool", where), where);
            if (p.contains("default")) {
                switch (param.type) {
                    case GraphParameterType::Bool:
                    case GraphParameterType::Trigger:
                        param.defaultBool = Read<bool>(p["default"], where.c_str());
                        break;
                    case GraphParameterType::Float:
                        param.defaultFloat = Read<float>(p["default"], where.c_str());
                        break;
                    case GraphParameterType::Int:
                        param.defaultInt = Read<int>(p["default"], where.c_str());
                        break;
                }
            }
            c->parameters.push_back(std::move(param));
        }
    }
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
        throw LoadError("layers: at least one layer is needed");
    for (const Json& lj : j["layers"]) {
        CheckKeys(lj, {"name", "defaultState", "states", "transitions"}, "layer");
        GraphLayer layer;
        layer.name = lj.contains("name") ? Read<std::string>(lj["name"], "layer name") : "Base Layer";
        std::string lwhere = "layer " + assetjson::Quote(layer.name);
        if (!lj.contains("states") || !lj["states"].is_array() || lj["states"].empty())
            throw LoadError(lwhere + ": at least one state is needed");
        for (const Json& sj : lj["states"]) {
            CheckKeys(sj, {"name", "length", "speed", "loop", "behaviours"}, lwhere + " state");
            GraphState st;
            st.name = Read<std::string>(sj.value("name", Json()), "state name");
            std::string swhere = lwhere + " state " + assetjson::Quote(st.name);
            st.nameHash = Animator::HashName(st.name);
            // The layer's name is part of the path, so it must be read before its states: "Run" in
            // an unnamed layer becomes "Base Layer.Run".
            st.pathHash = Animator::HashName(layer.name + "." + st.name);
            // Names need to be unique only within their layer; another layer may use the same one.
            for (const auto& other : layer.states)
                if (other.nameHash == st.nameHash) throw LoadError(swhere + ": defined twice");
            if (sj.contains("length")) st.length = Read<float>(sj["length"], (swhere + " length").c_str());
            // The animator divides by the length to get the played fraction, so 0 must not get
            // through.
            if (st.length <= 0) throw LoadError(swhere + ": length must be above 0");
            if (sj.contains("speed")) st.speed = Read<float>(sj["speed"], (swhere + " speed").c_str());
            if (sj.contains("loop")) st.loop = Read<bool>(sj["loop"], (swhere + " loop").c_str());
            if (sj.contains("behaviours")) {
                if (!sj["behaviours"].is_array()) throw LoadError(swhere + ": behaviours must be an array");
                for (const Json& bj : sj["behaviours"]) {
                    CheckKeys(bj, {"type", "fields"}, swhere + " behaviour");
                    StateBehaviourDesc d{Read<std::string>(bj.value("type", Json()), "behaviour type"),
                                         bj.value("fields", Json())};
                    try {
                        // The object is thrown away at once; only the description is kept, and
                        // each animator creates its own from it.
                        CreateStateBehaviour(d, store);  // checks the type and its fields now, not at play time
                    } catch (const LoadError& e) {
                        // The inner message knows only the type or field, so the layer and state
                        // are put in front.
                        throw LoadError(swhere + ": " + e.what());
                    }
                    st.behaviours.push_back(std::move(d));
                }
            }
            layer.states.push_back(std::move(st));
        }
        // Finds a state by its exact short name, not by its path, and throws if there is none. It
        // looks at the current layer only, so a transition cannot lead into another layer, and it
        // may run only after all states of the layer are read.
        auto stateIndex = [&](const std::string& n, const std::string& where) {
            for (size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == n) return static_cast<int>(i);
            throw LoadError(where + ": unknown state " + assetjson::Quote(n));
        };
        // Without defaultState the layer starts in the first state listed.
        layer.defaultState =
            lj.contains("defaultState") ? stateIndex(Read<std::string>(lj["defaultState"], "defaultState"), lwhere + ": defaultState") : 0;
        if (lj.contains("transitions")) {
            if (!lj["transitions"].is_array()) throw LoadError(lwhere + ": transitions must be an array");
            // Transitions have no names, so errors give their position in the file, counted from
            // 0.
            int n = 0;
            for (const Json& tj : lj["transitions"]) {
                std::string twhere = lwhere + " transition " + std::to_string(n++);
                CheckKeys(tj, {"from", "to", "duration", "timeGated", "gateTime", "conditions"}, twhere);
                GraphTransition tr;
                std::string from = Read<std::string>(tj.value("from", Json()), (twhere + " from").c_str());
                tr.destination = stateIndex(Read<std::string>(tj.value("to", Json()), (twhere + " to").c_str()), twhere + ": to");
                if (tj.contains("duration")) tr.duration = Read<float>(tj["duration"], (twhere + " duration").c_str());
                if (tj.contains("timeGated")) tr.timeGated = Read<bool>(tj["timeGated"], (twhere + " timeGated").c_str());
                if (tj.contains("gateTime")) tr.gateTime = Read<float>(tj["gateTime"], (twhere + " gateTime").c_str());
                if (tj.contains("conditions")) {
                    if (!tj["conditions"].is_array()) throw LoadError(twhere + ": conditions must be an array");
                    for (const Json& cj : tj["conditions"]) {
                        CheckKeys(cj, {"parameter", "mode", "threshold"}, twhere + " condition");
                        GraphCondition cond;
                        std::string pn = Read<std::string>(cj.value("parameter", Json()), (twhere + " parameter").c_str());
                        // Stored as an index, so ConditionsHold reads the value directly each
                        // frame. This is why a parameter has to be declared in the graph even if
                        // only a condition uses it.
                        cond.parameter = c->FindParameter(Animator::HashName(pn));
                        if (cond.parameter < 0) throw LoadError(twhere + ": parameter: unknown parameter " + assetjson::Quote(pn));
                        // A condition without a mode means If, so a trigger needs nothing but its
                        // parameter name.
                        cond.mode = ParseMode(assetjson::TextOr(cj, "mode", "If", twhere + " condition"), twhere + " condition");
                        if (cj.contains("threshold")) cond.threshold = Read<float>(cj["threshold"], (twhere + " threshold").c_str());
                        tr.conditions.push_back(cond);
                    }
                }
                // An empty condition list counts as fulfilled, so without a time gate such a
                // transition would fire as soon as its state is checked.
                if (tr.conditions.empty() && !tr.timeGated)
                    throw LoadError(twhere + ": needs a condition or an exit time");
                // "Any" is reserved as a source: a state with that name can be a destination, but
                // its own transitions would land in the list for any state. Both lists keep the
                // file's order, which decides between transitions that are possible in the same
                // frame.
                if (from == "Any") layer.fromAnyState.push_back(std::move(tr));
                else layer.states[stateIndex(from, twhere + ": from")].transitions.push_back(std::move(tr));
            }
        }
        // The layer is moved away here, so everything that refers to its states, stateIndex
        // included, must be done by now.
        c->layers.push_back(std::move(layer));
    }
    return c;
}

// Makes graphs loadable by name through the asset store, with LoadControllerFile passing the
// parsed file on to FromJson.
ZELTO_ASSET_LOADER(AnimatorGraph, "animators", ".json", LoadControllerFile);

}  // namespace zelto
