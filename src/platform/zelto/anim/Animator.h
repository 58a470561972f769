#pragma once
// Animator: runs an animator controller's state machine. Parameters are set
// by name or by HashName(name); each layer has a current state and, while
// a transition runs, a next one. The animator steps in the late step.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Component.h"
#include "zelto/anim/AnimatorGraph.h"
#include "zelto/anim/StateInfo.h"

namespace zelto {

class StateBehaviour;


class Animator : public SwitchableComponent {
public:
    ~Animator() override;

    // The hash of a name (CRC-32), the same for parameters and states, so either can be
    // looked up by a number computed once.
    static int HashName(std::string_view name);

    std::shared_ptr<AnimatorGraph> graph() const { return mGraph; }
    void SetGraph(std::shared_ptr<AnimatorGraph> controller);
    float speed = 1.0f;
    bool keepStateWhenDisabled = false;

    void SetBool(std::string_view name, bool value) { SetBool(HashName(name), value); }
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const { return GetBool(HashName(name)); }
    bool GetBool(int id) const;
    void SetTrigger(std::string_view name) { SetTrigger(HashName(name)); }
    void SetTrigger(int id);
    void ClearTrigger(std::string_view name) { ClearTrigger(HashName(name)); }
    void ClearTrigger(int id);
    void SetFloat(std::string_view name, float value) { SetFloat(HashName(name), value); }
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const { return GetFloat(HashName(name)); }
    float GetFloat(int id) const;
    void SetInteger(std::string_view name, int value) { SetInteger(HashName(name), value); }
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const { return GetInteger(HashName(name)); }
    int GetInteger(int id) const;

    int layerCount() const;

    // --- read from outside (the run trace, tests) ---
    // The controller's parameters in declaration order; empty without one.
    const std::vector<GraphParameter>& parameters() const;
    // The current value of parameters()[index]: its number, or 0/1 for a bool or trigger.
    double ParameterValue(size_t index) const;
    bool IsTransitioning(int layer) const;
    StateInfo CurrentStateInfo(int layer) const;
    StateInfo NextStateInfo(int layer) const;
    bool HasState(int layer, int stateHash) const;
    // Jumps to a state at once (no transition).
    void Play(std::string_view stateName, int layer = 0);

    // Parameters back to the controller's defaults and every layer to its default state.
    void Rebind();

    // For editor bindings (animation and UI events), by name.
    void SetTriggerByName(std::string name) { SetTrigger(std::string_view(name)); }
    void ClearTriggerByName(std::string name) { ClearTrigger(std::string_view(name)); }

    // Advances the state machine; the late step calls it with the frame time.
    void Update(float frameTime);

    // The first behaviour of type T on any state.
    template <class T>
    T* FindStateBehaviour() const {
        for (auto& b : mBehaviours)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }

    void OnCreate() override;
    void OnDisable() override;
    void OnLateUpdate() override;

    // Registration only.
    std::shared_ptr<AnimatorGraph> mGraph;

private:
    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerState {
        bool entered = false;
        int current = 0;
        float currentTime = 0;  // seconds in the current state
        int next = -1;
        float nextTime = 0;
        float transitionElapsed = 0;
        float transitionDuration = 0;
    };
    void Bind();
    int ParamIndex(int id, GraphParameterType type) const;
    bool ConditionsHold(const GraphTransition& t) const;
    void ConsumeTriggers(const GraphTransition& t);
    StateInfo Info(int layer, int state, float time) const;
    void Call(int layer, int state, float time, int which);
    void StepLayer(int layer, float dt);

    std::vector<Param> mParams;
    std::vector<LayerState> mLayers;
    std::vector<std::unique_ptr<StateBehaviour>> mBehaviours;
    std::vector<std::vector<std::pair<int, int>>> mBehaviourRanges;  // [layer][state] -> [begin, end)
    const AnimatorGraph* mBound = nullptr;
};

}  // namespace zelto
