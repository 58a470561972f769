/*
 * Checks the mission's characters and props through their public handlers, which write animator
 * flags, start particles, fade rock piles or move a drill. Character puts a component beside an
 * animator running the controller of the given name, and Flag reads that animator back after each
 * call. Fader supplies objects that can fade. The references between characters and props are set
 * by the tests, and one test leaves them out to check the errors.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/Astronaut.h"
#include "content/ContentTestSupport.h"
#include "content/DrillController.h"
#include "content/Drone.h"
#include "content/FadeObject.h"
#include "content/Fissure.h"
#include "content/OxygenTank.h"
#include "content/RockPileController.h"
#include "support/EngineTest.h"
#include "zelto/AssetStore.h"
#include "zelto/Engine.h"
#include "zelto/anim/Animator.h"
#include "zelto/anim/AnimatorGraph.h"
#include "zelto/anim/StateBehaviour.h"
#include "zelto/render/ParticleEmitter.h"

using zelto::LogLevel;

namespace {

class MissionCharactersTest : public testsupport::EngineTest {
protected:
    // A character on an object whose animator runs the shipped controller.
    template <class T>
    T* Character(const std::string& controller) {
        // The one name serves both as the object's name and as the key the graph is loaded by.
        auto* go = engine.CreateSceneObject(controller);
        auto* a = go->Attach<zelto::Animator>();
        a->SetGraph(zelto::AssetStore::Of(engine).Load<zelto::AnimatorGraph>(controller));
        // Flag reads whichever animator was set last, so a test that makes two characters can only
        // query the second.
        animator = a;
        return go->Attach<T>();
    }
    bool Flag(const char* name) const { return animator->GetBool(name); }

    FadeObject* Fader(const std::string& name, bool visible) {
        auto* go = engine.CreateSceneObject(name);
        // Held until the fields are set, so the fader starts with its renderer list and flag
        // already known.
        go->SetHeld(true);
        auto* f = go->Attach<FadeObject>();
        f->IsVisible = visible;
        f->RenderersToFade = {contenttest::AddRenderer(go, material)};
        go->SetHeld(false);
        return f;
    }

    std::shared_ptr<zelto::Material> material =
        contenttest::MakeMaterial(contenttest::MakeShader({{"_Color", zelto::ShaderValueType::Color}}), "Rock");
    zelto::Animator* animator = nullptr;
};

TEST_F(MissionCharactersTest, TheDroneScansWhilePressedAndKeepsFacingAfterwards) {
    auto* drone = Character<Drone>("Drone");
    Frames(1);
    // Reads the three flags together in one fixed order, facing, scanning, laser, so a comparison
    // also catches a flag that should not have moved.
    auto flags = [&] {
        return std::vector<bool>{Flag("IsFacingObject"), Flag("IsScanning"), Flag("IsShowingLaser")};
    };
    drone->HandleVirtualButtonPressed();
    EXPECT_EQ(flags(), (std::vector<bool>{true, true, true}));
    drone->HandleVirtualButtonReleased();
    EXPECT_EQ(flags(), (std::vector<bool>{true, false, false}));
    drone->SetAnimationScanning(false);  // false leaves the facing alone
    EXPECT_EQ(flags(), (std::vector<bool>{true, false, false}));
    // Pressed again so that all three flags are set before the exit step has to clear them.
    drone->HandleVirtualButtonPressed();
    drone->OnExit();
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false}));
}

TEST_F(MissionCharactersTest, TheAstronautWavesUntilTheAnimatorOrTheExitStepStopsIt) {
    auto* astronaut = Character<Astronaut>("Astronaut");
    auto* drill = engine.CreateSceneObject("Drill")->Attach<DrillController>();
    astronaut->Drill = drill;
    Frames(1);
    astronaut->HandleVirtualButtonPressed();
    // The release must not end the wave, so the flag is still set after it; here it takes the call
    // to SetAnimationWavingOff.
    astronaut->HandleVirtualButtonReleased();
    EXPECT_TRUE(Flag("IsWaving"));
    astronaut->SetAnimationWavingOff();
    EXPECT_FALSE(Flag("IsWaving"));

    astronaut->StartDrilling();
    EXPECT_TRUE(Flag("IsDrilling"));
    EXPECT_FALSE(drill->IsDrilling);  // the animator flag and the drill are apart
    astronaut->SetAnimationIsDrillingToTrue();
    EXPECT_TRUE(drill->IsDrilling);
    astronaut->SetAnimationIsDrillingToFalse();
    EXPECT_FALSE(drill->IsDrilling);
    // Stopping the drill leaves the animator flag as StartDrilling set it, so the separation holds
    // in both directions.
    EXPECT_TRUE(Flag("IsDrilling"));
}

TEST_F(MissionCharactersTest, TheDrillEffectThrowsParticlesAndFadesThePileBothWays) {
    auto* astronaut = Character<Astronaut>("Astronaut");
    auto* smoke = engine.CreateSceneObject("Smoke")->Attach<zelto::ParticleEmitter>();
    auto* rocks = engine.CreateSceneObject("Rocks")->Attach<zelto::ParticleEmitter>();
    // Off before the first frame, so emission seen later can only come from the effect being
    // switched on.
    smoke->main.playOnStart = rocks->main.playOnStart = false;
    FadeObject* pileFader = Fader("RockPile", false);
    // The controller sits on the same object as the pile's fader, while the grabbable rock is
    // reached through a transform and has a fader on its own object.
    auto* pile = pileFader->sceneObject().Attach<RockPileController>();
    FadeObject* rockFader = Fader("GrabbableRock", false);
    pile->GrabbableRock = &rockFader->transform();
    astronaut->DrillEffectSmoke = smoke;
    astronaut->DrillEffectRocks = rocks;
    astronaut->RockPile = pile;
    Frames(1);

    astronaut->SetAnimationDrillEffectOn();
    EXPECT_TRUE(smoke->isEmitting());
    EXPECT_TRUE(rocks->isEmitting());
    EXPECT_TRUE(pileFader->IsVisible);
    EXPECT_TRUE(rockFader->IsVisible);
    // Enough frames at the default step for both fades to finish.
    Frames(70);
    EXPECT_FLOAT_EQ(pileFader->fadeRatio(), 1.0f);
    EXPECT_FLOAT_EQ(rockFader->fadeRatio(), 1.0f);

    astronaut->SetAnimationDrillEffectOff();
    EXPECT_FALSE(smoke->isEmitting());
    EXPECT_TRUE(smoke->isPlaying());  // not stopped: what was thrown up lives out its lifetime
    EXPECT_TRUE(rocks->isPlaying());
    EXPECT_FALSE(pileFader->IsVisible);
    EXPECT_FALSE(rockFader->IsVisible);
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(MissionCharactersTest, MissingReferencesAreErrorsAndTheStepStops) {
    auto* astronaut = Character<Astronaut>("Astronaut");
    Frames(1);
    astronaut->HandleVirtualButtonPressed();
    // The smoke is the first missing field met and the step ends there, so the unset rocks and
    // pile are not reported.
    astronaut->SetAnimationDrillEffectOn();
    astronaut->SetAnimationIsDrillingToTrue();
    // The exit step meets the missing drill as well, but that field has already been reported by
    // the call before it.
    astronaut->OnExit();
    for (int frame = 0; frame < 5; ++frame) astronaut->SetAnimationIsDrillingToTrue();  // as an update name does
    // One error per missing field, not one per call.
    EXPECT_EQ(log->Texts(LogLevel::Error),
              (std::vector<std::string>{"Astronaut: DrillEffectSmoke is not set.", "Astronaut: Drill is not set."}));
    EXPECT_TRUE(Flag("IsWaving"));  // the exit step stopped at the missing drill

    // A pile without a grabbable rock, or a rock without a fader, fades alone.
    FadeObject* pileFader = Fader("RockPile", false);
    auto* pile = pileFader->sceneObject().Attach<RockPileController>();
    // GrabbableRock is still unset here. Below it points to an object without a fader; neither
    // case may log an error.
    pile->FadeIn();
    pile->GrabbableRock = &engine.CreateSceneObject("PlainRock")->transform();
    pile->FadeOut();
    EXPECT_FALSE(pileFader->IsVisible);
    // Still the two errors from before, so a missing rock or fader is accepted as a normal setup.
    EXPECT_EQ(log->Count(LogLevel::Error), 2u);
}

TEST_F(MissionCharactersTest, TheDrillMovesLinearlyAndRestsUnwritten) {
    struct Case {
        const char* name;
        float dt;
        // The percentage moves by three times the frame time, out or back. Two frames of 0.05 s
        // give 2 x 0.15 = 0.3, and one frame back leaves 0.15. A one-second frame would add 3 and
        // is held at 1.
        int outFrames;    // frames with IsDrilling set
        int backFrames;   // then frames with it cleared
        float expected;
    };
    const Case cases[] = {
        {"a third of a second brings it out", 1.0f / 30.0f, 10, 0, 1.0f},
        {"cleared at 0.3 it is back 0.1 s later", 0.05f, 2, 2, 0.0f},
        {"cleared at 0.3, half way back", 0.05f, 2, 1, 0.15f},
        {"a one-second frame clamps at 1", 1.0f, 1, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* go = engine.CreateSceneObject(c.name);
        go->transform().localScale = {2, 2, 2};
        auto* drill = go->Attach<DrillController>();
        // Idle frames before any drilling: the percentage is 0, yet the scale of 2 must survive,
        // so the drill may not write its resting value on start.
        Frames(3, c.dt);
        EXPECT_EQ(go->transform().localScale, (zelto::Vector3{2, 2, 2}));  // kept until it first moves
        drill->IsDrilling = true;
        Frames(c.outFrames, c.dt);
        // The flag stays set when a case has no way back. Clearing it there would send the drill
        // inwards during the resting frames below.
        drill->IsDrilling = c.backFrames == 0;
        Frames(c.backFrames, c.dt);
        EXPECT_NEAR(drill->lerpPercentage(), c.expected, 1e-5f);
        EXPECT_NEAR(go->transform().localScale.x, c.expected, 1e-5f);
        // Only the ends of the range count as rest. The 0.15 case is still moving and would
        // rightly overwrite the scale.
        if (c.expected == 1.0f || c.expected == 0.0f) {
            go->transform().localScale = {5, 5, 5};  // at rest nothing is written
            Frames(2, c.dt);
            EXPECT_EQ(go->transform().localScale, (zelto::Vector3{5, 5, 5}));
        }
        engine.DestroyNow(go);
    }
}

TEST_F(MissionCharactersTest, TheOxygenTankEntersWithoutItsDetail) {
    auto* go = engine.CreateSceneObject("OxygenTank");
    animator = go->Attach<zelto::Animator>();
    // "IsDetailOn" defaults to true here, so finding it false later proves that the enter step
    // cleared it.
    animator->SetGraph(zelto::AnimatorGraph::FromJson(zelto::Json::parse(R"({
      "parameters": [{"name": "IsDetailOn", "type": "Bool", "default": true}, {"name": "DoEnter", "type": "Trigger"}],
      "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [{"name": "Idle"}]}]})"),
                                                      "Tank", zelto::AssetStore::Of(engine)));
    auto* tank = go->Attach<OxygenTank>();
    int entered = 0;
    tank->OnEnterEvent = [&] { ++entered; };
    Frames(1, 0.1f);
    EXPECT_TRUE(Flag("IsDetailOn"));
    // Ten more frames bring game time to 1.1, one second after the start at 0.1, which is when the
    // enter step runs.
    Frames(10, 0.1f);
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(Flag("IsDetailOn"));
    tank->HandleVirtualButtonPressed();
    EXPECT_TRUE(Flag("IsDetailOn"));
    tank->HandleVirtualButtonReleased();
    EXPECT_FALSE(Flag("IsDetailOn"));
    tank->ShowDetail();
    EXPECT_TRUE(Flag("IsDetailOn"));
    tank->HideDetail();
    EXPECT_FALSE(Flag("IsDetailOn"));
}

TEST_F(MissionCharactersTest, TheFissureSwapsItsParticleGradient) {
    auto* go = engine.CreateSceneObject("Fissure");
    auto* particles = go->Attach<zelto::ParticleEmitter>();
    auto* fissure = go->Attach<Fissure>();
    // Both stops carry the same colour, so evaluating anywhere along the gradient gives exactly
    // that colour and the checks need no tolerance.
    fissure->particleGradientNormal.colorStops = {{zelto::Color::green(), 0}, {zelto::Color::green(), 1}};
    fissure->particleGradientPressed.colorStops = {{zelto::Color::red(), 0}, {zelto::Color::red(), 1}};
    fissure->HandleVirtualButtonPressed();
    // The mode is checked as well, since a gradient stored while another mode is selected would
    // not be the one evaluated.
    EXPECT_EQ(particles->colorByAge.color.mode, zelto::ColorOrGradient::Mode::Gradient);
    EXPECT_EQ(particles->colorByAge.color.Evaluate(0.5f), zelto::Color::red());
    fissure->HandleVirtualButtonReleased();
    EXPECT_EQ(particles->colorByAge.color.Evaluate(0.5f), zelto::Color::green());

    auto* lone = engine.CreateSceneObject("Lone")->Attach<Fissure>();
    // Without an emitter on its object the press must log an error naming that object and return
    // without touching any particles.
    lone->HandleVirtualButtonPressed();
    EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{"Fissure: no particle system on 'Lone'."});
}

}  // namespace
