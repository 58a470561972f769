#pragma once
// Animator: runs an animator controller's state machine. Parameters are set
// by name or by StringToHash(name); each layer has a current state and, while
// a transition runs, a next one. The animator steps in the late step.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Component.h"
#include "zelto/anim/AnimatorController.h"
#include "zelto/anim/AnimatorStateInfo.h"

namespace zelto {

class StateMachineBehaviour;


class Animator : public Behaviour {
public:
    ~Animator() override;

    // The engine's hash of a name (CRC-32), the same for parameters and states.
    static int StringToHash(std::string_view name);

    std::shared_ptr<AnimatorController> runtimeAnimatorController() const { return mController; }
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);
    float speed = 1.0f;
    bool keepAnimatorStateOnDisable = false;

    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int id) const;

    int layerCount() const;
    bool IsInTransition(int layer) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool HasState(int layer, int stateHash) const;
    // Jumps to a state at once (no transition).
    void Play(std::string_view stateName, int layer = 0);

    // Parameters back to the controller's defaults and every layer to its default state.
    void Rebind();

    // For editor bindings (animation and UI events), by name.
    void SetTriggerByName(std::string name) { SetTrigger(std::string_view(name)); }
    void ResetTriggerByName(std::string name) { ResetTrigger(std::string_view(name)); }

    // Advances the state machine; the late step calls it with the frame time.
    void Update(float deltaTime);

    // The first behaviour of type T on any state.
    template <class T>
    T* GetBehaviour() const {
        for (auto& b : mBehaviours)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }

    void OnCreate() override;
    void OnDisable() override;
    void OnLateUpdate() override;

    // Registration only.
    std::shared_ptr<AnimatorController> mController;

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
    int ParamIndex(int id, AnimatorControllerParameterType type) const;
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    void ConsumeTriggers(const AnimatorStateTransition& t);
    AnimatorStateInfo Info(int layer, int state, float time) const;
    void Call(int layer, int state, float time, int which);
    void StepLayer(int layer, float dt);

    std::vector<Param> mParams;
    std::vector<LayerState> mLayers;
    std::vector<std::unique_ptr<StateMachineBehaviour>> mBehaviours;
    std::vector<std::vector<std::pair<int, int>>> mBehaviourRanges;  // [layer][state] -> [begin, end)
    const AnimatorController* mBound = nullptr;
};

}  // namespace zelto
