/*
 * Checks that a fader moves the alpha of its renderers' materials over time and switches them
 * between an opaque and a transparent setup. The fixture builds each fader over one shared asset,
 * and tests flip IsVisible, run frames, then read the fade ratio, the colour's alpha and the
 * setup. Materials are read through the renderer's slot, since the fader works on a copy per
 * renderer and leaves the asset alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/ContentTestSupport.h"
#include "content/FadeObject.h"
#include "support/EngineTest.h"
#include "zelto/Engine.h"

using zelto::ShaderValueType;

namespace {

class FadeObjectTest : public testsupport::EngineTest {
protected:
    std::shared_ptr<zelto::Material> asset =
        contenttest::MakeMaterial(contenttest::MakeShader({{"_Color", ShaderValueType::Color}}), "Rock");

    // A fader over one renderer of the shared asset; held while its fields are set, as a loader does.
    FadeObject* Make(bool visible, float duration = 1.0f, const std::string& name = "Pile") {
        auto* go = engine.CreateSceneObject(name);
        // While held, the object does not start, so the fields below are in place when it does.
        // Releasing it applies the starting setup at once, which is why tests can check a material
        // without running a frame.
        go->SetHeld(true);
        auto* fader = go->Attach<FadeObject>();
        fader->IsVisible = visible;
        fader->FadeDuration = duration;
        fader->RenderersToFade = {contenttest::AddRenderer(go, asset)};
        go->SetHeld(false);
        return fader;
    }
    static zelto::Material& MaterialOf(FadeObject* f) { return *f->RenderersToFade[0]->slotMaterial(); }
    // The setup a material is in: "opaque" or "transparent", checked value by value.
    static std::string Setup(const zelto::Material& m) {
        // Each value has to agree. A switch that changed the blend factors but left the draw queue
        // behind matches neither setup and comes out as "mixed".
        const bool opaque = m.GetInt("_SrcBlend") == 1 && m.GetInt("_DstBlend") == 0 && m.GetInt("_ZWrite") == 1 &&
                            !m.KeywordOn("_ALPHABLEND_ON") && m.rawDrawQueue() == -1;
        const bool transparent = m.GetInt("_SrcBlend") == 5 && m.GetInt("_DstBlend") == 10 &&
                                 m.GetInt("_ZWrite") == 0 && m.KeywordOn("_ALPHABLEND_ON") &&
                                 m.rawDrawQueue() == 3000;
        const bool neverOn = !m.KeywordOn("_ALPHATEST_ON") && !m.KeywordOn("_ALPHAPREMULTIPLY_ON");
        if (!neverOn) return "bad keywords";
        return opaque ? "opaque" : transparent ? "transparent" : "mixed";
    }
};

TEST_F(FadeObjectTest, StartsInTheSetupItsFlagAsksFor) {
    auto* shown = Make(true);
    auto* hidden = Make(false, 1.0f, "Hidden");
    EXPECT_FLOAT_EQ(MaterialOf(shown).color().a, 1.0f);
    EXPECT_EQ(Setup(MaterialOf(shown)), "opaque");
    EXPECT_FLOAT_EQ(MaterialOf(hidden).color().a, 0.0f);
    EXPECT_EQ(Setup(MaterialOf(hidden)), "transparent");
    // Each renderer got its own copy; the asset is untouched.
    EXPECT_NE(&MaterialOf(shown), asset.get());
    EXPECT_FLOAT_EQ(asset->color().a, 1.0f);
    EXPECT_EQ(asset->rawDrawQueue(), -1);
}

TEST_F(FadeObjectTest, AFadeInTurnsOpaqueOnTheFrameTheSummedTimeReachesTheDuration) {
    // At 4, 8 and 16 frames a second the frames sum to exactly one second.
    for (int fps : {4, 8, 16, 60}) {
        SCOPED_TRACE(fps);
        auto* fader = Make(false, 1.0f, "Pile" + std::to_string(fps));
        fader->IsVisible = true;
        const float dt = 1.0f / float(fps);
        int frames = 0;
        // The cap of twice the expected frames ends the loop if the fade never finishes. The setup
        // is checked before each frame, so turning opaque early fails too.
        while (fader->fadeRatio() < 1 && frames < 2 * fps) {
            EXPECT_EQ(Setup(MaterialOf(fader)), "transparent");
            Frames(1, dt);
            ++frames;
        }
        EXPECT_LE(frames, fps + 1);
        EXPECT_GE(frames, fps);
        EXPECT_FLOAT_EQ(MaterialOf(fader).color().a, 1.0f);
        EXPECT_EQ(Setup(MaterialOf(fader)), "opaque");
        engine.DestroyNow(&fader->sceneObject());
    }
}

TEST_F(FadeObjectTest, AFadeOutFromPartWayTakesThatPartOfTheDuration) {
    auto* fader = Make(false, 2.0f);
    // Places the fade at 0.4 without running it there. The flag is already false, so the next
    // frame fades out from that point.
    fader->SetInitialOpacity(0.4f);
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(fader->fadeRatio(), 0.35f);  // 0.1 s of 2 s
    EXPECT_EQ(Setup(MaterialOf(fader)), "transparent");
    // Each frame takes 0.1 / 2 = 0.05, so the remaining 0.35 is gone after seven of these frames.
    // The other eight show that the ratio stays at 0 and does not go negative.
    Frames(15, 0.1f);  // 0.8 s = 0.4 x 2 s in all
    EXPECT_NEAR(fader->fadeRatio(), 0.0f, 1e-6f);
    EXPECT_NEAR(MaterialOf(fader).color().a, 0.0f, 1e-6f);

    // Reversed mid-way, it comes back from where it is.
    fader->IsVisible = true;
    // Two frames add 2 x 0.05 = 0.1 to a ratio that had stopped at 0. Time spent waiting at the
    // bottom must not delay the return.
    Frames(2, 0.1f);
    EXPECT_NEAR(fader->fadeRatio(), 0.1f, 1e-6f);
}

TEST_F(FadeObjectTest, ADurationOfZeroOrLessFadesAtOnce) {
    // Zero would divide by zero and a negative duration would run the fade backwards if either
    // were used as a plain rate, so one frame must be enough in both directions.
    for (float duration : {0.0f, -1.0f}) {
        SCOPED_TRACE(duration);
        auto* fader = Make(false, duration, "Instant" + std::to_string(duration));
        fader->IsVisible = true;
        Frames(1);
        EXPECT_FLOAT_EQ(MaterialOf(fader).color().a, 1.0f);
        EXPECT_EQ(Setup(MaterialOf(fader)), "opaque");
        fader->IsVisible = false;
        Frames(1);
        EXPECT_FLOAT_EQ(MaterialOf(fader).color().a, 0.0f);
        EXPECT_EQ(Setup(MaterialOf(fader)), "transparent");
    }
}

TEST_F(FadeObjectTest, ObjectsThatShareAMaterialFadeApartAndIdleOnesTouchNothing) {
    auto* a = Make(true, 1.0f, "A");
    auto* b = Make(true, 1.0f, "B");
    a->IsVisible = false;
    Frames(5, 0.1f);
    // Five frames of 0.1 s over a duration of 1 s take half of the opacity.
    EXPECT_NEAR(MaterialOf(a).color().a, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(MaterialOf(b).color().a, 1.0f);
    EXPECT_EQ(Setup(MaterialOf(b)), "opaque");

    // b is idle: a value written behind its back stays.
    MaterialOf(b).SetColor(zelto::Color{1, 0, 0, 0.25f});
    Frames(3, 0.1f);
    EXPECT_FLOAT_EQ(MaterialOf(b).color().a, 0.25f);
}

TEST_F(FadeObjectTest, MaterialsWithoutAColourGetTheSetupAndEmptyEntriesAreSkipped) {
    auto bare = contenttest::MakeMaterial(contenttest::MakeShader({}), "Bare");
    auto* go = engine.CreateSceneObject("Pile");
    go->SetHeld(true);
    auto* fader = go->Attach<FadeObject>();
    fader->IsVisible = false;
    // The empty entry comes first, to show that skipping it does not end the loop before the real
    // renderer.
    fader->RenderersToFade = {nullptr, contenttest::AddRenderer(go, bare)};
    go->SetHeld(false);
    // No frame has run yet, so the warning comes from releasing the object. The index it names is
    // the position in the list.
    EXPECT_EQ(log->Texts(zelto::LogLevel::Warning),
              std::vector<std::string>{"FadeObject on 'Pile': RenderersToFade[0] is empty and is skipped."});
    zelto::Material& m = *fader->RenderersToFade[1]->slotMaterial();
    EXPECT_EQ(Setup(m), "transparent");
    fader->IsVisible = true;
    // Two seconds, enough for the default duration. There is no colour to follow here, so only the
    // setup shows that the fade finished.
    Frames(20, 0.1f);
    EXPECT_EQ(Setup(m), "opaque");
}

}  // namespace
