// The type registry: declaring types needs no JSON library, a registered
// base is known whichever type registers first, a transform type is known
// from its C++ type (the loader makes no component to find out), types with
// readers of their own, and enumeration names kept in one table.

#include "zelto/TypeRegistry.h"
// Right after the registry header alone: it must not bring the JSON library.
#if defined(INCLUDE_NLOHMANN_JSON_HPP_) || defined(INCLUDE_NLOHMANN_JSON_FWD_HPP_)
#error "zelto/TypeRegistry.h includes the JSON library"
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "zelto/Duplicate.h"
#include "zelto/FieldReader.h"
#include "zelto/SceneLoader.h"

using namespace zelto;

namespace registrytest {

// Base type for the registration tests. The registry learns of speed and Walk below, but not of
// walks, which is left unregistered.
class Walker : public SwitchableComponent {
public:
    float speed = 1;
    int walks = 0;
    void Walk() { ++walks; }
};

class Runner : public Walker {
public:
    float burst = 2;
};

// Counts constructions and never goes down, so it also notices an object that was made and thrown
// away at once. Tests must set it to 0 before they compare it.
int gMade = 0;  // components made of the two types below

// Registered without naming Transform as its base.
class CountedTransform : public Transform {
public:
    CountedTransform() { ++gMade; }
    float bend = 0;
};

class Counted : public SwitchableComponent {
public:
    Counted() { ++gMade; }
};

// A field type that isn't built in: it is loaded through ReadCode, registered further down.
struct Code {
    std::string text;
};
// Declared as a value type like Code but given no reader, so that loading such a field brings out
// the error for it.
struct Unread {
    int n = 0;
};

class Holder : public SwitchableComponent {
public:
    Code code;
    Unread unread;
};

// Accepts only a JSON string. The added "#" is the proof that this reader ran: "abc" in the file
// becomes "#abc" in the field.
void ReadCode(const Json& v, Code& out, LoadContext&) {
    if (!v.is_string()) ThrowKind("a code text", v);
    out.text = "#" + v.get<std::string>();
}

enum class Gait { Walk, Trot, Gallop };
// The one table behind both the direct lookups by NameIn and ValueIn and the enumeration
// registered as RegistryGait.
constexpr EnumName<Gait> GAIT_NAMES[] = {{"Walk", Gait::Walk}, {"Trot", Gait::Trot}, {"Gallop", Gait::Gallop}};

}  // namespace registrytest

ZELTO_DECLARE_VALUE(registrytest::Code)
ZELTO_DECLARE_VALUE(registrytest::Unread)

using registrytest::Counted;
using registrytest::CountedTransform;
using registrytest::Holder;
using registrytest::Runner;
using registrytest::Walker;

// The derived type registers before its base, in this file's order.
ZELTO_COMPONENT(Runner, "RegistryRunner") {
    // Names a base that registers only afterwards, so the link has to work in either order.
    t.Base<Walker>();
    t.Field("burst", &Runner::burst);
}
ZELTO_COMPONENT(Walker, "RegistryWalker") {
    t.Field("speed", &Walker::speed);
    t.Operation("Walk", &Walker::Walk);
}
// No Base call here, on purpose: the type must still be recognised as a transform.
ZELTO_COMPONENT(CountedTransform, "RegistryCountedTransform") { t.Field("bend", &CountedTransform::bend); }
ZELTO_COMPONENT(Counted, "RegistryCounted") {}
ZELTO_COMPONENT(Holder, "RegistryHolder") {
    t.Field("code", &Holder::code);
    t.Field("unread", &Holder::unread);
}
ZELTO_VALUE_READER(registrytest::Code, registrytest::ReadCode);
ZELTO_ENUM(registrytest::Gait, "RegistryGait", registrytest::GAIT_NAMES);

namespace {

// Returns the registry's own entry, not a copy, because the tests compare addresses.
const TypeInfo& Info(std::string_view name) {
    const TypeInfo* info = TypeRegistry::Instance().Find(name);
    EXPECT_NE(info, nullptr) << name;
    return *info;
}

TEST(TypeRegistry, ABaseIsKnownWhicheverTypeRegistersFirst) {
    const TypeInfo& runner = Info("RegistryRunner");
    const TypeInfo& walker = Info("RegistryWalker");
    EXPECT_EQ(runner.base(), &walker);
    EXPECT_EQ(&walker, &TypeInfoOf<Walker>());
    EXPECT_NE(runner.FindField("speed"), nullptr) << "the base's fields";
    EXPECT_NE(runner.FindOperation("Walk"), nullptr) << "and operations";
    std::vector<std::string> names;
    runner.ForEachField([&](const FieldInfo& f) { names.push_back(f.name); });
    // Runner itself registers only burst; speed comes from Walker and is visited before it.
    EXPECT_EQ(names, (std::vector<std::string>{"speed", "burst"})) << "bases first";
    EXPECT_TRUE(runner.Is(walker));
    // The relation runs one way: a Runner is a Walker, but not the reverse.
    EXPECT_FALSE(walker.Is(runner));
    EXPECT_EQ(walker.base(), nullptr);
}

TEST(TypeRegistry, TransformTypesAreKnownFromTheirCppType) {
    EXPECT_TRUE(Info("RegistryCountedTransform").isTransform) << "without naming Transform as its base";
    EXPECT_TRUE(Info("Transform").isTransform);
    EXPECT_FALSE(Info("RegistryCounted").isTransform);
    EXPECT_FALSE(Info("RegistryWalker").isTransform);
}

class TypeRegistryLoadTest : public testsupport::EngineTest {
protected:
    // Runs before each test body, so a count left by an earlier test doesn't matter.
    TypeRegistryLoadTest() { registrytest::gMade = 0; }
    // The message of a file's load error ("" when it loads).
    std::string LoadError(const std::string& text) {
        // Covers both parsing and building, as either may throw. What was built stays in the
        // engine, so a test can look for it after the call. The exception type is written with its
        // namespace because this method's name hides it.
        try {
            for (SceneObject* root : SceneDocument::Parse(text, "t.json")->Build(engine)) root->SetHeld(false);
        } catch (const zelto::LoadError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(TypeRegistryLoadTest, TheLoaderMakesNoComponentToAskWhatAType) {
    auto doc = SceneDocument::Parse(R"({"objects": [
      {"name": "Bent", "transform": {"type": "RegistryCountedTransform", "position": [1, 0, 0], "bend": 3},
       "components": [{"type": "RegistryCounted"}]}]})",
                                    "ok.json");
    EXPECT_EQ(registrytest::gMade, 0) << "parsing checks the types without making any";
    auto roots = doc->Build(engine);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(registrytest::gMade, 2) << "one transform and one component, the objects' own";
    // Checks the real type of the transform that was made, not just the name in the registry.
    auto* bent = dynamic_cast<CountedTransform*>(&roots[0]->transform());
    ASSERT_NE(bent, nullptr);
    EXPECT_FLOAT_EQ(bent->bend, 3.0f);
    EXPECT_EQ(bent->localPosition, (Vector3{1, 0, 0}));

    struct Case {
        const char* text;
        const char* message;
    };
    // The two opposite mistakes: a transform type listed among the components, and a component
    // type given as the transform. The expected messages carry the file name and the object's
    // name.
    for (const Case& c : {
             Case{R"({"objects": [{"name": "A", "components": [{"type": "RegistryCountedTransform"}]}]})",
                  "t.json: A: RegistryCountedTransform: a transform type goes in the object's \"transform\""},
             Case{R"({"objects": [{"name": "B", "transform": {"type": "RegistryCounted"}}]})",
                  "t.json: B: transform: 'RegistryCounted' does not derive from Transform"},
         }) {
        // Needed because the build above left the count at 2. Zero after the failed load means
        // that the type was rejected before any object of it was made.
        registrytest::gMade = 0;
        EXPECT_EQ(LoadError(c.text), c.message);
        EXPECT_EQ(registrytest::gMade, 0) << c.text;
    }
}

TEST_F(TypeRegistryLoadTest, TypesWithTheirOwnReaderAreReadByItAndCopiedWithClones) {
    ASSERT_EQ(LoadError(R"({"objects": [{"name": "H", "components": [
        {"type": "RegistryHolder", "fields": {"code": "abc"}}]}]})"),
              "");
    // Finds the component that the successful load above left in the engine.
    auto* holder = engine.FindFirst<Holder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->code.text, "#abc");
    auto* copy = Duplicate(holder->sceneObject())->FindComponent<Holder>();
    // One "#" and not two: the clone copies the finished value and doesn't send it through the
    // reader again.
    EXPECT_EQ(copy->code.text, "#abc");

    // A number fails the reader's string check, and the message names the file, object, component
    // and field.
    EXPECT_EQ(LoadError(R"({"objects": [{"name": "H", "components": [
        {"type": "RegistryHolder", "fields": {"code": 5}}]}]})"),
              "t.json: H: RegistryHolder.code: expected a code text, got an integer 5");
    const std::string unread = LoadError(R"({"objects": [{"name": "H", "components": [
        {"type": "RegistryHolder", "fields": {"unread": 1}}]}]})");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix. The rest of the message is not compared.
    EXPECT_EQ(unread.rfind("t.json: H: RegistryHolder.unread: no reader is registered for ", 0), 0u) << unread;
}

TEST(EnumNames, OneTableGivesNamesValuesAndTheRegisteredEnumeration) {
    using registrytest::Gait;
    using registrytest::GAIT_NAMES;
    static_assert(NameIn(GAIT_NAMES, Gait::Trot, "?") == "Trot", "usable at compile time");
    // The value 9 is in no row of the table, so the fallback text comes back.
    EXPECT_EQ(NameIn(GAIT_NAMES, static_cast<Gait>(9), "NONE"), "NONE");
    Gait g = Gait::Walk;
    EXPECT_TRUE(ValueIn(GAIT_NAMES, "Gallop", g));
    EXPECT_EQ(g, Gait::Gallop);
    EXPECT_FALSE(ValueIn(GAIT_NAMES, "gallop", g)) << "names are exact";
    // A failed lookup leaves the output alone, so a caller can set a default before it asks.
    EXPECT_EQ(g, Gait::Gallop) << "unchanged when unknown";

    const EnumInfo* info = TypeRegistry::Instance().FindEnum(typeid(Gait));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "RegistryGait");
    for (const EnumName<Gait>& n : GAIT_NAMES) {
        // No Gait has the value -1, so a lookup that failed to write its result would be noticed.
        int value = -1;
        EXPECT_TRUE(info->Find(n.name, value));
        EXPECT_EQ(value, static_cast<int>(n.value));
        EXPECT_EQ(info->NameOf(value), n.name);
    }
    int value = 0;
    // A JSON number is taken as the value itself, here 2 for Gallop, while a string has to be a
    // known name.
    EXPECT_TRUE(ParseEnum(*info, Json(2), value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(ParseEnum(*info, Json("Canter"), value));
}

}  // namespace
