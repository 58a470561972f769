/*
 * Checks how a safe area given in pixels becomes fractional anchors for two bars and a list of
 * panels. Each test sets the screen if it needs other than the default, builds a scene from JSON
 * text with Load, steps frames so the manager lays out, and compares anchors, colours and log
 * entries. Load must come after the screen settings and before any use of the root and manager it
 * stores. Tests that set no screen expect a safe area from 100 to 2300 on a height of 2400.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/SafeAreaManager.h"
#include "support/EngineTest.h"
#include "zelto/SceneLoader.h"
#include "zelto/Screen.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RectTransform.h"

using namespace zelto;

namespace {

// A manager with its two bars and one constrained panel, as a scene file gives them.
std::string ManagerScene(const std::string& managerFields, const std::string& extraChildren = "") {
    // The ids top, bottom and panel are what the manager's field text refers to. extraChildren is
    // pasted directly after the panel object, so it must begin with a comma. The panel starts at
    // anchors 0.3 and 0.6, which no test expects, so a panel left untouched cannot pass.
    return R"({"objects": [
      {"name": "SafeArea", "id": "root", "transform": {"type": "RectTransform"},
       "components": [{"type": "SafeAreaManager", "fields": )" +
           managerFields + R"(}],
       "children": [
         {"name": "Top", "id": "top", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]},
         {"name": "Bottom", "id": "bottom", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]},
         {"name": "Panel", "id": "panel", "transform": {"type": "RectTransform", "lowerLeftAnchor": [0.3, 0.3], "upperRightAnchor": [0.6, 0.6]}})" +
           extraChildren + R"(
       ]}
    ]})";
}

// Two different bar colours, so that swapped bars would show up in the colour checks.
const std::string kWired = R"({"topArea": "top", "bottomArea": "bottom",
    "topAreaColor": [1, 0, 0, 1], "bottomAreaColor": [0, 0, 1, 1],
    "safeAreaRects": [{"rectTransform": "panel", "top": true, "bottom": true}]})";

// Holds pointers into the scene loaded last. After DestroyNow(root) they dangle until the next
// Load, so nothing may be read through them in between.
class SafeAreaTest : public testsupport::EngineTest {
protected:
    // Builds the scene (screen settings first: the manager reads them when created).
    void Load(const std::string& text) {
        auto roots = SceneDocument::Parse(text, "safe-area.json")->Build(engine);
        // Releasing the roots is enough for the results of the creation step, such as its log
        // messages, to be checked right after Load; the start step needs a frame.
        for (SceneObject* r : roots) r->SetHeld(false);
        root = roots.at(0);
        manager = root->FindComponent<SafeAreaManager>();
    }
    // The name must be that of a direct child with a RectTransform: the result is dereferenced
    // without a check.
    RectTransform& Rt(const char* name) { return *static_cast<RectTransform*>(root->transform().Find(name)); }
    Image& Img(const char* name) { return *Rt(name).sceneObject().FindComponent<Image>(); }

    // The trace adds the object's name to a failure, since the lines below are the same for every
    // rectangle compared.
    static void ExpectAnchors(RectTransform& r, Vector2 min, Vector2 max) {
        SCOPED_TRACE(r.sceneObject().name());
        EXPECT_FLOAT_EQ(r.lowerLeftAnchor().x, min.x);
        EXPECT_FLOAT_EQ(r.lowerLeftAnchor().y, min.y);
        EXPECT_FLOAT_EQ(r.upperRightAnchor().x, max.x);
        EXPECT_FLOAT_EQ(r.upperRightAnchor().y, max.y);
    }

    SceneObject* root = nullptr;
    SafeAreaManager* manager = nullptr;
};

TEST_F(SafeAreaTest, PortraitLayoutFollowsSafeAreaLessMargin) {
    struct Case {
        int margin;
        float bottom, top;  // the safe area used, in pixels
    };
    // With margin 20 the used area runs from 100 + 20 = 120 to 2300 - 20 = 2280, so the panel's
    // anchors are 0.05 and 0.95. Margin 150 counts as 100 and gives 200 and 2200.
    for (Case c : {Case{0, 100, 2300}, Case{20, 120, 2280}, Case{150, 200, 2200}}) {  // the margin tops out at 100
        SCOPED_TRACE(c.margin);
        Screen::Of(engine).SetNaturalResolution(1080, 2400);
        Screen::Of(engine).SetNaturalSafeArea({0, 100, 1080, 2200});
        // substr(1) drops the opening brace of kWired so that the margin can go in front of its
        // fields; the brace must therefore stay its first character.
        Load(ManagerScene(R"({"SafeAreaMargin": )" + std::to_string(c.margin) + ", " + kWired.substr(1)));
        Frames(1);
        ExpectAnchors(Rt("Panel"), {0, c.bottom / 2400}, {1, c.top / 2400});
        ExpectAnchors(Rt("Top"), {0, c.top / 2400}, {1, 1});
        ExpectAnchors(Rt("Bottom"), {0, 0}, {1, c.bottom / 2400});
        EXPECT_EQ(Img("Top").color, Color::red());
        EXPECT_EQ(Img("Bottom").color, Color::blue());
        engine.DestroyNow(root);
    }
}

TEST_F(SafeAreaTest, PortraitFollowsSideInsetsLandscapeSpansFullWidth) {
    // A side notch in landscape: natural top/bottom insets of 80 become x = 80 there.
    Screen::Of(engine).SetNaturalResolution(1080, 2400);
    // Position, then size: the right edge is 40 + 1000 = 1040 and the top edge 80 + 2240 = 2320.
    Screen::Of(engine).SetNaturalSafeArea({40, 80, 1000, 2240});
    Load(ManagerScene(kWired));
    Frames(1);
    ExpectAnchors(Rt("Panel"), {40.0f / 1080, 80.0f / 2400}, {1040.0f / 1080, 2320.0f / 2400});

    // Rotation reaches the layout in the next frame.
    Screen::Of(engine).SetOrientation(ScreenOrientation::LandscapeLeft);
    // The screen reports the turned area at once; only the layout waits for a frame.
    ASSERT_FLOAT_EQ(Screen::Of(engine).safeArea().x, 80);
    const Rect s = Screen::Of(engine).safeArea();
    Frames(1);
    // The panel spans 0 to 1 although the safe area starts at x = 80, because side insets are not
    // applied in landscape. Heights are now divided by 1080, the short side.
    ExpectAnchors(Rt("Panel"), {0, s.y / 1080}, {1, s.topEdge() / 1080});
    ExpectAnchors(Rt("Top"), {0, s.topEdge() / 1080}, {1, 1});
    ExpectAnchors(Rt("Bottom"), {0, 0}, {1, s.y / 1080});
}

TEST_F(SafeAreaTest, AnchorsAreWrittenOnlyWhenSomethingChanged) {
    Load(ManagerScene(kWired));
    Frames(1);
    Rt("Panel").SetLowerLeftAnchor({0.5f, 0.5f});  // an outside write survives frames without a change
    Frames(3);
    ExpectAnchors(Rt("Panel"), {0.5f, 0.5f}, {1, 2300.0f / 2400});
    // The top edge becomes 150 + 2100 = 2250. This change makes the manager write both anchors
    // again, which also puts the panel's x back from 0.5 to 0.
    Screen::Of(engine).SetNaturalSafeArea({0, 150, 1080, 2100});
    Frames(1);
    ExpectAnchors(Rt("Panel"), {0, 150.0f / 2400}, {1, 2250.0f / 2400});
}

TEST_F(SafeAreaTest, AddSafeAreaRectAppliesAtOnceAndOnlyTheAskedEdges) {
    Load(ManagerScene(R"({"topArea": "top", "bottomArea": "bottom"})"));
    // Before the manager's start: the entry and the bars are laid out at once all the same.
    manager->AddSafeAreaRect(&Rt("Panel"), true, false);
    ASSERT_EQ(manager->safeAreaRects.size(), 1u);
    // The bottom edge was not asked for, so it goes to the screen's edge at 0 instead of keeping
    // the panel's own 0.3.
    ExpectAnchors(Rt("Panel"), {0, 0}, {1, 2300.0f / 2400});
    ExpectAnchors(Rt("Top"), {0, 2300.0f / 2400}, {1, 1});
    manager->AddSafeAreaRect(&Rt("Panel"), false, true);  // added twice: constrained twice, the last wins
    EXPECT_EQ(manager->safeAreaRects.size(), 2u);
    // The second entry frees the top, which goes to 1, and so undoes what the first entry wrote.
    ExpectAnchors(Rt("Panel"), {0, 100.0f / 2400}, {1, 1});
}

TEST_F(SafeAreaTest, BarColoursAndVisibility) {
    Load(ManagerScene(kWired));
    Frames(1);
    manager->SetAreaColors(Color::green(), Color::cyan());
    EXPECT_EQ(Img("Top").color, Color::green());
    EXPECT_EQ(Img("Bottom").color, Color::cyan());

    // Colours written to the fields reach the bars in the next frame.
    manager->topAreaColor = Color::magenta();
    Frames(1);
    EXPECT_EQ(Img("Top").color, Color::magenta());

    manager->SetAreasEnabled(true, false);
    EXPECT_TRUE(Img("Top").enabled());
    EXPECT_FALSE(Img("Bottom").enabled());
    Frames(1);
    // A hidden bar is still laid out and keeps its colour, so it is right when shown again.
    ExpectAnchors(Rt("Bottom"), {0, 0}, {1, 100.0f / 2400});
    EXPECT_EQ(Img("Bottom").color, Color::cyan());
}

TEST_F(SafeAreaTest, MissingBarsAreFoundFromTheTwoImagesOrReported) {
    const char* kWarning = "Either topArea or bottomArea is null. Programmatically getting the required references.";
    const char* kError = "SafeAreaManager must have exactly two children with Image components attached.";

    Load(ManagerScene(R"({"bottomAreaColor": [0, 1, 0, 1]})"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, kWarning));
    // No level is given here, so the error text must be absent at every level.
    EXPECT_FALSE(log->Contains(kError));
    EXPECT_EQ(manager->topArea.get(), &Rt("Top"));
    EXPECT_EQ(manager->bottomArea.get(), &Rt("Bottom"));
    EXPECT_EQ(Img("Bottom").color, Color::green());
    engine.DestroyNow(root);

    // A third image: the search gives up, the bars stay uncoloured, rectangles are still laid out.
    log->Clear();
    Load(ManagerScene(R"({"safeAreaRects": [{"rectTransform": "panel", "top": true, "bottom": false}]})",
                      R"(, {"name": "Logo", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]})"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, kWarning));
    EXPECT_TRUE(log->Contains(LogLevel::Error, kError));
    EXPECT_EQ(log->Count(LogLevel::Error), 2u);  // and the creation step's own stop
    Frames(2);
    // Later frames do not repeat the search or its errors.
    EXPECT_EQ(log->Count(LogLevel::Error), 2u);
    EXPECT_EQ(Img("Top").color, Color::white());
    ExpectAnchors(Rt("Panel"), {0, 0}, {1, 2300.0f / 2400});
}

TEST_F(SafeAreaTest, DestroyedEntryStopsThePassThere) {
    Load(ManagerScene(kWired, R"(,
         {"name": "Gone", "transform": {"type": "RectTransform"}},
         {"name": "After", "transform": {"type": "RectTransform"}})"));
    Frames(1);
    RectTransform& gone = Rt("Gone");
    manager->AddSafeAreaRect(&gone, true, true);
    engine.DestroyNow(&gone.sceneObject());
    // Leaves just the messages of the next call to be counted.
    log->Clear();
    manager->AddSafeAreaRect(&Rt("After"), true, true);
    // The list still holds the dead entry, and the pass started by this call stops there with one
    // error, before it reaches the new last entry.
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    ExpectAnchors(Rt("After"), {0.5f, 0.5f}, {0.5f, 0.5f});  // after the dead entry: untouched

    Screen::Of(engine).SetNaturalSafeArea({0, 150, 1080, 2100});
    Frames(1);
    ExpectAnchors(Rt("Panel"), {0, 150.0f / 2400}, {1, 2250.0f / 2400});  // before it: updated
    ExpectAnchors(Rt("Top"), {0, 2250.0f / 2400}, {1, 1});
    ExpectAnchors(Rt("After"), {0.5f, 0.5f}, {0.5f, 0.5f});
}

}  // namespace
