/*
 * Checks cameras, layers, lines and particles by their computed values, with nothing drawn. The
 * fixture fixes the screen size before a camera exists, since aspect, projection and screen points
 * all derive from it. The camera test sends one world point to the screen and back along two
 * routes, while the particle test steps frames of 0.1 s to follow emission, ageing and expiry.
 */
#include <gtest/gtest.h>

#include "support/EngineTest.h"
#include "zelto/Screen.h"
#include "zelto/render/Camera.h"
#include "zelto/render/LayerSet.h"
#include "zelto/render/LineRenderer.h"
#include "zelto/render/ParticleEmitter.h"

using namespace zelto;

namespace {

class CameraTest : public testsupport::EngineTest {
protected:
    CameraTest() { Screen::Of(engine).SetNaturalResolution(1080, 2400); }
};

TEST_F(CameraTest, ScreenPointsRaysAndWorldPointsAgree) {
    auto* go = engine.CreateSceneObject("Cam");
    go->transform().localPosition = {1, 2, -10};
    go->transform().localRotation = Quaternion::Euler(0, 20, 0);
    auto* cam = go->Attach<Camera>();
    cam->fieldOfView = 60;
    EXPECT_FLOAT_EQ(cam->aspect(), 1080.0f / 2400.0f);

    Vector3 world{2, 3, 5};
    Vector3 s = cam->WorldToScreen(world);
    // A positive z means the point is in front of the camera.
    EXPECT_GT(s.z, 0);
    Ray ray = cam->RayThroughScreen(Vector2{s.x, s.y});
    // The ray starts on the near plane and not at the camera, so the expected direction is taken
    // from its own origin.
    Vector3 toWorld = (world - ray.origin).normalized();
    EXPECT_NEAR(Vector3::Dot(toWorld, ray.direction), 1.0f, 1e-5f);
    // The z of the screen point carries the depth, which lets this call recover the point itself
    // and not just its direction.
    Vector3 back = cam->ScreenToWorld(s);
    EXPECT_NEAR(Vector3::Distance(back, world), 0, 1e-3f);

    // The screen centre looks straight ahead.
    Ray centre = cam->RayThroughScreen(Vector2{540, 1200});
    EXPECT_NEAR(Vector3::Dot(centre.direction, go->transform().forward()), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Distance(centre.origin, go->transform().position()), cam->nearPlane, 1e-4f);
    // The top edge of the screen is half the field of view above the axis.
    Ray top = cam->RayThroughScreen(Vector2{540, 2400});
    // fieldOfView is the full vertical angle, so the top edge lies 60 / 2 = 30 degrees above the
    // centre.
    EXPECT_NEAR(Vector3::Angle(top.direction, centre.direction), 30.0f, 1e-3f);
    EXPECT_EQ(cam->projectionMatrix(), Matrix4::Perspective(60, 1080.0f / 2400.0f, 0.3f, 1000));
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledTaggedOneElseTheFirst) {
    EXPECT_EQ(Camera::main(engine), nullptr);
    auto* a = engine.CreateSceneObject("A")->Attach<Camera>();
    EXPECT_EQ(Camera::main(engine), a);
    auto* b = engine.CreateSceneObject("B")->Attach<Camera>();
    b->sceneObject().tag = "PrimaryCamera";
    // The tag wins over creation order: A was made first but has no tag.
    EXPECT_EQ(Camera::main(engine), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(engine), a);
    a->sceneObject().SetActive(false);
    // B is still disabled and A's object is now inactive, so no camera is left to choose.
    EXPECT_EQ(Camera::main(engine), nullptr);
    b->depthOutput |= DEPTH_OUTPUT_DEPTH | DEPTH_OUTPUT_DEPTH_AND_NORMALS;
    EXPECT_EQ(b->depthOutput, 3);
}

TEST_F(CameraTest, LayersLinesAndParticles) {
    EXPECT_EQ(LayerSet::LayerByName("UI"), 5);
    EXPECT_EQ(LayerSet::LayerByName("Default"), 0);
    EXPECT_EQ(LayerSet::LayerByName("Nope"), -1);
    EXPECT_EQ(LayerSet::LayerName(5), "UI");

    auto* go = engine.CreateSceneObject("Line");
    go->transform().localPosition = {0, 1, 0};
    auto* line = go->Attach<LineRenderer>();
    line->AssignPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    line->SetWidthRamp(0.2f, 0.1f);
    line->pointsInWorldSpace = false;
    EXPECT_EQ(line->pointCount(), 3);
    // In local space the object's position is added: (1, 1, 0) + (0, 1, 0).
    EXPECT_EQ(line->WorldPosition(2), (Vector3{1, 2, 0}));
    // Halfway between the start width of 0.2 and the end width of 0.1.
    EXPECT_FLOAT_EQ(line->widthProfile.Evaluate(0.5f), 0.15f);
    line->SetPointCount(2);
    // Index 2 is past the new count of 2. Reading there gives zero and not the old third point.
    EXPECT_EQ(line->GetPosition(2), Vector3::zero());

    auto* ps = engine.CreateSceneObject("Smoke")->Attach<ParticleEmitter>();
    ps->main.particleLifetime = 1;
    ps->emission.ratePerSecond = 10;
    Gradient g;
    // Red turns to blue over the particle's life, and alpha falls from 1 to 0 alongside.
    g.SetStops({{Color::red(), 0}, {Color::blue(), 1}}, {{1, 0}, {0, 1}});
    ps->colorByAge.enabled = true;
    ps->colorByAge.color = g;
    Frames(5, 0.1f);  // starts playing on its first frame
    EXPECT_TRUE(ps->isEmitting());
    // 5 frames of 0.1 s at 10 particles a second give 5, and none has reached its lifetime of 1 s.
    EXPECT_EQ(ps->liveCount(), 5);
    ps->emission.enabled = false;  // emitted particles live out their lifetime
    Frames(5, 0.1f);
    EXPECT_GT(ps->liveCount(), 0);
    Color oldest = ps->ParticleColor(0);
    // More blue than red means the oldest particle is past the middle of its life.
    EXPECT_GT(oldest.b, oldest.r);
    // With these frames 1.1 s have passed since emission stopped, longer than the 1 s lifetime, so
    // even the youngest particle is gone.
    Frames(6, 0.1f);
    EXPECT_EQ(ps->liveCount(), 0);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
}

}  // namespace
