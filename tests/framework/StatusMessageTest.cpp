#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/AppStatics.h"
#include "framework/SafeAreaManager.h"
#include "framework/StatusMessage.h"
#include "support/EngineTest.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneLoader.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/Text.h"

using namespace zelto;

namespace {

// What the line shows after a frame.
struct Shown {
    std::string text;
    float alpha;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) { return os << '"' << s.text << "\" @ " << s.alpha; }

class StatusMessageTest : public testsupport::EngineTest {
protected:
    StatusMessageTest() { AppStatics::Of(engine).Reset(); }
    ~StatusMessageTest() override { AppStatics::Of(engine).Reset(); }

    Shown Now() {
        StatusMessage* s = StatusMessage::Instance(engine);
        return {s->messageText()->text, s->canvasGroup()->alpha};
    }
    // Steps frames and records what each one leaves on the line.
    std::vector<Shown> Record(int frames, float dt = 1.0f / 60.0f) {
        std::vector<Shown> out;
        for (int i = 0; i < frames; ++i) {
            engine.Step(dt);
            out.push_back(Now());
        }
        return out;
    }
};

// The eleven steps of a fade: exact tenths, down to 0.0 shown for a frame.
std::vector<float> Tenths() {
    std::vector<float> t;
    for (int k = 10; k >= 0; --k) t.push_back(static_cast<float>(k / 10.0));
    return t;
}

TEST_F(StatusMessageTest, InstanceIsMadeOncePerSceneFromTheTemplateAndStartsHidden) {
    StatusMessage* first = StatusMessage::Instance(engine);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(StatusMessage::Instance(engine), first);
    EXPECT_EQ(Now(), (Shown{"", 0.0f}));
    first->Display("Hello", false);

    // A scene switch takes the instance with it; the next use makes a fresh one.
    engine.ReplaceActiveScene(std::make_unique<Scene>("Next"));
    Frames(1);
    StatusMessage* second = StatusMessage::Instance(engine);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->sceneObject().scene(), &engine.activeScene());
    EXPECT_EQ(Now(), (Shown{"", 0.0f}));
}

TEST_F(StatusMessageTest, MissingTemplateGivesNoneSilently) {
    AssetStore::Of(engine).Add<Template>("StatusMessage", nullptr);  // the store lacks it
    StatusMessage* s = StatusMessage::Instance(engine);
    EXPECT_EQ(s, nullptr);
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(StatusMessageTest, FadeIsOneSecondThenElevenFramesAtAnyFrameRate) {
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.25f}) {
        SCOPED_TRACE(dt);
        StatusMessage::Instance(engine)->Display("Tracking lost", true);
        const double shownAt = engine.time().time();
        std::vector<float> alphas;
        double firstStepAt = -1;
        while (Now().text == "Tracking lost") {
            engine.Step(dt);
            if (Now().text.empty()) break;
            alphas.push_back(Now().alpha);
            if (firstStepAt < 0 && Now().alpha < 1) firstStepAt = engine.time().time();
        }
        // The frame after 0.0 was shown clears the text; the alpha stays 0.
        EXPECT_EQ(Now(), (Shown{"", 0.0f}));
        EXPECT_FALSE(StatusMessage::Instance(engine)->isFading());
        ASSERT_GE(alphas.size(), 11u);
        std::vector<float> tail(alphas.end() - 11, alphas.end());
        EXPECT_EQ(tail, Tenths());
        for (size_t i = 0; i + 11 < alphas.size(); ++i) EXPECT_EQ(alphas[i], 1.0f);
        // 0.9 comes one frame after the wait of a second has ended.
        EXPECT_GE(firstStepAt - shownAt, 1.0 + dt - 1e-6);
        EXPECT_LT(firstStepAt - shownAt, 1.0 + 2 * dt + 1e-6);
    }
}

TEST_F(StatusMessageTest, DisplaySequences) {
    struct Call {
        int atFrame;  // frames stepped before the call
        const char* message;
        bool fadeOut;
    };
    struct Case {
        const char* name;
        std::vector<Call> calls;
        Shown end;  // after three seconds
        bool fadedOnce;  // the line went through the full fade at some point
    };
    const Case cases[] = {
        // A fading message never replaces one on screen, fading or persistent.
        {"fade then fade", {{0, "A", true}, {10, "B", true}}, {"", 0.0f}, true},
        {"persistent then fade", {{0, "A", false}, {10, "B", true}}, {"A", 1.0f}, false},
        {"cleared then fade", {{0, "", false}, {10, "B", true}}, {"", 0.0f}, true},
        // Any call that gets past the drop stops the running fade.
        {"persistent during the fade", {{0, "A", true}, {63, "B", false}}, {"B", 1.0f}, false},
        {"persistent during the wait", {{0, "A", true}, {30, "B", false}}, {"B", 1.0f}, false},
        {"clear during the fade", {{0, "A", true}, {63, "", false}}, {"", 0.0f}, false},
        // After a fade the line is empty, so the next fading message is taken.
        {"fade after a fade", {{0, "A", true}, {80, "B", true}}, {"", 0.0f}, true},
        // An empty fading message runs the whole fade with an empty text.
        {"empty fade", {{0, "", true}}, {"", 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppStatics::Of(engine).Reset();
        engine.ReplaceActiveScene(std::make_unique<Scene>(c.name));
        StatusMessage* line = StatusMessage::Instance(engine);
        std::vector<Shown> trace;
        size_t next = 0;
        for (int frame = 0; frame < 180; ++frame) {
            while (next < c.calls.size() && c.calls[next].atFrame == frame) {
                line->Display(c.calls[next].message, c.calls[next].fadeOut);
                ++next;
            }
            engine.Step(1.0f / 60.0f);
            trace.push_back(Now());
        }
        EXPECT_EQ(trace.back(), c.end);
        // The fade's mid steps show on screen only when a fade ran to its end.
        bool sawMidStep = false;
        for (const Shown& s : trace) sawMidStep |= s.alpha == 0.5f;
        EXPECT_EQ(sawMidStep, c.fadedOnce);
    }
}

TEST_F(StatusMessageTest, DroppedFadeLeavesTheFirstFadeUntouched) {
    StatusMessage::Instance(engine)->Display("A", true);
    const std::vector<Shown> alone = Record(90);

    AppStatics::Of(engine).Reset();
    engine.ReplaceActiveScene(std::make_unique<Scene>("Again"));
    StatusMessage::Instance(engine)->Display("A", true);
    std::vector<Shown> withB = Record(30);
    StatusMessage::Instance(engine)->Display("B", true);
    for (const Shown& s : Record(60)) withB.push_back(s);
    EXPECT_EQ(withB, alone);
}

TEST_F(StatusMessageTest, PanelRegistersForTheTopConstraintWithTheScenesSafeAreaManager) {
    auto roots = SceneDocument::Parse(R"({"objects": [
      {"name": "SafeArea", "transform": {"type": "RectTransform"},
       "components": [{"type": "SafeAreaManager"}],
       "children": [
         {"name": "Top", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]},
         {"name": "Bottom", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]}]}]})",
                                      "safe.json")
                     ->Build(engine);
    for (SceneObject* r : roots) r->SetHeld(false);
    auto* manager = roots[0]->FindComponent<SafeAreaManager>();

    StatusMessage* line = StatusMessage::Instance(engine);
    auto* panel = dynamic_cast<RectTransform*>(line->transform().GetChild(0));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(manager->safeAreaRects.size(), 1u);
    EXPECT_EQ(manager->safeAreaRects[0].rectTransform.get(), panel);
    EXPECT_TRUE(manager->safeAreaRects[0].top);
    EXPECT_FALSE(manager->safeAreaRects[0].bottom);
    EXPECT_FLOAT_EQ(panel->lowerLeftAnchor().y, 0.0f);
    EXPECT_FLOAT_EQ(panel->upperRightAnchor().y, 2300.0f / 2400.0f);
}

}  // namespace
