#pragma once
// Animator controllers as data, in assets/animators/NAME.json:
//
//   {"parameters": [{"name": "Open", "type": "Bool", "default": false}, {"name": "ShowPanel", "type": "Trigger"}],
//    "layers": [{"name": "Base Layer", "defaultState": "Closed",
//                "states": [{"name": "Closed", "length": 1, "loop": false, "speed": 1,
//                            "behaviours": [{"type": "MyBehaviour", "fields": {"OnEnterMethodName": "Hide"}}]},
//                           {"name": "Open"}],
//                "transitions": [{"from": "Closed", "to": "Open", "duration": 0.25,
//                                 "conditions": [{"parameter": "Open", "mode": "If"}]},
//                                {"from": "Open", "to": "Closed", "timeGated": true, "gateTime": 0.9,
//                                 "conditions": [{"parameter": "Open", "mode": "Unless"}]},
//                                {"from": "Any", "to": "Open", "conditions": [{"parameter": "ShowPanel", "mode": "If"}]}]}]}
//
// Parameter types: "Bool", "Trigger", "Float", "Int". Condition modes: "If" (a bool
// or trigger is set), "Unless", and "Greater", "Less", "Equals", "NotEqual" with a
// "threshold" for numbers. "from": "Any" makes a transition from any state.

#include <memory>
#include <string>
#include <vector>

#include "zelto/FieldReader.h"

namespace zelto {

class AssetStore;

enum class GraphParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct GraphParameter {
    std::string name;
    int nameHash = 0;
    GraphParameterType type = GraphParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct GraphCondition {
    enum class Mode { If, Unless, Greater, Less, Equals, NotEqual };
    int parameter = 0;  // index into the parameters
    Mode mode = Mode::If;
    float threshold = 0;
};

struct GraphTransition {
    int destination = 0;  // state index in the layer
    std::vector<GraphCondition> conditions;
    float duration = 0;  // seconds the layer stays in transition
    bool timeGated = false;
    float gateTime = 1;  // normalised time of the source state
};

struct StateBehaviourDesc {
    std::string type;
    Json fields;
};

struct GraphState {
    std::string name;
    int nameHash = 0;
    int pathHash = 0;  // "Layer.State"
    float length = 1;     // seconds of one pass
    float speed = 1;
    bool loop = false;
    std::vector<GraphTransition> transitions;
    std::vector<StateBehaviourDesc> behaviours;
};

struct GraphLayer {
    std::string name;
    std::vector<GraphState> states;
    int defaultState = 0;
    std::vector<GraphTransition> fromAnyState;
};

class AnimatorGraph {
public:
    std::string name;
    std::vector<GraphParameter> parameters;
    std::vector<GraphLayer> layers;

    int FindParameter(int nameHash) const;
    int FindState(int layer, std::string_view stateName) const;

    // Reads and checks a controller (unknown parameters, states and behaviour types are errors);
    // assets that behaviour fields name come from the store.
    static std::shared_ptr<AnimatorGraph> FromJson(const Json& json, const std::string& name, AssetStore& store);
};

}  // namespace zelto
