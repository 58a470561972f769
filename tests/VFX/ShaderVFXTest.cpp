/*
 * Checks how ShaderVFX plays its properties over time into a material shared by the target's
 * renderers, and how the MaterialUtil helpers treat missing input. The fixture builds a target
 * with two renderers and an effect that points at it, and counts the start and end events. Tests
 * then set properties, call Play and step the engine by fixed frames, comparing material values
 * with ones worked out by hand. Steps of 0.25 s and 0.5 s are exact in binary, so checks right on
 * a boundary are reliable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VFX/MaterialUtil.h"
#include "VFX/ShaderVFX.h"
#include "content/ContentTestSupport.h"
#include "support/EngineTest.h"
#include "zelto/Engine.h"

using zelto::ShaderValueType;
using zelto::Vector4;

namespace {

class ShaderVFXTest : public testsupport::EngineTest {
protected:
    // The asset that effects are given. Its shader declares the names that the tests animate;
    // "_Nope" and "_Missing" are left out on purpose.
    std::shared_ptr<zelto::Material> effect = contenttest::MakeMaterial(
        contenttest::MakeShader({{"_Progress", ShaderValueType::Float},
                                 {"_Origin", ShaderValueType::Vector},
                                 {"_Color", ShaderValueType::Color},
                                 {"_Width", ShaderValueType::Float}}),
        "Effect");

    // An effect over a target with two renderers; not played on creation unless asked.
    VFX::ShaderVFX* Make(bool playOnCreation = false) {
        target = engine.CreateSceneObject("Target");
        renderers = {contenttest::AddRenderer(target, nullptr),
                     contenttest::AddRenderer(engine.CreateSceneObject("Part", &target->transform()), nullptr)};
        auto* go = engine.CreateSceneObject("Effect");
        // Held while it is set up, so that the fields and listeners are in place when the creation
        // step runs. With playOnCreation the start event has already been counted when Make
        // returns.
        go->SetHeld(true);
        auto* vfx = go->Attach<VFX::ShaderVFX>();
        vfx->TargetObject = target;
        vfx->EffectMaterial = effect;
        vfx->PlayOnCreation = playOnCreation;
        vfx->OnEffectStarted.AddListener([this] { ++started; });
        vfx->OnReachedEnd.AddListener([this] { ++ends; });
        go->SetHeld(false);
        return vfx;
    }
    // Reads the effect's working copy, not the asset. That copy is null for an effect without a
    // target, so this needs one that has played on its renderers.
    float Progress(VFX::ShaderVFX* vfx) const { return vfx->sharedMaterial()->GetFloat("_Progress"); }

    zelto::SceneObject* target = nullptr;
    std::vector<zelto::Renderer*> renderers;
    int started = 0;
    int ends = 0;
};

TEST_F(ShaderVFXTest, AnEffectWithoutAnimatedPropertiesEndsOnItsFirstFrame) {
    auto* vfx = Make(true);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(vfx->isPlaying());
    Frames(1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(vfx->isPlaying());
    // The effect has stopped, so further frames must not report the end again.
    Frames(3);
    EXPECT_EQ(ends, 1);

    // With Loop each of the three frames reaches the end of a zero-length run, adding 3 to the 1
    // counted before.
    vfx->Loop = true;
    vfx->Play();
    Frames(3);
    EXPECT_EQ(ends, 4);  // every frame
    EXPECT_TRUE(vfx->isPlaying());
}

TEST_F(ShaderVFXTest, PropertiesHoldTheirStartUntilTheDelayThenMoveToTheirEnd) {
    auto* vfx = Make();
    // The numbers are start, end, delay and duration. "_Progress" is done at 0.5 + 1 = 1.5 s and
    // "_Width" at 3 + 0 = 3 s, so the effect lasts 3 s, the later of the two.
    vfx->DynamicScalarProperties = {{"_Progress", 0, 1, 0.5f, 1.0f}, {"_Width", 2, 4, 3.0f, 0}};
    vfx->Play();
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(Progress(vfx), 0);  // still in its delay
    EXPECT_FLOAT_EQ(vfx->sharedMaterial()->GetFloat("_Width"), 4);  // duration 0: its end at once, delay or not
    Frames(2, 0.25f);                                                // 0.75 s
    // (0.75 - 0.5) / 1 = 0.25 of the way from 0 to 1.
    EXPECT_FLOAT_EQ(Progress(vfx), 0.25f);
    Frames(5, 0.25f);  // 2 s: the first is done, but the second's delay keeps the effect going
    EXPECT_FLOAT_EQ(Progress(vfx), 1);
    EXPECT_EQ(ends, 0);
    // The time is now exactly 3 s. The end needs a time beyond it, so it comes one frame later, at
    // 3.25 s.
    Frames(4, 0.25f);  // 3 s: not yet past the end
    EXPECT_EQ(ends, 0);
    Frames(1, 0.25f);
    EXPECT_EQ(ends, 1);
}

TEST_F(ShaderVFXTest, TheCubicCurveIsASmoothStep) {
    auto* vfx = Make();
    vfx->TransitionMode = VFX::TransitionMode::CUBIC;
    vfx->DynamicScalarProperties = {{"_Progress", 10, 20, 0, 1}};
    vfx->Play();
    Frames(1, 0.25f);
    // 3t² - 2t³ at t = 0.25 is 0.1875 - 0.03125 = 0.15625, and 10 + 10 * 0.15625 = 11.5625.
    EXPECT_FLOAT_EQ(Progress(vfx), 11.5625f);  // 0.15625 of the way
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(Progress(vfx), 15);  // exactly half way
}

TEST_F(ShaderVFXTest, PlayWhilePlayingChangesNothingAndStopThenPlayStartsAfresh) {
    auto* vfx = Make();
    vfx->StaticScalarProperties = {{"_Width", 7}};
    vfx->DynamicScalarProperties = {{"_Progress", 0, 1, 0, 1}};
    vfx->Play();
    Frames(2, 0.25f);
    // A marker: the static value is 7, so a 1 that survives the second Play shows that nothing was
    // written again.
    vfx->sharedMaterial()->SetFloat("_Width", 1);
    vfx->Play();
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(vfx->animationTime(), 0.5f);
    EXPECT_FLOAT_EQ(vfx->sharedMaterial()->GetFloat("_Width"), 1);  // no static values written again

    // Sets the time to 0 without a new start event, unlike Stop followed by Play below, which
    // counts a start and writes the static and start values again.
    vfx->RewindAndPlay();  // only the time
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(vfx->animationTime(), 0);

    vfx->Stop();
    EXPECT_FALSE(vfx->isPlaying());
    vfx->Play();
    EXPECT_EQ(started, 2);
    EXPECT_FLOAT_EQ(vfx->sharedMaterial()->GetFloat("_Width"), 7);
    EXPECT_FLOAT_EQ(Progress(vfx), 0);
}

TEST_F(ShaderVFXTest, PauseKeepsTheTimeAndAPlayWithoutRewindGoesOn) {
    auto* vfx = Make();
    // Without the automatic rewind, Play goes on from the time that Pause left.
    vfx->AnimationAutoRewind = false;
    vfx->DynamicScalarProperties = {{"_Progress", 0, 1, 0, 1}};
    vfx->Play();
    Frames(2, 0.25f);
    vfx->Pause();
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(vfx->animationTime(), 0.5f);
    vfx->Play();
    // Play writes the start value although the time stands at 0.5 s; the next frame works from the
    // time again, 0.5 + 0.25 = 0.75.
    EXPECT_FLOAT_EQ(Progress(vfx), 0);  // the start values first
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(Progress(vfx), 0.75f);
}

TEST_F(ShaderVFXTest, AllRenderersShareOneCopyAndVectorsArriveWithWZero) {
    auto* vfx = Make();
    vfx->StaticVectorProperties = {{"_Origin", {1, 2, 3}}};
    vfx->DynamicColors = {{"_Color", {0, 0, 0, 0}, {1, 1, 1, 1}, 0, 1}};
    // Set before Play, so the copy is made from an asset holding nines. The static value must then
    // replace them in the copy alone.
    effect->SetVector("_Origin", {9, 9, 9, 9});
    vfx->Play();
    ASSERT_TRUE(vfx->sharedMaterial());
    EXPECT_NE(vfx->sharedMaterial(), effect);
    for (auto* r : renderers) EXPECT_EQ(r->slotMaterial(), vfx->sharedMaterial());
    EXPECT_EQ(vfx->sharedMaterial()->GetVector("_Origin"), (Vector4{1, 2, 3, 0}));
    EXPECT_EQ(effect->GetVector("_Origin"), (Vector4{9, 9, 9, 9}));  // the asset is untouched

    vfx->DynamicVectorProperties = {{"_Origin", {0, 0, 0}, {2, 4, 6}, 0, 1}};
    Frames(1, 0.5f);
    EXPECT_EQ(vfx->sharedMaterial()->GetVector("_Origin"), (Vector4{1, 2, 3, 0}));
    // Half of the one-second run from 0 to 1.
    EXPECT_FLOAT_EQ(vfx->sharedMaterial()->GetColor("_Color").g, 0.5f);

    // A second play reuses the copy.
    auto copy = vfx->sharedMaterial();
    vfx->Stop();
    vfx->Play();
    EXPECT_EQ(vfx->sharedMaterial(), copy);
}

TEST_F(ShaderVFXTest, WithoutATargetItLogsAnErrorAndStillRunsItsTime) {
    auto* go = engine.CreateSceneObject("Effect");
    go->SetHeld(true);
    auto* vfx = go->Attach<VFX::ShaderVFX>();
    vfx->EffectMaterial = effect;
    // "_Missing" is not in the shader and there is no material to write to, yet the duration of
    // 0.5 s must still count.
    vfx->DynamicScalarProperties = {{"_Progress", 0, 1, 0, 0.5f}, {"_Missing", 0, 1, 0, 0.5f}};
    vfx->OnReachedEnd.AddListener([this] { ++ends; });
    go->SetHeld(false);
    EXPECT_EQ(log->Texts(zelto::LogLevel::Error),
              std::vector<std::string>{"Failed to init renderers material, target object not set!"});
    // PlayOnCreation is not set here, so this also shows that it is on by default.
    EXPECT_TRUE(vfx->isPlaying());
    EXPECT_FALSE(vfx->sharedMaterial());
    // The second frame lands exactly on 0.5 s, which is not yet past the end; the third ends the
    // effect.
    Frames(3, 0.25f);
    EXPECT_EQ(ends, 1);
}

TEST_F(ShaderVFXTest, MaterialUtilSkipsWhatIsMissingAndReplacesEverySlot) {
    auto* go = engine.CreateSceneObject("Thing");
    auto* child = engine.CreateSceneObject("Child", &go->transform());
    auto other = contenttest::MakeMaterial(contenttest::MakeShader({{"_Color", ShaderValueType::Color}}), "Other");
    auto* own = contenttest::AddRenderer(go, other);
    // Three slots, so that a replacement of just the first one would be noticed below.
    own->SetSlotMaterials({other, other, other});
    auto* below = contenttest::AddRenderer(child, other);

    VFX::MaterialUtil::TrySetFloatProperty(nullptr, "_Progress", 1);
    VFX::MaterialUtil::TrySetFloatProperty(effect.get(), "_Nope", 1);
    EXPECT_FALSE(effect->HasProperty("_Nope"));
    // The casts choose the overload, since a bare nullptr would fit either pointer type.
    VFX::MaterialUtil::ApplyAlpha(static_cast<zelto::Renderer*>(nullptr), 0.5f);
    VFX::MaterialUtil::ApplyAlpha(static_cast<zelto::SceneObject*>(nullptr), 0.5f, true);
    VFX::MaterialUtil::ApplyMaterial(go, nullptr, true);
    EXPECT_EQ(own->slotMaterial(), other);

    // The alpha goes into the material itself, not into a copy, so every renderer that uses it is
    // affected, the child's included.
    VFX::MaterialUtil::ApplyAlpha(go, 0.25f, false);
    EXPECT_FLOAT_EQ(other->color().a, 0.25f);

    // The last argument decides whether children are included: with false the child keeps its
    // material, with true it gets the new one.
    VFX::MaterialUtil::ApplyMaterial(go, effect, false);
    EXPECT_EQ(own->slotMaterials(), (std::vector<std::shared_ptr<zelto::Material>>(3, effect)));
    EXPECT_EQ(below->slotMaterial(), other);
    VFX::MaterialUtil::ApplyMaterial(go, effect, true);
    EXPECT_EQ(below->slotMaterial(), effect);
}

}  // namespace
