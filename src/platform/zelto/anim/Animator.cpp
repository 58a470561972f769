/*
 * Steps a layered state machine whose description is shared and whose running values belong to
 * each Animator. Bind copies the parameter defaults out of the graph, puts each layer in its
 * default state and creates this animator's own behaviours. Each late step then runs Update, which
 * moves every layer through StepLayer; that picks transitions with ConditionsHold and reports
 * entering, updating and leaving through Call. mParams, mLayers and mBehaviourRanges are indexed
 * by positions in the graph, so they are only meaningful while mBound equals mGraph.
 */
#include "zelto/anim/Animator.h"

#include <array>

#include "zelto/AssetStore.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/anim/StateBehaviour.h"

namespace zelto {

// Defined beside the graph loader, which calls it too, to check each behaviour while the graph is
// read.
std::unique_ptr<StateBehaviour> CreateStateBehaviour(const StateBehaviourDesc& desc, AssetStore& store);

namespace {
// Builds the CRC-32 table at compile time, each entry being the effect of shifting one byte out
// bit by bit. Entry 128 shifts down to 1 in seven rounds, and the eighth turns it into 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kCrc = MakeCrcTable();

enum Which { ENTER, UPDATE, EXIT };
}  // namespace

// The result is a signed int, so a valid id may well be negative: "123456789" gives 0xCBF43926,
// which is -873187034. Do not test an id against zero to see whether it was found.
int Animator::HashName(std::string_view name) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : name) c = kCrc[(c ^ ch) & 0xFF] ^ (c >> 8);
    return static_cast<int>(c ^ 0xFFFFFFFFu);
}

// Accepts the short state name as well as the path "Layer.State".
bool StateInfo::Matches(std::string_view name) const {
    int h = Animator::HashName(name);
    return h == nameHash || h == pathHash;
}

Animator::~Animator() = default;

void Animator::SetGraph(std::shared_ptr<AnimatorGraph> controller) {
    mGraph = std::move(controller);
    Bind();
}

void Animator::OnCreate() { Bind(); }

// Rebuilds everything that depends on the graph, dropping the old behaviours and their data.
// Without a graph all lists stay empty, so layerCount() is 0 and the layer queries return their
// defaults.
void Animator::Bind() {
    mBound = mGraph.get();
    mParams.clear();
    mLayers.clear();
    mBehaviours.clear();
    mBehaviourRanges.clear();
    if (!mGraph) return;
    for (const auto& p : mGraph->parameters) mParams.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    mLayers.resize(mGraph->layers.size());
    for (size_t l = 0; l < mGraph->layers.size(); ++l) {
        const auto& layer = mGraph->layers[l];
        mLayers[l].current = layer.defaultState;
        std::vector<std::pair<int, int>> ranges;
        for (const auto& st : layer.states) {
            int begin = static_cast<int>(mBehaviours.size());
            for (const auto& d : st.behaviours) {
                try {
                    mBehaviours.push_back(CreateStateBehaviour(d, AssetStore::Of(engine())));
                } catch (const std::exception& e) {
                    // A behaviour that cannot be created is logged and left out. The range is
                    // taken from the real size of mBehaviours, so it stays right: with begin 4 and
                    // one failure among three, it is [4, 6).
                    Log::Error("Animator on '" + sceneObject().name() + "': " + e.what());
                }
            }
            ranges.emplace_back(begin, static_cast<int>(mBehaviours.size()));
        }
        mBehaviourRanges.push_back(std::move(ranges));
    }
}

// Resets values but keeps the behaviour objects, and so whatever they have stored, unless the
// graph itself has changed. No StateExited is sent; as entered is false again, the next step sends
// StateEntered for the default state.
void Animator::Rebind() {
    if (mBound != mGraph.get()) Bind();
    if (!mGraph) return;
    for (size_t i = 0; i < mParams.size(); ++i) {
        const auto& p = mGraph->parameters[i];
        mParams[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    for (size_t l = 0; l < mLayers.size(); ++l) mLayers[l] = LayerState{false, mGraph->layers[l].defaultState};
}

void Animator::OnDisable() {
    if (!keepStateWhenDisabled) Rebind();
}

const std::vector<GraphParameter>& Animator::parameters() const {
    static const std::vector<GraphParameter> none;
    return mGraph ? mGraph->parameters : none;
}

double Animator::ParameterValue(size_t index) const {
    if (!mGraph || mBound != mGraph.get() || index >= mParams.size() || index >= mGraph->parameters.size())
        return 0;
    const Param& p = mParams[index];
    switch (mGraph->parameters[index].type) {
        case GraphParameterType::Float: return p.f;
        case GraphParameterType::Int: return p.i;
        default: return p.b ? 1 : 0;
    }
}

// Common gate of the setters and getters: gives the index into mParams, or -1 after a warning. The
// type must match exactly, so a Trigger cannot be reached through SetBool. On -1 setters do
// nothing and getters return false or 0.
int Animator::ParamIndex(int id, GraphParameterType type) const {
    if (!mGraph) {
        Log::Warning("Animator is not playing an AnimatorGraph");
        return -1;
    }
    // A graph read from a scene file is bound at the creation step: before it
    // (an object not yet active) there are no parameter values to touch.
    if (mBound != mGraph.get()) {
        Log::Warning("Animator has not started its AnimatorGraph yet (its object was never active)");
        return -1;
    }
    int i = mGraph->FindParameter(id);
    if (i < 0 || mGraph->parameters[i].type != type) {
        // Only the hash is known here: the name was never stored for an unknown parameter.
        Log::Warning(i < 0 ? "Parameter 'Hash " + std::to_string(id) + "' does not exist."
                           : "Parameter '" + mGraph->parameters[i].name + "' is not of the asked type.");
        return -1;
    }
    return i;
}

void Animator::SetBool(int id, bool value) {
    if (int i = ParamIndex(id, GraphParameterType::Bool); i >= 0) mParams[i].b = value;
}
bool Animator::GetBool(int id) const {
    int i = ParamIndex(id, GraphParameterType::Bool);
    return i >= 0 && mParams[i].b;
}
void Animator::SetTrigger(int id) {
    if (int i = ParamIndex(id, GraphParameterType::Trigger); i >= 0) mParams[i].b = true;
}
void Animator::ClearTrigger(int id) {
    if (int i = ParamIndex(id, GraphParameterType::Trigger); i >= 0) mParams[i].b = false;
}
void Animator::SetFloat(int id, float value) {
    if (int i = ParamIndex(id, GraphParameterType::Float); i >= 0) mParams[i].f = value;
}
float Animator::GetFloat(int id) const {
    int i = ParamIndex(id, GraphParameterType::Float);
    return i >= 0 ? mParams[i].f : 0.0f;
}
void Animator::SetInteger(int id, int value) {
    if (int i = ParamIndex(id, GraphParameterType::Int); i >= 0) mParams[i].i = value;
}
int Animator::GetInteger(int id) const {
    int i = ParamIndex(id, GraphParameterType::Int);
    return i >= 0 ? mParams[i].i : 0;
}

int Animator::layerCount() const { return static_cast<int>(mLayers.size()); }

bool Animator::IsTransitioning(int layer) const {
    return layer >= 0 && layer < layerCount() && mLayers[layer].next >= 0;
}

// Needs a valid layer and state. The fraction is not wrapped for looping states: 5 s into a state
// of length 2 gives 2.5. The loader refuses lengths of 0 or less, which keeps the division sound.
StateInfo Animator::Info(int layer, int state, float time) const {
    const GraphState& st = mGraph->layers[layer].states[state];
    StateInfo info;
    info.pathHash = st.pathHash;
    info.nameHash = st.nameHash;
    info.length = st.length;
    info.speed = st.speed;
    info.loop = st.loop;
    info.playedFraction = time / st.length;
    return info;
}

// Before the first step this already reports the default state, at time 0.
StateInfo Animator::CurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return Info(layer, mLayers[layer].current, mLayers[layer].currentTime);
}

StateInfo Animator::NextStateInfo(int layer) const {
    if (!IsTransitioning(layer)) return {};
    return Info(layer, mLayers[layer].next, mLayers[layer].nextTime);
}

bool Animator::HasState(int layer, int stateHash) const {
    if (!mGraph || layer < 0 || layer >= layerCount()) return false;
    for (const auto& st : mGraph->layers[layer].states)
        if (st.nameHash == stateHash || st.pathHash == stateHash) return true;
    return false;
}

// An unknown state or a layer out of range gives -1 from FindState and leaves the layer as it was.
void Animator::Play(std::string_view stateName, int layer) {
    if (!mGraph) return;
    int s = mGraph->FindState(layer, stateName);
    if (s < 0) {
        Log::Warning("Animator.Play: State could not be found");
        return;
    }
    LayerState& ls = mLayers[layer];
    // A layer that was never entered has nothing to leave. During a transition both states have
    // been entered, so both are told they end.
    if (ls.entered) {
        if (ls.next >= 0) Call(layer, ls.next, ls.nextTime, EXIT);
        Call(layer, ls.current, ls.currentTime, EXIT);
    }
    // This also drops a running transition. With entered set here, StepLayer does not send
    // StateEntered a second time.
    ls = LayerState{true, s};
    Call(layer, s, 0, ENTER);
}

// All conditions must hold. An empty list holds as well, which is how a transition with only a
// time gate gets taken.
bool Animator::ConditionsHold(const GraphTransition& t) const {
    for (const GraphCondition& c : t.conditions) {
        const auto& p = mParams[c.parameter];
        auto type = mGraph->parameters[c.parameter].type;
        // Only a Float reads the f slot; the numeric modes read i for the other types.
        float v = type == GraphParameterType::Float ? p.f : float(p.i);
        bool ok = false;
        switch (c.mode) {
            case GraphCondition::Mode::If: ok = p.b; break;
            case GraphCondition::Mode::Unless: ok = !p.b; break;
            case GraphCondition::Mode::Greater: ok = v > c.threshold; break;
            case GraphCondition::Mode::Less: ok = v < c.threshold; break;
            case GraphCondition::Mode::Equals: ok = v == c.threshold; break;
            case GraphCondition::Mode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears only the triggers named by the transition taken. Any other trigger stays set over the
// following frames until a transition uses it or ClearTrigger is called.
void Animator::ConsumeTriggers(const GraphTransition& t) {
    for (const GraphCondition& c : t.conditions)
        if (mGraph->parameters[c.parameter].type == GraphParameterType::Trigger)
            mParams[c.parameter].b = false;
}

// Calls the behaviours of one state in graph order. They all get the same snapshot of the state,
// taken before the first of them runs.
void Animator::Call(int layer, int state, float time, int which) {
    auto [begin, end] = mBehaviourRanges[layer][state];
    if (begin == end) return;
    StateInfo info = Info(layer, state, time);
    Ref<Animator> self(this);
    for (int i = begin; i < end; ++i) {
        StateBehaviour* b = mBehaviours[i].get();
        if (which == ENTER) b->StateEntered(*this, info, layer);
        else if (which == UPDATE) b->StateUpdated(*this, info, layer);
        else b->StateExited(*this, info, layer);
        // A behaviour may destroy this animator's object or swap its controller.
        if (!self || mBound != mGraph.get()) return;
    }
}

// One step of a layer: enter the default state if needed, advance the times, look for a
// transition, send the updates, then finish a transition whose time is up.
void Animator::StepLayer(int l, float dt) {
    const GraphLayer& layer = mGraph->layers[l];
    LayerState& ls = mLayers[l];
    if (!ls.entered) {
        ls.entered = true;
        ls.currentTime = 0;
        Call(l, ls.current, 0, ENTER);
        if (mBound != mGraph.get()) return;
    }
    const GraphState& cur = layer.states[ls.current];
    ls.currentTime += dt * cur.speed;
    // While a transition runs no other is looked for, so a trigger set meanwhile waits until it
    // ends. The transition's own clock ignores the speed of both states; dt already holds the
    // animator's speed.
    if (ls.next >= 0) {
        ls.nextTime += dt * layer.states[ls.next].speed;
        ls.transitionElapsed += dt;
    } else {
        // Gate times are fractions of the state's length: with length 2 and gateTime 0.75 the gate
        // opens after 1.5 s. As the fraction keeps growing past 1, it then stays open in a looping
        // state.
        float nt = ls.currentTime / cur.length;
        // The first match in list order wins. Transitions from any state skip the one already
        // playing, or a condition that stays true would enter it again and again.
        const GraphTransition* taken = nullptr;
        // Transitions from any state are checked first: they interrupt whatever is playing.
        for (const auto& t : layer.fromAnyState)
            if (t.destination != ls.current && (!t.timeGated || nt >= t.gateTime) && ConditionsHold(t)) {
                taken = &t;
                break;
            }
        if (!taken)
            for (const auto& t : cur.transitions)
                if ((!t.timeGated || nt >= t.gateTime) && ConditionsHold(t)) {
                    taken = &t;
                    break;
                }
        if (taken) {
            // Cleared before StateEntered is sent, so a behaviour that sets the same trigger there
            // keeps it for a later transition.
            ConsumeTriggers(*taken);
            // The transition runs from this frame on: its time counts already.
            ls.next = taken->destination;
            ls.nextTime = dt * layer.states[ls.next].speed;
            // With duration 0.25 and a dt of 0.1 the elapsed time reads 0.1, 0.2 and 0.3, so the
            // transition ends in its third frame. With duration 0 it starts and ends in the same
            // frame.
            ls.transitionElapsed = dt;
            ls.transitionDuration = taken->duration;
            Call(l, ls.next, 0, ENTER);
            if (mBound != mGraph.get()) return;
        }
    }
    Call(l, ls.current, ls.currentTime, UPDATE);
    if (mBound != mGraph.get()) return;
    if (ls.next >= 0) {
        Call(l, ls.next, ls.nextTime, UPDATE);
        if (mBound != mGraph.get()) return;
        if (ls.transitionElapsed >= ls.transitionDuration) {
            // The layer switches over before StateExited is sent, so a behaviour that asks there
            // already sees the new state as current and no transition. The old state and time are
            // kept aside for the call.
            int from = ls.current;
            float fromTime = ls.currentTime;
            ls.current = ls.next;
            ls.currentTime = ls.nextTime;
            ls.next = -1;
            Call(l, from, fromTime, EXIT);
        }
    }
}

void Animator::Update(float frameTime) {
    if (!mGraph) return;
    // mGraph can also be set as a registered field, without SetGraph, so a change is picked up
    // here.
    if (mBound != mGraph.get()) Bind();
    Ref<Animator> self(this);
    float dt = frameTime * speed;
    for (int l = 0; l < layerCount(); ++l) {
        StepLayer(l, dt);
        if (!self || mBound != mGraph.get()) return;
    }
}

void Animator::OnLateUpdate() { Update(engine().time().frameTime()); }

ZELTO_COMPONENT(Animator, "Animator") {
    t.Field("graph", &Animator::mGraph);
    t.Field("speed", &Animator::speed);
    t.Field("keepStateWhenDisabled", &Animator::keepStateWhenDisabled);
    t.Operation("Rebind", &Animator::Rebind);
    // The operation names differ from the methods behind them: these two take a parameter name and
    // hash it.
    t.Operation("SetTrigger", &Animator::SetTriggerByName);
    t.Operation("ClearTrigger", &Animator::ClearTriggerByName);
}

}  // namespace zelto
