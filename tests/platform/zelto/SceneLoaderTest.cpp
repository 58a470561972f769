#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "zelto/Duplicate.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneLoader.h"

using namespace zelto;

namespace loadertest {

enum class Mood { Calm, Angry };

struct Entry {
    int count = 0;
    std::string label;
    Ref<SceneObject> target;
};

}  // namespace loadertest

ZELTO_DECLARE_RECORD(loadertest::Entry)

namespace loadertest {

// One field of every kind the loader reads.
class Probe : public SwitchableComponent {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Mood mood = Mood::Calm;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion turn = Quaternion::identity();
    Color tint;
    ColorBytes tint32;
    Rect area;
    std::vector<int> numbers;
    Entry entry;
    std::vector<Entry> entries;
    Ref<SceneObject> target;
    Ref<Transform> targetTransform;
    Ref<Probe> peer;
    std::shared_ptr<Template> prefab;
    Event<> onPing;
    Event<int> onValue;

    int pings = 0;
    int lastValue = 0;
    void Ping() { ++pings; }
    void Take(int v) { lastValue = v; }
};

// Stands in for the UI layer's RectTransform.
class Rectish : public Transform {
public:
    Vector2 lowerLeftAnchor;
    Vector2 extraSize{100, 100};
};

class NotATransform : public Component {};

}  // namespace loadertest

using loadertest::Probe;

ZELTO_ENUM(loadertest::Mood, "LoaderTestMood", {{"Calm", loadertest::Mood::Calm}, {"Angry", loadertest::Mood::Angry}});
ZELTO_RECORD(loadertest::Entry, "LoaderTestEntry") {
    t.Field("count", &loadertest::Entry::count);
    t.Field("label", &loadertest::Entry::label);
    t.Field("target", &loadertest::Entry::target);
}
ZELTO_COMPONENT(Probe, "LoaderProbe") {
    t.Field("flag", &Probe::flag);
    t.Field("count", &Probe::count);
    t.Field("speed", &Probe::speed);
    t.Field("label", &Probe::label);
    t.Field("mood", &Probe::mood);
    t.Field("v2", &Probe::v2);
    t.Field("v3", &Probe::v3);
    t.Field("v4", &Probe::v4);
    t.Field("turn", &Probe::turn);
    t.Field("tint", &Probe::tint);
    t.Field("tint32", &Probe::tint32);
    t.Field("area", &Probe::area);
    t.Field("numbers", &Probe::numbers);
    t.Field("entry", &Probe::entry);
    t.Field("entries", &Probe::entries);
    t.Field("target", &Probe::target);
    t.Field("targetTransform", &Probe::targetTransform);
    t.Field("peer", &Probe::peer);
    t.Field("prefab", &Probe::prefab);
    t.Field("onPing", &Probe::onPing);
    t.Field("onValue", &Probe::onValue);
    t.Operation("Ping", &Probe::Ping);
    t.Operation("Take", &Probe::Take);
}
// Registered without naming Transform as its base, as the UI layer's RectTransform is.
ZELTO_COMPONENT(loadertest::Rectish, "LoaderRectish") {
    t.Field("lowerLeftAnchor", &loadertest::Rectish::lowerLeftAnchor);
    t.Field("extraSize", &loadertest::Rectish::extraSize);
}
ZELTO_COMPONENT(loadertest::NotATransform, "LoaderNotATransform") {}

namespace {

const char* kEveryKind = R"({"objects": [
  {"name": "Root", "id": "root", "layer": 3, "tag": "Player",
   "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
   "components": [
     {"type": "LoaderProbe", "id": "probe", "fields": {
        "flag": true, "count": -7, "speed": 2.5, "label": "hello", "mood": "Angry",
        "v2": [1, 2], "v3": {"x": 1, "y": 2, "z": 3}, "v4": [1, 2, 3, 4], "turn": [0, 0, 90],
        "tint": "#FF000080", "tint32": [10, 20, 30, 40], "area": [0, 100, 1080, 2200],
        "numbers": [3, 1, 2],
        "entry": {"count": 4, "label": "one", "target": "child"},
        "entries": [{"count": 1}, {"label": "two", "target": "root"}],
        "target": "child", "targetTransform": {"ref": "child"}, "peer": "childProbe",
        "prefab": "LoaderTestTemplate",
        "onPing": [{"target": "child", "component": "LoaderProbe", "method": "Ping"}],
        "onValue": [{"target": "root", "component": "LoaderProbe", "method": "Take"},
                    {"target": "child", "component": "LoaderProbe", "method": "Take", "arg": 42}]
     }}
   ],
   "children": [
     {"name": "Child", "id": "child", "active": false,
      "transform": {"type": "LoaderRectish", "position": [0, 5, 0], "lowerLeftAnchor": [0.25, 0.75]},
      "components": [{"type": "LoaderProbe", "id": "childProbe", "enabled": false, "fields": {"label": "child"}}]}
   ]}
]})";

class SceneLoaderTest : public testsupport::EngineTest {
protected:
    SceneLoaderTest() {
        AssetStore::Of(engine).Add<Template>("LoaderTestTemplate",
                                             Template::FromText(R"({"objects": [{"name": "T"}]})", "LoaderTestTemplate"));
    }

    // Builds a file's objects into the active scene and releases them.
    std::vector<SceneObject*> Load(const char* text, const char* file = "test.json") {
        auto roots = SceneDocument::Parse(text, file)->Build(engine);
        for (SceneObject* r : roots) r->SetHeld(false);
        return roots;
    }
};

// Checks every field of a tree made from kEveryKind; `root` is the loaded root or its copy.
void ExpectEveryKind(SceneObject& root) {
    SCOPED_TRACE(root.name());
    Transform& t = root.transform();
    EXPECT_EQ(root.layer, 3);
    EXPECT_EQ(root.tag, "Player");
    EXPECT_EQ(t.localPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(t.localRotation, Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(t.localScale, (Vector3{2, 2, 2}));

    ASSERT_EQ(t.childCount(), 1);
    SceneObject& child = t.GetChild(0)->sceneObject();
    EXPECT_FALSE(child.selfActive());
    auto* rect = dynamic_cast<loadertest::Rectish*>(&child.transform());
    ASSERT_NE(rect, nullptr) << "the transform is of the type the file names";
    EXPECT_EQ(rect->localPosition, (Vector3{0, 5, 0}));
    EXPECT_EQ(rect->lowerLeftAnchor, (Vector2{0.25f, 0.75f}));
    EXPECT_EQ(rect->extraSize, (Vector2{100, 100})) << "fields the file leaves out keep their defaults";

    auto* p = root.FindComponent<Probe>();
    auto* cp = child.FindComponent<Probe>();
    ASSERT_TRUE(p && cp);
    EXPECT_FALSE(cp->enabled());
    EXPECT_EQ(cp->label, "child");
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hello");
    EXPECT_EQ(p->mood, loadertest::Mood::Angry);
    EXPECT_EQ(p->v2, (Vector2{1, 2}));
    EXPECT_EQ(p->v3, (Vector3{1, 2, 3}));
    EXPECT_EQ(p->v4, (Vector4{1, 2, 3, 4}));
    EXPECT_EQ(p->turn, Quaternion::Euler(0, 0, 90));
    EXPECT_EQ(p->tint, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(p->tint32, (ColorBytes{10, 20, 30, 40}));
    EXPECT_EQ(p->area, (Rect{0, 100, 1080, 2200}));
    EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(p->entry.count, 4);
    EXPECT_EQ(p->entry.label, "one");
    EXPECT_EQ(p->entry.target.get(), &child);
    ASSERT_EQ(p->entries.size(), 2u);
    EXPECT_EQ(p->entries[0].count, 1);
    EXPECT_EQ(p->entries[1].label, "two");
    EXPECT_EQ(p->entries[1].target.get(), &root);
    EXPECT_EQ(p->target.get(), &child);
    EXPECT_EQ(p->targetTransform.get(), &child.transform()) << "a component reference to an object takes its component";
    EXPECT_EQ(p->peer.get(), cp);
    ASSERT_TRUE(p->prefab);
    EXPECT_EQ(p->prefab->name(), "LoaderTestTemplate");

    p->onPing.Invoke();
    EXPECT_EQ(cp->pings, 1);
    EXPECT_EQ(p->pings, 0);
    p->onValue.Invoke(7);
    EXPECT_EQ(p->lastValue, 7) << "a call without a fixed argument passes the event's value";
    EXPECT_EQ(cp->lastValue, 42) << "a fixed argument wins";
}

TEST_F(SceneLoaderTest, EveryFieldKindSurvivesALoadAndAnInstantiate) {
    auto roots = Load(kEveryKind);
    ASSERT_EQ(roots.size(), 1u);
    ExpectEveryKind(*roots[0]);

    SceneObject* copy = Duplicate(*roots[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Root(Clone)");
    ExpectEveryKind(*copy);
}

TEST_F(SceneLoaderTest, ObjectsStayHeldUntilReleasedThenCreateEnableAndStart) {
    auto roots = SceneDocument::Parse(kEveryKind, "test.json")->Build(engine);
    ASSERT_EQ(roots.size(), 1u);
    auto* p = roots[0]->FindComponent<Probe>();
    EXPECT_FALSE(p->created()) << "no step runs while the root is held";
    EXPECT_EQ(engine.FindFirst<Probe>(), nullptr);
    roots[0]->SetHeld(false);
    EXPECT_TRUE(p->created());
    EXPECT_TRUE(p->activeAndEnabled());
    Frames(1);
    EXPECT_TRUE(p->started());
    auto* childProbe = roots[0]->transform().GetChild(0)->sceneObject().FindComponent<Probe>();
    EXPECT_FALSE(childProbe->created()) << "an inactive object waits for activation";
}

struct BadCase {
    const char* name;
    const char* text;
    std::vector<const char*> expected;  // parts of the message
};

class SceneLoaderBadFileTest : public SceneLoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SceneLoaderBadFileTest, FailsWithAMessageNamingFileObjectAndFieldAndLeavesNothing) {
    const BadCase& c = GetParam();
    engine.CreateSceneObject("Existing");
    const size_t liveBefore = engine.objectTable().LiveCount();
    const int rootsBefore = engine.activeScene().rootCount();
    std::string message;
    try {
        Load(c.text, "bad.json");
    } catch (const LoadError& e) {
        message = e.what();
    }
    ASSERT_FALSE(message.empty()) << "no error";
    EXPECT_EQ(message.rfind("bad.json", 0), 0u) << message;
    for (const char* part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message << "\nlacks: " << part;
    EXPECT_EQ(engine.objectTable().LiveCount(), liveBefore) << "nothing is half-loaded";
    EXPECT_EQ(engine.activeScene().rootCount(), rootsBefore);
}

constexpr const char* kBadComponentTail = R"(]}]}]})";

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoaderBadFileTest,
    ::testing::Values(
        BadCase{"Syntax", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", {"bad.json:3:", "syntax error"}},
        BadCase{"NotAnObjectList", R"({"objects": {}})", {"\"objects\" must be an array"}},
        BadCase{"UnknownTopKey", R"({"objects": [], "scene": 1})", {"unknown key 'scene'"}},
        BadCase{"UnknownObjectKey", R"({"objects": [{"name": "A", "colour": 1}]})", {"A: unknown key 'colour'"}},
        BadCase{"UnknownType",
                R"({"objects": [{"name": "Root", "children": [{"name": "Child", "components": [{"type": "Nope"}]}]}]})",
                {"Root/Child: component 0: unknown component type 'Nope'"}},
        BadCase{"UnknownField",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"sped": 1}}]}]})",
                {"A: LoaderProbe.sped: unknown field"}},
        BadCase{"WrongKind",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"count": "x"}}]}]})",
                {"A: LoaderProbe.count: expected an integer, got a string"}},
        BadCase{"WrongKindInArray",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"numbers": [1, 2.5]}}]}]})",
                {"A: LoaderProbe.numbers: [1]: expected an integer"}},
        BadCase{"WrongKindInRecord",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"entry": {"count": true}}}]}]})",
                {"A: LoaderProbe.entry: count: expected an integer"}},
        BadCase{"UnknownEnumValue",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"mood": "Happy"}}]}]})",
                {"A: LoaderProbe.mood: unknown value \"Happy\""}},
        BadCase{"UnknownReference",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"target": "ghost"}}]}]})",
                {"A: LoaderProbe.target: unknown reference 'ghost'"}},
        BadCase{"ReferenceOfTheWrongType",
                R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "LoaderProbe", "fields": {"peer": "b"}}]},
                                {"name": "B", "id": "b"}]})",
                {"A: LoaderProbe.peer: reference \"b\" is not of the field's type"}},
        BadCase{"UnknownAsset",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"prefab": "Nope"}}]}]})",
                {"A: LoaderProbe.prefab: unknown asset 'Nope'"}},
        BadCase{"AssetNameLeavingTheAssetsFolder",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"prefab": "../scenes/Default"}}]}]})",
                {"A: LoaderProbe.prefab: unknown asset '../scenes/Default'"}},
        BadCase{"UnknownOperation",
                R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "LoaderProbe", "fields": {
                     "onPing": [{"target": "a", "component": "LoaderProbe", "method": "Fly"}]}}]}]})",
                {"A: LoaderProbe.onPing: call 0: unknown operation 'Fly' of LoaderProbe"}},
        BadCase{"CallOnAnObjectWithoutThatComponent",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {
                     "onPing": [{"target": "b", "component": "LoaderProbe", "method": "Ping"}]}}]}, {"name": "B", "id": "b"}]})",
                {"A: LoaderProbe.onPing: call 0: object 'B' has no LoaderProbe"}},
        BadCase{"DuplicateId", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
                {"id 'x' is used twice"}},
        BadCase{"TransformTypeNotATransform",
                R"({"objects": [{"name": "A", "transform": {"type": "LoaderNotATransform"}}]})",
                {"A: transform: 'LoaderNotATransform' does not derive from Transform"}},
        BadCase{"TransformAsComponent", R"({"objects": [{"name": "A", "components": [{"type": "LoaderRectish"}]}]})",
                {"A: LoaderRectish: a transform type goes in the object's \"transform\""}},
        BadCase{"TransformWrongKind", R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
                {"A: Transform.position: expected a 3-vector of 3 numbers, got 2"}},
        BadCase{"LateFailureUndoesEarlierObjects",
                R"({"objects": [{"name": "Fine", "components": [{"type": "LoaderProbe"}]},
                                {"name": "Broken", "components": [{"type": "LoaderProbe", "fields": {"speed": "fast"}}]}]})",
                {"Broken: LoaderProbe.speed: expected a number"}}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST_F(SceneLoaderTest, TemplateFilesHoldOneTree) {
    EXPECT_NO_THROW(Template::FromText(R"({"objects": [{"name": "One"}]})", "One"));
    try {
        Template::FromText(R"({"objects": [{"name": "A"}, {"name": "B"}]})", "Two");
        FAIL() << "two roots were accepted";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("one object tree, found 2 roots"), std::string::npos) << e.what();
    }
}

}  // namespace
