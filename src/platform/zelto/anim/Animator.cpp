#include "zelto/anim/Animator.h"

#include <array>

#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/anim/StateMachineBehaviour.h"

namespace zelto {

std::unique_ptr<StateMachineBehaviour> CreateStateBehaviour(const StateBehaviourDesc& desc);

namespace {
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

int Animator::StringToHash(std::string_view name) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : name) c = kCrc[(c ^ ch) & 0xFF] ^ (c >> 8);
    return static_cast<int>(c ^ 0xFFFFFFFFu);
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
    int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

Animator::~Animator() = default;

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
    mController = std::move(controller);
    Bind();
}

void Animator::OnCreate() { Bind(); }

void Animator::Bind() {
    mBound = mController.get();
    mParams.clear();
    mLayers.clear();
    mBehaviours.clear();
    mBehaviourRanges.clear();
    if (!mController) return;
    for (const auto& p : mController->parameters) mParams.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    mLayers.resize(mController->layers.size());
    for (size_t l = 0; l < mController->layers.size(); ++l) {
        const auto& layer = mController->layers[l];
        mLayers[l].current = layer.defaultState;
        std::vector<std::pair<int, int>> ranges;
        for (const auto& st : layer.states) {
            int begin = static_cast<int>(mBehaviours.size());
            for (const auto& d : st.behaviours) {
                try {
                    mBehaviours.push_back(CreateStateBehaviour(d));
                } catch (const std::exception& e) {
                    Log::Error("Animator on '" + gameObject().name() + "': " + e.what());
                }
            }
            ranges.emplace_back(begin, static_cast<int>(mBehaviours.size()));
        }
        mBehaviourRanges.push_back(std::move(ranges));
    }
}

void Animator::Rebind() {
    if (mBound != mController.get()) Bind();
    if (!mController) return;
    for (size_t i = 0; i < mParams.size(); ++i) {
        const auto& p = mController->parameters[i];
        mParams[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    for (size_t l = 0; l < mLayers.size(); ++l) mLayers[l] = LayerState{false, mController->layers[l].defaultState};
}

void Animator::OnDisable() {
    if (!keepAnimatorStateOnDisable) Rebind();
}

int Animator::ParamIndex(int id, AnimatorControllerParameterType type) const {
    if (!mController) {
        Log::Warning("Animator is not playing an AnimatorController");
        return -1;
    }
    int i = mController->FindParameter(id);
    if (i < 0 || mController->parameters[i].type != type) {
        // The engine names a missing parameter by its hash when it has no name.
        Log::Warning(i < 0 ? "Parameter 'Hash " + std::to_string(id) + "' does not exist."
                           : "Parameter '" + mController->parameters[i].name + "' is not of the asked type.");
        return -1;
    }
    return i;
}

void Animator::SetBool(int id, bool value) {
    if (int i = ParamIndex(id, AnimatorControllerParameterType::Bool); i >= 0) mParams[i].b = value;
}
bool Animator::GetBool(int id) const {
    int i = ParamIndex(id, AnimatorControllerParameterType::Bool);
    return i >= 0 && mParams[i].b;
}
void Animator::SetTrigger(int id) {
    if (int i = ParamIndex(id, AnimatorControllerParameterType::Trigger); i >= 0) mParams[i].b = true;
}
void Animator::ResetTrigger(int id) {
    if (int i = ParamIndex(id, AnimatorControllerParameterType::Trigger); i >= 0) mParams[i].b = false;
}
void Animator::SetFloat(int id, float value) {
    if (int i = ParamIndex(id, AnimatorControllerParameterType::Float); i >= 0) mParams[i].f = value;
}
float Animator::GetFloat(int id) const {
    int i = ParamIndex(id, AnimatorControllerParameterType::Float);
    return i >= 0 ? mParams[i].f : 0.0f;
}
void Animator::SetInteger(int id, int value) {
    if (int i = ParamIndex(id, AnimatorControllerParameterType::Int); i >= 0) mParams[i].i = value;
}
int Animator::GetInteger(int id) const {
    int i = ParamIndex(id, AnimatorControllerParameterType::Int);
    return i >= 0 ? mParams[i].i : 0;
}

int Animator::layerCount() const { return static_cast<int>(mLayers.size()); }

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && mLayers[layer].next >= 0;
}

AnimatorStateInfo Animator::Info(int layer, int state, float time) const {
    const AnimatorState& st = mController->layers[layer].states[state];
    AnimatorStateInfo info;
    info.fullPathHash = st.fullPathHash;
    info.shortNameHash = st.shortNameHash;
    info.length = st.length;
    info.speed = st.speed;
    info.loop = st.loop;
    info.normalizedTime = time / st.length;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return Info(layer, mLayers[layer].current, mLayers[layer].currentTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!IsInTransition(layer)) return {};
    return Info(layer, mLayers[layer].next, mLayers[layer].nextTime);
}

bool Animator::HasState(int layer, int stateHash) const {
    if (!mController || layer < 0 || layer >= layerCount()) return false;
    for (const auto& st : mController->layers[layer].states)
        if (st.shortNameHash == stateHash || st.fullPathHash == stateHash) return true;
    return false;
}

void Animator::Play(std::string_view stateName, int layer) {
    if (!mController) return;
    int s = mController->FindState(layer, stateName);
    if (s < 0) {
        Log::Warning("Animator.Play: State could not be found");
        return;
    }
    LayerState& ls = mLayers[layer];
    if (ls.entered) {
        if (ls.next >= 0) Call(layer, ls.next, ls.nextTime, EXIT);
        Call(layer, ls.current, ls.currentTime, EXIT);
    }
    ls = LayerState{true, s};
    Call(layer, s, 0, ENTER);
}

bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const auto& p = mParams[c.parameter];
        auto type = mController->parameters[c.parameter].type;
        float v = type == AnimatorControllerParameterType::Float ? p.f : float(p.i);
        bool ok = false;
        switch (c.mode) {
            case AnimatorCondition::Mode::If: ok = p.b; break;
            case AnimatorCondition::Mode::IfNot: ok = !p.b; break;
            case AnimatorCondition::Mode::Greater: ok = v > c.threshold; break;
            case AnimatorCondition::Mode::Less: ok = v < c.threshold; break;
            case AnimatorCondition::Mode::Equals: ok = v == c.threshold; break;
            case AnimatorCondition::Mode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimatorStateTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        if (mController->parameters[c.parameter].type == AnimatorControllerParameterType::Trigger)
            mParams[c.parameter].b = false;
}

void Animator::Call(int layer, int state, float time, int which) {
    auto [begin, end] = mBehaviourRanges[layer][state];
    if (begin == end) return;
    AnimatorStateInfo info = Info(layer, state, time);
    Handle self = handle();
    for (int i = begin; i < end; ++i) {
        StateMachineBehaviour* b = mBehaviours[i].get();
        if (which == ENTER) b->OnStateEnter(*this, info, layer);
        else if (which == UPDATE) b->OnStateUpdate(*this, info, layer);
        else b->OnStateExit(*this, info, layer);
        // A behaviour may destroy this animator's object or swap its controller.
        if (!ObjectDB::Get(self) || mBound != mController.get()) return;
    }
}

void Animator::StepLayer(int l, float dt) {
    const AnimatorControllerLayer& layer = mController->layers[l];
    LayerState& ls = mLayers[l];
    if (!ls.entered) {
        ls.entered = true;
        ls.currentTime = 0;
        Call(l, ls.current, 0, ENTER);
        if (mBound != mController.get()) return;
    }
    const AnimatorState& cur = layer.states[ls.current];
    ls.currentTime += dt * cur.speed;
    if (ls.next >= 0) {
        ls.nextTime += dt * layer.states[ls.next].speed;
        ls.transitionElapsed += dt;
    } else {
        float nt = ls.currentTime / cur.length;
        const AnimatorStateTransition* taken = nullptr;
        // Transitions from any state are checked first, as the engine does.
        for (const auto& t : layer.anyStateTransitions)
            if (t.destination != ls.current && (!t.hasExitTime || nt >= t.exitTime) && ConditionsHold(t)) {
                taken = &t;
                break;
            }
        if (!taken)
            for (const auto& t : cur.transitions)
                if ((!t.hasExitTime || nt >= t.exitTime) && ConditionsHold(t)) {
                    taken = &t;
                    break;
                }
        if (taken) {
            ConsumeTriggers(*taken);
            // The transition runs from this frame on: its time counts already.
            ls.next = taken->destination;
            ls.nextTime = dt * layer.states[ls.next].speed;
            ls.transitionElapsed = dt;
            ls.transitionDuration = taken->duration;
            Call(l, ls.next, 0, ENTER);
            if (mBound != mController.get()) return;
        }
    }
    Call(l, ls.current, ls.currentTime, UPDATE);
    if (mBound != mController.get()) return;
    if (ls.next >= 0) {
        Call(l, ls.next, ls.nextTime, UPDATE);
        if (mBound != mController.get()) return;
        if (ls.transitionElapsed >= ls.transitionDuration) {
            int from = ls.current;
            float fromTime = ls.currentTime;
            ls.current = ls.next;
            ls.currentTime = ls.nextTime;
            ls.next = -1;
            Call(l, from, fromTime, EXIT);
        }
    }
}

void Animator::Update(float deltaTime) {
    if (!mController) return;
    if (mBound != mController.get()) Bind();
    Handle self = handle();
    float dt = deltaTime * speed;
    for (int l = 0; l < layerCount(); ++l) {
        StepLayer(l, dt);
        if (!ObjectDB::Get(self) || mBound != mController.get()) return;
    }
}

void Animator::OnLateUpdate() { Update(engine().time().deltaTime()); }

ZELTO_COMPONENT(Animator, "Animator") {
    t.Field("runtimeAnimatorController", &Animator::mController);
    t.Field("speed", &Animator::speed);
    t.Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
    t.Operation("Rebind", &Animator::Rebind);
    t.Operation("SetTrigger", &Animator::SetTriggerByName);
    t.Operation("ResetTrigger", &Animator::ResetTriggerByName);
}

}  // namespace zelto
