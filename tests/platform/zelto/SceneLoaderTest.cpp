/*
 * Checks how JSON scene and template text turns into live objects. A component with many kinds of
 * field goes through parse, build, release and duplicate, and the same checks run on the loaded
 * tree and on its copy. One table of bad files pins the error text and an unchanged object count;
 * another compares files that place templates with the same content written out flat. Other tests
 * cover nesting limits, templates of several trees, the moment placed templates are opened, and
 * the shortening of long values in messages. The fixture puts its templates in the engine's asset
 * store before a test parses text that names them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "zelto/Duplicate.h"
#include "zelto/AssetStore.h"
#include "zelto/JsonReader.h"
#include "zelto/SceneLoader.h"

using namespace zelto;

namespace loadertest {

enum class Mood { Calm, Angry };

// Used both as a single field and as a list element. Its reference has to be resolved inside the
// record too, not just when it is a direct field of the component.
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
    // The file text gives this and the next four fields values other than these defaults, so a
    // field the loader passed over would fail its check.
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
    // The three references are resolved differently: target takes the object an id names,
    // targetTransform takes a component from a named object, and peer is given the id of a
    // component directly.
    Ref<SceneObject> target;
    Ref<Transform> targetTransform;
    Ref<Probe> peer;
    // The file gives a template's name here, and the loader must find it in the asset store. An
    // unknown name, or a template that can't be opened, is a load error on this field.
    std::shared_ptr<Template> prefab;
    Event<> onPing;
    Event<int> onValue;

    // Neither counter is registered as a field. The checks run on the original first and then on
    // its copy, and both times expect exactly one ping, so copying must not carry over the count
    // the original's child already has.
    int pings = 0;
    int lastValue = 0;
    void Ping() { ++pings; }
    void Take(int v) { lastValue = v; }
};

// Stands in for the UI layer's RectTransform.
class Rectish : public Transform {
public:
    Vector2 lowerLeftAnchor;
    // The file text leaves this out, so the value shows that a default survives loading.
    Vector2 extraSize{100, 100};
};

// Serves the error cases: a registered type that can't be an object's transform, and a component
// that an override asks for but the object lacks.
class NotATransform : public Component {};

}  // namespace loadertest

using loadertest::Probe;

ZELTO_ENUM(loadertest::Mood, "LoaderTestMood", {{"Calm", loadertest::Mood::Calm}, {"Angry", loadertest::Mood::Angry}});
// The strings are the keys used inside a record in the file, and they show up in messages: a bad
// count inside entry is reported as "LoaderProbe.entry: count: ...".
ZELTO_RECORD(loadertest::Entry, "LoaderTestEntry") {
    t.Field("count", &loadertest::Entry::count);
    t.Field("label", &loadertest::Entry::label);
    t.Field("target", &loadertest::Entry::target);
}
// The strings, not the C++ names, tie a file to the members: field names are the keys under
// "fields", and operation names are what an event call gives as "method". Changing one breaks the
// JSON in these tests and the expected messages, which quote them.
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
// The empty registration matters. With the type known, naming it as a transform fails because of
// what it derives from, rather than as an unknown type.
ZELTO_COMPONENT(loadertest::NotATransform, "LoaderNotATransform") {}

namespace {

// Root's probe names "child" and "childProbe" before the text declares them, while one entry
// points back to "root", so references can be resolved only once the objects exist. The text also
// mixes the accepted spellings: v3 has named members where v2 is an array, and targetTransform
// wraps its id in {"ref": ...}. Rotations are Euler angles in degrees. The child is inactive and
// its probe disabled, which the checks on release and on events depend on.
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

// Templates the placing tests use, by name: the objects of each file.
const std::pair<const char*, const char*> kTemplates[] = {
    {"LoaderPair", R"({"name": "Pair",
        "components": [{"type": "LoaderProbe", "id": "probe", "fields": {"target": "child", "label": "pair", "count": 1}}],
        "children": [{"name": "Child", "id": "child",
                      "components": [{"type": "LoaderProbe", "id": "childProbe", "fields": {"peer": "probe"}}]}]})"},
    {"LoaderNest", R"({"name": "Nest", "components": [{"type": "LoaderProbe", "fields": {"target": "inner/child"}}],
        "children": [{"template": "LoaderPair", "id": "inner", "name": "Inner",
                      "overrides": [{"target": "probe", "fields": {"label": "from nest", "count": 2}}]}]})"},
    {"LoaderGroup", R"({"name": "First", "id": "first"},
        {"name": "Second", "components": [{"type": "LoaderProbe", "fields": {"target": "first"}}]})"},
    {"LoaderSelf", R"({"name": "S", "children": [{"template": "LoaderSelf"}]})"},
    {"LoaderCycleA", R"({"template": "LoaderCycleB"})"},
    {"LoaderCycleB", R"({"name": "B", "children": [{"template": "LoaderCycleA"}]})"},
    {"LoaderBadValue", R"({"name": "Bad", "components": [{"type": "LoaderProbe", "fields": {"count": "many"}}]})"},
    {"LoaderNestsUnknown", R"({"name": "N", "children": [{"template": "Nope"}]})"},
};

class SceneLoaderTest : public testsupport::EngineTest {
protected:
    SceneLoaderTest() {
        // This one is added apart from the table because the every-kind text names it as an asset.
        AssetStore::Of(engine).Add<Template>("LoaderTestTemplate",
                                             Template::FromText(R"({"objects": [{"name": "T"}]})", "LoaderTestTemplate"));
        // Each entry holds the inside of an "objects" array, which is why LoaderGroup can list two
        // trees. The table also has templates that place themselves or an unknown one. Adding
        // those here must not throw, since FromText doesn't open the templates a text places.
        for (const auto& [name, objects] : kTemplates)
            AssetStore::Of(engine).Add<Template>(name, Template::FromText(std::string(R"({"objects": [)") + objects + "]}", name));
    }

    // Builds a file's objects into the active scene and releases them.
    std::vector<SceneObject*> Load(const char* text, const char* file = "test.json") {
        // Throws LoadError on a bad file, which the error tests catch. Roots come back held and
        // are released only after Build has returned them all, so no component's create step runs
        // while part of the file is still unbuilt.
        auto roots = SceneDocument::Parse(text, file, &AssetStore::Of(engine))->Build(engine);
        for (SceneObject* r : roots) r->SetHeld(false);
        return roots;
    }
};

// Checks every field of a tree made from kEveryKind; `root` is the loaded root or its copy.
void ExpectEveryKind(SceneObject& root) {
    // Adds the root's name to a failure, which tells the original "Root" from "Root(Clone)".
    SCOPED_TRACE(root.name());
    Transform& t = root.transform();
    EXPECT_EQ(root.layer, 3);
    EXPECT_EQ(root.tag, "Player");
    EXPECT_EQ(t.localPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(t.localRotation, Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(t.localScale, (Vector3{2, 2, 2}));

    ASSERT_EQ(t.childCount(), 1);
    // Later reference checks compare with this child, taken from the tree passed in. A copy whose
    // references still pointed into the original would therefore fail.
    SceneObject& child = t.GetChild(0)->sceneObject();
    EXPECT_FALSE(child.selfActive());
    auto* rect = dynamic_cast<loadertest::Rectish*>(&child.transform());
    ASSERT_NE(rect, nullptr) << "the transform is of the type the file names";
    EXPECT_EQ(rect->localPosition, (Vector3{0, 5, 0}));
    EXPECT_EQ(rect->lowerLeftAnchor, (Vector2{0.25f, 0.75f}));
    EXPECT_EQ(rect->extraSize, (Vector2{100, 100})) << "fields the file leaves out keep their defaults";

    auto* p = root.FindComponent<Probe>();
    auto* cp = child.FindComponent<Probe>();
    // Guards the dereferences below. A failed ASSERT leaves this function only, and the calling
    // test goes on.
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
    // The last two hex digits are alpha: 80 is 128, so 128/255. The FF before them gives red 1.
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

    // The target sits on an inactive object and is disabled, yet the call must arrive. Events
    // don't depend on the target being active.
    p->onPing.Invoke();
    EXPECT_EQ(cp->pings, 1);
    EXPECT_EQ(p->pings, 0);
    // onValue holds two calls. The one to root has no "arg" and receives 7; the one to the child
    // has "arg": 42 and ignores the 7.
    p->onValue.Invoke(7);
    EXPECT_EQ(p->lastValue, 7) << "a call without a fixed argument passes the event's value";
    EXPECT_EQ(cp->lastValue, 42) << "a fixed argument wins";
}

TEST_F(SceneLoaderTest, EveryFieldKindSurvivesALoadAndAnInstantiate) {
    auto roots = Load(kEveryKind);
    ASSERT_EQ(roots.size(), 1u);
    ExpectEveryKind(*roots[0]);

    // Copied after the checks have fired the events, so the copy is made from a tree that has
    // already been used.
    SceneObject* copy = Duplicate(*roots[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Root(Clone)");
    ExpectEveryKind(*copy);
}

TEST_F(SceneLoaderTest, ObjectsStayHeldUntilReleasedThenCreateEnableAndStart) {
    // Bypasses Load, which would release the roots at once. No asset store is handed to Parse
    // although the text names a template, so that name alone must not make the parse fail.
    auto roots = SceneDocument::Parse(kEveryKind, "test.json")->Build(engine);
    ASSERT_EQ(roots.size(), 1u);
    auto* p = roots[0]->FindComponent<Probe>();
    EXPECT_FALSE(p->created()) << "no step runs while the root is held";
    // A held object is also hidden from searches, not merely waiting for its steps.
    EXPECT_EQ(engine.FindFirst<Probe>(), nullptr);
    // Create and enable run inside this call. Start is checked only after the next frame.
    roots[0]->SetHeld(false);
    EXPECT_TRUE(p->created());
    EXPECT_TRUE(p->activeAndEnabled());
    Frames(1);
    EXPECT_TRUE(p->started());
    // The frame has passed and the root is released, but the child is inactive in the file, so its
    // probe has still not been created.
    auto* childProbe = roots[0]->transform().GetChild(0)->sceneObject().FindComponent<Probe>();
    EXPECT_FALSE(childProbe->created()) << "an inactive object waits for activation";
}

struct BadCase {
    // Becomes the test's name through the generator at the end of the table, so it must be unique
    // there and made of letters, digits or underscores.
    const char* name;
    const char* text;
    std::vector<const char*> expected;  // parts of the message
};

class SceneLoaderBadFileTest : public SceneLoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SceneLoaderBadFileTest, FailsWithAMessageNamingFileObjectAndFieldAndLeavesNothing) {
    const BadCase& c = GetParam();
    // Gives the scene something that was there before, so the counts would also show a failed load
    // that removed too much.
    engine.CreateSceneObject("Existing");
    const size_t liveBefore = engine.objectTable().LiveCount();
    const int rootsBefore = engine.activeScene().rootCount();
    std::string message;
    try {
        Load(c.text, "bad.json");
    } catch (const LoadError& e) {
        message = e.what();
    }
    // Stays empty when Load returns normally. An exception of another type isn't caught here and
    // fails the test by itself.
    ASSERT_FALSE(message.empty()) << "no error";
    // rfind with position 0 can match only at the start, so the file's name has to come first.
    EXPECT_EQ(message.rfind("bad.json", 0), 0u) << message;
    // The parts are searched for one by one, so a case can pin the path and the reason without
    // fixing the words between them.
    for (const char* part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message << "\nlacks: " << part;
    // This must hold even when a good object comes before the bad one, as in
    // LateFailureUndoesEarlierObjects, where "Fine" precedes "Broken".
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
        BadCase{"UnknownTemplate", R"({"objects": [{"name": "Root", "children": [{"template": "Nope"}]}]})",
                {"bad.json: Root/Nope: unknown template 'Nope'"}},
        BadCase{"TemplatePlacingItself", R"({"objects": [{"name": "Root", "children": [{"template": "LoaderSelf"}]}]})",
                {"Root/S/LoaderSelf: template 'LoaderSelf': template 'LoaderSelf' places itself",
                 "cycle: LoaderSelf > LoaderSelf"}},
        BadCase{"TemplateCycleThroughAnother", R"({"objects": [{"template": "LoaderCycleA"}]})",
                {"B/LoaderCycleA: template 'LoaderCycleA': template 'LoaderCycleB': template 'LoaderCycleA' places itself",
                 "cycle: LoaderCycleA > LoaderCycleB > LoaderCycleA"}},
        BadCase{"TemplateNamedByAFieldPlacesAnUnknownOne",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"prefab": "LoaderNestsUnknown"}}]}]})",
                {"A: LoaderProbe.prefab: ", "N/Nope: unknown template 'Nope'"}},
        BadCase{"BadValueInsideATemplate", R"({"objects": [{"template": "LoaderBadValue", "name": "Placed"}]})",
                {"Placed: template 'LoaderBadValue': LoaderProbe.count: expected an integer"}},
        BadCase{"IdsInsideAnInstanceAreItsOwn",
                R"({"objects": [{"template": "LoaderPair"},
                                {"name": "B", "components": [{"type": "LoaderProbe", "fields": {"target": "child"}}]}]})",
                {"B: LoaderProbe.target: unknown reference 'child'"}},
        BadCase{"PathThroughAnObject",
                R"({"objects": [{"name": "A", "id": "a", "children": [{"name": "C", "id": "c"}]},
                                {"name": "B", "components": [{"type": "LoaderProbe", "fields": {"target": "a/c"}}]}]})",
                {"B: LoaderProbe.target: unknown reference 'a/c'"}},
        BadCase{"UnknownInstanceKey", R"({"objects": [{"template": "LoaderPair", "colour": 1}]})",
                {"LoaderPair: unknown key 'colour' of a template instance"}},
        BadCase{"RootKeysOnSeveralTrees", R"({"objects": [{"template": "LoaderGroup", "layer": 2}]})",
                {"\"layer\": template 'LoaderGroup' holds 2 trees"}},
        BadCase{"TransformTypeChanged", R"({"objects": [{"template": "LoaderPair", "transform": {"type": "LoaderRectish"}}]})",
                {"Pair: transform: the object's transform is a Transform, not a LoaderRectish"}},
        BadCase{"UnknownOverrideTarget",
                R"({"objects": [{"template": "LoaderPair", "overrides": [{"target": "ghost", "active": false}]}]})",
                {"Pair: override 0: no id 'ghost' inside the instance"}},
        BadCase{"OverrideOfAMissingComponent",
                R"({"objects": [{"template": "LoaderPair", "overrides": [
                     {"target": "child", "component": "LoaderNotATransform", "enabled": true}]}]})",
                {"Pair: override 0: object 'Pair/Child' has no LoaderNotATransform"}},
        BadCase{"OverrideOfAnObjectKeyOnAComponent",
                R"({"objects": [{"template": "LoaderPair", "overrides": [{"target": "probe", "active": false}]}]})",
                {"override 0: 'active' is a key of an object; the target is a LoaderProbe"}},
        BadCase{"OverrideOfAnUnknownField",
                R"({"objects": [{"template": "LoaderPair", "overrides": [{"target": "probe", "fields": {"sped": 1}}]}]})",
                {"Pair: LoaderProbe.sped: unknown field"}},
        BadCase{"OverrideWithoutTarget",
                R"({"objects": [{"template": "LoaderPair", "overrides": [{"fields": {}}]}]})",
                {"override 0: needs a \"target\""}},
        BadCase{"SlashInAnId", R"({"objects": [{"name": "A", "id": "a/b"}]})", {"A: \"id\" 'a/b' holds a '/'"}},
        BadCase{"DuplicateIdBesideAnInstance", R"({"objects": [{"template": "LoaderPair", "id": "x"}, {"name": "B", "id": "x"}]})",
                {"id 'x' is used twice"}},
        // Numbers are checked against the range of their type before they are converted.
        BadCase{"IntOutOfRange",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"count": 3000000000}}]}]})",
                {"A: LoaderProbe.count: 3000000000 is out of range (-2147483648 to 2147483647)"}},
        BadCase{"FloatOutOfRange",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"speed": -1e39}}]}]})",
                {"A: LoaderProbe.speed: -1e+39 is out of range for a float (at most about 3.4e38)"}},
        BadCase{"NumberBeyondEveryType",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"speed": 1e400}}]}]})",
                {"bad.json:1:", "syntax error"}},
        BadCase{"VectorElementOutOfRange",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"v3": [0, 1e39, 0]}}]}]})",
                {"A: LoaderProbe.v3: a 3-vector [1]: 1e+39 is out of range for a float"}},
        BadCase{"VectorMemberOutOfRange",
                R"({"objects": [{"name": "A", "transform": {"scale": {"y": 1e39}}}]})",
                {"A: Transform.scale: a 3-vector y: 1e+39 is out of range for a float"}},
        BadCase{"ColourByteOutOfRange",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"tint32": [1, 2, 300, 4]}}]}]})",
                {"A: LoaderProbe.tint32: colour byte 2: 300 is out of range (0 to 255)"}},
        BadCase{"ColourByteThatIsNoInteger",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"tint32": [1, 2, 1e300, 4]}}]}]})",
                {"A: LoaderProbe.tint32: colour byte 2: expected a colour byte, got a number 1e+300"}},
        BadCase{"EnumNumberOutOfRange",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"mood": 3000000000}}]}]})",
                {"A: LoaderProbe.mood: unknown value 3000000000 for enumeration LoaderTestMood"}},
        BadCase{"ListElementOutOfRange",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"numbers": [1, -5000000000]}}]}]})",
                {"A: LoaderProbe.numbers: [1]: -5000000000 is out of range"}},
        BadCase{"RecordFieldOutOfRange",
                R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "fields": {"entry": {"count": 10000000000}}}]}]})",
                {"A: LoaderProbe.entry: count: 10000000000 is out of range"}},
        BadCase{"CallArgumentOutOfRange",
                R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "LoaderProbe", "fields": {
                     "onValue": [{"target": "a", "component": "LoaderProbe", "method": "Take", "arg": 3000000000}]}}]}]})",
                {"A: LoaderProbe.onValue: call 0: 3000000000 is out of range"}},
        BadCase{"LayerOutOfRange", R"({"objects": [{"name": "A", "layer": 32}]})", {"A: \"layer\": 32 is out of range (0 to 31)"}},
        BadCase{"LayerThatIsNoInteger", R"({"objects": [{"name": "A", "layer": 2.5}]})",
                {"A: \"layer\": expected a whole number, got 2.5"}},
        BadCase{"KeyTwiceInAnObject", "{\"objects\": [\n{\"name\": \"A\", \"name\": \"B\"}]}",
                {"bad.json:2:15: syntax error: key 'name' appears twice"}},
        BadCase{"LateFailureUndoesEarlierObjects",
                R"({"objects": [{"name": "Fine", "components": [{"type": "LoaderProbe"}]},
                                {"name": "Broken", "components": [{"type": "LoaderProbe", "fields": {"speed": "fast"}}]}]})",
                {"Broken: LoaderProbe.speed: expected a number"}}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// A file placing templates builds what the same file written out in full builds.
struct PlacedCase {
    const char* name;
    // Both texts are the inside of an "objects" array, so one case can hold several roots
    // separated by commas.
    const char* placed;
    const char* flat;
};

class SceneLoaderPlacedTest : public SceneLoaderTest, public ::testing::WithParamInterface<PlacedCase> {};

TEST_P(SceneLoaderPlacedTest, BuildsWhatTheFileWrittenOutBuilds) {
    const PlacedCase& c = GetParam();
    auto placed = SceneDocument::Parse(std::string(R"({"objects": [)") + c.placed + "]}", "placed.json",
                                       &AssetStore::Of(engine));
    auto flat = SceneDocument::Parse(std::string(R"({"objects": [)") + c.flat + "]}", "flat.json",
                                     &AssetStore::Of(engine));
    // The two texts often use different ids for the same object, such as "a" and "root", so the
    // description must not depend on ids. It has to show a reference by what it points to.
    EXPECT_EQ(placed->Describe(), flat->Describe());
    EXPECT_EQ(placed->objectCount(), flat->objectCount());
    EXPECT_EQ(placed->rootCount(), flat->rootCount());
    // The descriptions compare parsed documents only. Building the placed form as well shows that
    // it can be turned into objects and yields the same number of roots.
    auto roots = placed->Build(engine);
    for (SceneObject* r : roots) r->SetHeld(false);
    EXPECT_EQ(roots.size(), flat->rootCount());
}

// The flat form of LoaderPair with ids of its own, for the expected texts.
#define LOADER_PAIR_FLAT(NAME, P)                                                                             \
    R"({"name": ")" NAME R"(", "components": [{"type": "LoaderProbe", "id": ")" P R"(probe", "fields": {"target": ")" P \
    R"(child", "label": "pair", "count": 1}}], "children": [{"name": "Child", "id": ")" P                           \
    R"(child", "components": [{"type": "LoaderProbe", "fields": {"peer": ")" P R"(probe"}}]}]})"

// The flat texts spell out the merge rules. An override replaces just the fields it names: in
// OverridesInside the label changes and speed is added while count stays 1. Added components and
// children follow the template's own. The outermost override wins: count is 1 in LoaderPair, 2 in
// LoaderNest and 3 in the file, so the result is 3, while the label "from nest" from the middle
// level remains. An id written in an override belongs to the file that writes it, so "outside" is
// found there and not in the template.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoaderPlacedTest,
    ::testing::Values(
        PlacedCase{"PlainInstance", R"({"template": "LoaderPair"})", LOADER_PAIR_FLAT("Pair", "")},
        PlacedCase{"RootOverridesAndAdditions",
                   R"({"template": "LoaderPair", "name": "Renamed", "active": false, "layer": 4, "tag": "Player",
                       "transform": {"position": [1, 2, 3]},
                       "components": [{"type": "LoaderProbe", "fields": {"label": "added"}}],
                       "children": [{"name": "Extra"}]})",
                   R"({"name": "Renamed", "active": false, "layer": 4, "tag": "Player", "transform": {"position": [1, 2, 3]},
                       "components": [{"type": "LoaderProbe", "id": "probe", "fields": {"target": "child", "label": "pair", "count": 1}},
                                      {"type": "LoaderProbe", "fields": {"label": "added"}}],
                       "children": [{"name": "Child", "id": "child", "components": [{"type": "LoaderProbe", "fields": {"peer": "probe"}}]},
                                    {"name": "Extra"}]})"},
        PlacedCase{"OverridesInside",
                   R"({"template": "LoaderPair", "overrides": [
                        {"target": "child", "name": "Kid", "active": false, "children": [{"name": "Grandchild"}]},
                        {"target": "probe", "enabled": false, "fields": {"label": "changed", "speed": 3}},
                        {"target": "child", "component": "LoaderProbe", "fields": {"count": 9}}]})",
                   R"({"name": "Pair", "components": [{"type": "LoaderProbe", "id": "probe", "enabled": false,
                                                       "fields": {"target": "child", "label": "changed", "count": 1, "speed": 3}}],
                       "children": [{"name": "Kid", "id": "child", "active": false,
                                     "components": [{"type": "LoaderProbe", "fields": {"peer": "probe", "count": 9}}],
                                     "children": [{"name": "Grandchild"}]}]})"},
        PlacedCase{"ValuesResolveWhereTheyAreWritten",
                   R"({"name": "Outside", "id": "outside", "components": [{"type": "LoaderProbe", "fields": {
                         "target": "a", "peer": "a/childProbe", "entry": {"target": "a/child"},
                         "onPing": [{"target": "a/child", "component": "LoaderProbe", "method": "Ping"}]}}]},
                      {"template": "LoaderPair", "id": "a", "overrides": [{"target": "childProbe", "fields": {"target": "outside"}}]})",
                   R"({"name": "Outside", "id": "outside", "components": [{"type": "LoaderProbe", "fields": {
                         "target": "root", "peer": "cp", "entry": {"target": "child"},
                         "onPing": [{"target": "child", "component": "LoaderProbe", "method": "Ping"}]}}]},
                      {"name": "Pair", "id": "root", "components": [{"type": "LoaderProbe", "id": "probe", "fields": {"target": "child", "label": "pair", "count": 1}}],
                       "children": [{"name": "Child", "id": "child", "components": [
                         {"type": "LoaderProbe", "id": "cp", "fields": {"peer": "probe", "target": "outside"}}]}]})"},
        PlacedCase{"EachInstanceKeepsItsOwnIds", R"({"template": "LoaderPair", "name": "A"}, {"template": "LoaderPair", "name": "B"})",
                   LOADER_PAIR_FLAT("A", "a") ", " LOADER_PAIR_FLAT("B", "b")},
        PlacedCase{"NestedInstancesOuterOverrideLast",
                   R"({"template": "LoaderNest", "overrides": [{"target": "inner/probe", "fields": {"count": 3}}]})",
                   R"({"name": "Nest", "components": [{"type": "LoaderProbe", "fields": {"target": "child"}}], "children": [
                        {"name": "Inner", "components": [{"type": "LoaderProbe", "id": "probe", "fields": {"target": "child", "label": "from nest", "count": 3}}],
                         "children": [{"name": "Child", "id": "child", "components": [{"type": "LoaderProbe", "fields": {"peer": "probe"}}]}]}]})"},
        PlacedCase{"SeveralTrees",
                   R"({"name": "Holder", "children": [{"template": "LoaderGroup"}]},
                      {"template": "LoaderGroup", "overrides": [{"target": "first", "name": "Renamed"}]})",
                   R"({"name": "Holder", "children": [{"name": "First", "id": "f1"},
                        {"name": "Second", "components": [{"type": "LoaderProbe", "fields": {"target": "f1"}}]}]},
                      {"name": "Renamed", "id": "f2"},
                      {"name": "Second", "components": [{"type": "LoaderProbe", "fields": {"target": "f2"}}]})"}),
    [](const ::testing::TestParamInfo<PlacedCase>& info) { return std::string(info.param.name); });

TEST_F(SceneLoaderTest, InstancesReferToTheirOwnObjectsWhenBuiltAndCopied) {
    // LoaderPair is placed directly by the file and again inside LoaderNest, so the ids "probe"
    // and "child" exist twice and have to stay apart.
    auto roots = Load(R"({"objects": [{"template": "LoaderPair", "name": "A"}, {"template": "LoaderNest", "name": "N"}]})");
    ASSERT_EQ(roots.size(), 2u);
    // Works on one built LoaderPair and compares both directions, parent to child and child to
    // parent, with objects of that same tree. A link into another instance would fail.
    auto check = [](SceneObject& pair) {
        SCOPED_TRACE(pair.name());
        auto* probe = pair.FindComponent<Probe>();
        ASSERT_EQ(pair.transform().childCount(), 1);
        SceneObject& child = pair.transform().GetChild(0)->sceneObject();
        EXPECT_EQ(probe->target.get(), &child);
        EXPECT_EQ(child.FindComponent<Probe>()->peer.get(), probe);
    };
    check(*roots[0]);
    SceneObject& inner = roots[1]->transform().GetChild(0)->sceneObject();
    check(inner);
    EXPECT_EQ(inner.FindComponent<Probe>()->label, "from nest");
    EXPECT_EQ(roots[1]->FindComponent<Probe>()->target.get(), &inner.transform().GetChild(0)->sceneObject())
        << "a path of ids reaches into the nested instance";

    // Copies from the template rather than from live objects, so references are resolved by
    // another route and get the same checks.
    auto nest = AssetStore::Of(engine).Load<Template>("LoaderNest");
    SceneObject* copy = Duplicate(engine, nest);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Nest(Clone)");
    SceneObject& copiedInner = copy->transform().GetChild(0)->sceneObject();
    check(copiedInner);
    // The path "inner/child" has to lead into the copy's own nested instance, not into the one
    // loaded earlier.
    EXPECT_EQ(copy->FindComponent<Probe>()->target.get(), &copiedInner.transform().GetChild(0)->sceneObject());
}

TEST_F(SceneLoaderTest, TemplateFilesCheckTheirOwnObjectsAtOnceAndTheTemplatesTheyPlaceOnFirstUse) {
    // Returns the error's text, or an empty string when nothing was thrown. Searching an empty
    // string finds nothing, so a missing error fails the EXPECT_NE checks below.
    auto message = [](auto&& make) {
        try {
            make();
        } catch (const LoadError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_NE(message([] { Template::FromText(R"({"objects": [{"name": "A", "colour": 1}]})", "Own"); })
                  .find("Own: A: unknown key 'colour'"),
              std::string::npos);
    // The template "X" doesn't exist, yet the complaint is about the override's key. That shows
    // the override was checked before anything looked for "X".
    EXPECT_NE(message([] {
                  Template::FromText(R"({"objects": [{"template": "X", "overrides": [{"target": "t", "colour": 1}]}]})", "Own");
              }).find("override 0: unknown key 'colour'"),
              std::string::npos)
        << "an instance's own parts are checked without opening it";
    EXPECT_NE(message([] { Template::FromText(R"({"objects": []})", "Empty"); }).find("at least one object tree"),
              std::string::npos);

    // Naming templates that do not exist yet is fine until the template is used.
    auto later = Template::FromText(R"({"objects": [{"template": "LoaderLater"}]})", "Later");
    // Asking for the document is what opens the placed templates. FromText above accepted the same
    // text because it doesn't look them up.
    EXPECT_NE(message([&] { later->document(&AssetStore::Of(engine)); }).find("unknown template 'LoaderLater'"), std::string::npos);
    // Duplicate turns the same failure into a null result and a logged error instead of an
    // exception. The count of exactly one below also means that the exception caught just before
    // was not logged.
    EXPECT_EQ(Duplicate(engine, later), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);

    // Loading the asset succeeds even though it is part of a cycle; the cycle comes to light when
    // the document is opened.
    auto cycle = AssetStore::Of(engine).Load<Template>("LoaderCycleA");
    EXPECT_NE(message([&] { cycle->document(&AssetStore::Of(engine)); }).find("cycle: LoaderCycleA > LoaderCycleB > LoaderCycleA"),
              std::string::npos);
}

TEST_F(SceneLoaderTest, TemplatesOfSeveralTreesArePlacedButNotCopied) {
    auto roots = Load(R"({"objects": [{"template": "LoaderGroup"}]})");
    ASSERT_EQ(roots.size(), 2u);
    // LoaderGroup's second tree refers to its first by id, so the trees of one instance share a
    // set of ids even though they become separate roots. The roots keep the template's order.
    EXPECT_EQ(roots[1]->FindComponent<Probe>()->target.get(), roots[0]);

    // Taken after the group is loaded, so the comparison below covers just the refused copy.
    const size_t live = engine.objectTable().LiveCount();
    EXPECT_EQ(Duplicate(engine, AssetStore::Of(engine).Load<Template>("LoaderGroup")), nullptr);
    EXPECT_EQ(engine.objectTable().LiveCount(), live);
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "Duplicate: template 'LoaderGroup' holds 2 object trees; only a template of one tree "
                              "can be copied."))
        << testing::PrintToString(log->Texts());
}

// Objects `levels` deep: each level one object named L1, L2... whose only
// child is the next; `innermost` is the last level's entry.
std::string Chain(int levels, const std::string& innermost) {
    // The innermost entry counts as a level, so levels - 1 wrappers are opened here and closed
    // after it. Chain(3, X) gives L1 holding L2 holding X, with two closing "]}". Chain(1, X) is X
    // alone.
    std::string text;
    for (int i = 1; i < levels; ++i) text += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
    text += innermost;
    for (int i = 1; i < levels; ++i) text += "]}";
    return text;
}

// The depth below a root, following first children.
int DepthOf(SceneObject& root, SceneObject** deepest = nullptr) {
    // The root counts as 1, so an object without children has depth 1. Siblings after the first
    // are ignored, which is enough for chains.
    int depth = 1;
    Transform* t = &root.transform();
    while (t->childCount() > 0) t = t->GetChild(0), ++depth;
    if (deepest) *deepest = &t->sceneObject();
    return depth;
}

TEST_F(SceneLoaderTest, TreesAsDeepAsAFileMayNestLoadActivateCopyAndGo) {
    // A file nests each level in an object and its "children" array, inside
    // the file's own object and "objects" array.
    const int levels = (JsonReader::kMaxDepth - 1) / 2;
    // An object at level n sits 2n + 1 deep in the JSON, so 127 levels need a reader limit of at
    // least 255. This stops the test from passing on shallow trees if the limit is lowered.
    ASSERT_GE(levels, 127);
    // "Top" is a level of its own, so the chain below it has levels - 1. Its reference to
    // "deepest" crosses the whole tree and must still resolve.
    const std::string text =
        R"({"objects": [{"name": "Top", "components": [{"type": "LoaderProbe", "fields": {"target": "deepest"}}],
            "children": [)" +
        Chain(levels - 1, R"({"name": "Deepest", "id": "deepest", "active": true})") + "]}]}";
    const size_t liveBefore = engine.objectTable().LiveCount();

    auto roots = Load(text.c_str(), "deep.json");
    ASSERT_EQ(roots.size(), 1u);
    SceneObject* deepest = nullptr;
    EXPECT_EQ(DepthOf(*roots[0], &deepest), levels);
    EXPECT_TRUE(deepest->activeInTree());
    // Refers from the first object in the text to the last, the longest forward reference this
    // file can hold.
    EXPECT_EQ(roots[0]->FindComponent<Probe>()->target.get(), deepest);
    EXPECT_TRUE(roots[0]->FindComponent<Probe>()->started() || roots[0]->FindComponent<Probe>()->created());

    SceneObject* copy = Duplicate(*roots[0]);
    ASSERT_NE(copy, nullptr);
    SceneObject* copiedDeepest = nullptr;
    EXPECT_EQ(DepthOf(*copy, &copiedDeepest), levels);
    EXPECT_EQ(copy->FindComponent<Probe>()->target.get(), copiedDeepest) << "the reference follows the copy";

    // Reads the same text as a template, so a third tree of full depth is made without a live
    // original.
    auto tmpl = Template::FromText(text, "DeepTemplate");
    SceneObject* placed = Duplicate(engine, *tmpl);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(DepthOf(*placed), levels);

    // Only the root is switched off. The deepest object keeps its own active flag, so the change
    // has to travel down the whole chain to reach it.
    roots[0]->SetActive(false);
    EXPECT_FALSE(deepest->activeInTree());
    Frames(1);
    // The count was taken before the load, so each of the three trees must be destroyed down to
    // its last object for it to match again.
    for (SceneObject* go : {roots[0], copy, placed}) engine.DestroyNow(go);
    EXPECT_EQ(engine.objectTable().LiveCount(), liveBefore);

    // One level more is refused as the file is read, in one line naming it.
    const std::string deeper =
        R"({"objects": [)" + Chain(levels + 1, R"({"name": "TooDeep"})") + "]}";
    try {
        // One more level needs 2 * (levels + 1) + 1 nested values, which is past the reader's
        // limit whether that limit is odd or even. The text is one line, hence the
        // "deeper.json:1:" below.
        Load(deeper.c_str(), "deeper.json");
        ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("deeper.json:1:", 0), 0u) << message;
        EXPECT_NE(message.find("nested more than " + std::to_string(JsonReader::kMaxDepth) + " deep"), std::string::npos)
            << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
    EXPECT_EQ(engine.objectTable().LiveCount(), liveBefore);
}

TEST_F(SceneLoaderTest, TreesMadeDeeperThanTheLimitByPlacedTemplatesAreRefused) {
    // Each template is a chain of 80 whose last entry places the next one.
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "LoaderDeep" + std::to_string(i);
        // The last entry of templates 1 and 2 places the next template, and template 3 ends in a
        // plain object. Template 1 is added while template 2 doesn't exist yet, which works
        // because names are looked up on use.
        const std::string last = i < 3 ? R"({"template": "LoaderDeep)" + std::to_string(i + 1) + R"("})"
                                        : std::string(R"({"name": "Bottom"})");
        AssetStore::Of(engine).Add<Template>(
            name, Template::FromText(R"({"objects": [)" + Chain(80, last) + "]}", name));
    }
    // 1 + 79 + 79 + 80 objects deep: within the limit.
    auto fits = SceneDocument::Parse(R"({"objects": [{"name": "Holder", "children": [{"template": "LoaderDeep1"}]}]})",
                                     "fits.json", &AssetStore::Of(engine));
    // The 80th entry of the first two templates is replaced by the root of the next, so they add
    // 79 objects each and the third adds 80. With the holder that makes 239.
    EXPECT_EQ(fits->objectCount(), size_t(1 + 79 + 79 + 80));
    static_assert(1 + 79 + 79 + 80 <= SceneDocument::kMaxTreeDepth);

    // The outer chain adds 59 objects above the 238 of the three templates, 297 deep in total. No
    // single text comes near the JSON reader's limit, so the refusal must come from counting depth
    // across templates. The test needs kMaxTreeDepth to be at least 239 and below 297.
    const std::string tooDeep = R"({"objects": [)" + Chain(60, R"({"template": "LoaderDeep1"})") + "]}";
    try {
        Load(tooDeep.c_str(), "bad.json");
        ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
        const std::string message = e.what();
        // The message may carry a path of very many object names, so the failure output is cut
        // short.
        EXPECT_EQ(message.rfind("bad.json: ", 0), 0u) << message.substr(0, 200);
        EXPECT_NE(message.find("objects nest more than " + std::to_string(SceneDocument::kMaxTreeDepth) + " deep"),
                  std::string::npos)
            << message.substr(0, 300);
    }
}

TEST_F(SceneLoaderTest, MessagesQuoteHugeAndDeepValuesShort) {
    // About a million characters. A message that quoted the value in full would far exceed the 500
    // characters allowed below.
    const std::string huge(1 << 20, 'x');
    std::string nested = "1";
    // 240 arrays plus the six levels that the surrounding text adds come to 246, within what the
    // JSON reader accepts. The error therefore comes from the field's type check, which then has
    // to quote the nested value.
    for (int i = 0; i < 240; ++i) nested = "[" + nested + "]";
    // Takes raw JSON for the inside of "fields". The object has the id "a" so that the event case
    // can name an existing target and fail on its method instead.
    const auto probe = [](const std::string& fields) {
        return R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "LoaderProbe", "fields": {)" + fields +
               "}}]}]}";
    };
    struct Case {
        std::string text;
        const char* start;
    };
    // The long text is put wherever a message may quote it: values, references, enumeration and
    // asset names, keys, types, ids and the object names that make up a path. The case with 100000
    // brackets is different: it is too deep for the reader, so it ends as a positioned syntax
    // error before a field is looked at.
    for (const Case& c : {
             Case{probe(R"("count": ")" + huge + R"(")"), "bad.json: A: LoaderProbe.count: expected an integer, got a string \"xxx"},
             Case{probe(R"("count": )" + std::string(70, '[') + '"' + huge + '"' + std::string(70, ']')),
                  "bad.json: A: LoaderProbe.count: expected an integer, got an array [[[["},
             Case{probe(R"("speed": )" + nested), "bad.json: A: LoaderProbe.speed: expected a number, got an array [[[["},
             Case{probe(R"("speed": )" + std::string(100000, '[') + std::string(100000, ']')), "bad.json:1:"},
             Case{probe(R"("target": ")" + huge + R"(")"), "bad.json: A: LoaderProbe.target: unknown reference 'xxx"},
             Case{probe(R"("mood": ")" + huge + R"(")"), "bad.json: A: LoaderProbe.mood: unknown value \"xxx"},
             Case{probe(R"("tint": "#)" + huge + R"(")"), "bad.json: A: LoaderProbe.tint: bad colour \"#xxx"},
             Case{probe(R"("prefab": ")" + huge + R"(")"), "bad.json: A: LoaderProbe.prefab: unknown asset 'xxx"},
             Case{probe(R"("entry": {")" + huge + R"(": 1})"), "bad.json: A: LoaderProbe.entry: unknown field 'xxx"},
             Case{probe(R"(")" + huge + R"(": 1)"), "bad.json: A: LoaderProbe.xxx"},
             Case{probe(R"("onPing": [{"target": "a", "component": "LoaderProbe", "method": ")" + huge + R"("}])"),
                  "bad.json: A: LoaderProbe.onPing: call 0: unknown operation 'xxx"},
             Case{R"({"objects": [{"name": "A", ")" + huge + R"(": 1}]})", "bad.json: A: unknown key 'xxx"},
             Case{R"({"objects": [{"name": "A", "components": [{"type": ")" + huge + R"("}]}]})",
                  "bad.json: A: component 0: unknown component type 'xxx"},
             Case{R"({"objects": [{"template": ")" + huge + R"("}]})", "bad.json: xxx"},
             Case{R"({"objects": [{"name": "A", "id": ")" + huge + R"(/"}]})", "bad.json: A: \"id\" 'xxx"},
             Case{R"({"objects": [{"name": ")" + huge + R"(", "layer": 99}]})", "bad.json: xxx"},
         }) {
        try {
            Load(c.text.c_str(), "bad.json");
            ADD_FAILURE() << "accepted: " << c.start;
        } catch (const LoadError& e) {
            const std::string message = e.what();
            // The start includes the first few characters of the long value, so a message must
            // still show how it begins and can't simply leave it out.
            EXPECT_EQ(message.rfind(c.start, 0), 0u) << message.substr(0, 300) << "\ndoes not start with: " << c.start;
            // The limit covers the whole message, path and reason included, so shortening just the
            // quoted value isn't enough when an object's name is the long part.
            EXPECT_LT(message.size(), 500u) << message.substr(0, 300);
        }
    }
}

}  // namespace
