#include <gtest/gtest.h>

#include "support/EngineTest.h"
#include "zelto/Screen.h"
#include "zelto/render/Camera.h"
#include "zelto/render/LayerMask.h"
#include "zelto/render/LineRenderer.h"
#include "zelto/render/ParticleSystem.h"

using namespace zelto;

namespace {

class CameraTest : public testsupport::EngineTest {
protected:
    CameraTest() { Screen::SetNaturalResolution(1080, 2400); }
};

TEST_F(CameraTest, ScreenPointsRaysAndWorldPointsAgree) {
    auto* go = GameObject::Create("Cam");
    go->transform().localPosition = {1, 2, -10};
    go->transform().localRotation = Quaternion::Euler(0, 20, 0);
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = 60;
    EXPECT_FLOAT_EQ(cam->aspect(), 1080.0f / 2400.0f);

    Vector3 world{2, 3, 5};
    Vector3 s = cam->WorldToScreenPoint(world);
    EXPECT_GT(s.z, 0);
    Ray ray = cam->ScreenPointToRay(Vector2{s.x, s.y});
    Vector3 toWorld = (world - ray.origin).normalized();
    EXPECT_NEAR(Vector3::Dot(toWorld, ray.direction), 1.0f, 1e-5f);
    Vector3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(Vector3::Distance(back, world), 0, 1e-3f);

    // The screen centre looks straight ahead.
    Ray centre = cam->ScreenPointToRay(Vector2{540, 1200});
    EXPECT_NEAR(Vector3::Dot(centre.direction, go->transform().forward()), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Distance(centre.origin, go->transform().position()), cam->nearClipPlane, 1e-4f);
    // The top edge of the screen is half the field of view above the axis.
    Ray top = cam->ScreenPointToRay(Vector2{540, 2400});
    EXPECT_NEAR(Vector3::Angle(top.direction, centre.direction), 30.0f, 1e-3f);
    EXPECT_EQ(cam->projectionMatrix(), Matrix4x4::Perspective(60, 1080.0f / 2400.0f, 0.3f, 1000));
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledTaggedOneElseTheFirst) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto* a = GameObject::Create("A")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), a);
    auto* b = GameObject::Create("B")->AddComponent<Camera>();
    b->gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), a);
    a->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    b->depthTextureMode |= DEPTH_TEXTURE_DEPTH | DEPTH_TEXTURE_DEPTH_NORMALS;
    EXPECT_EQ(b->depthTextureMode, 3);
}

TEST_F(CameraTest, LayersLinesAndParticles) {
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::LayerToName(5), "UI");

    auto* go = GameObject::Create("Line");
    go->transform().localPosition = {0, 1, 0};
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    line->SetWidth(0.2f, 0.1f);
    line->useWorldSpace = false;
    EXPECT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->WorldPosition(2), (Vector3{1, 2, 0}));
    EXPECT_FLOAT_EQ(line->widthCurve.Evaluate(0.5f), 0.15f);
    line->SetPositionCount(2);
    EXPECT_EQ(line->GetPosition(2), Vector3::zero());

    auto* ps = GameObject::Create("Smoke")->AddComponent<ParticleSystem>();
    ps->main.startLifetime = 1;
    ps->emission.rateOverTime = 10;
    Gradient g;
    g.SetKeys({{Color::red(), 0}, {Color::blue(), 1}}, {{1, 0}, {0, 1}});
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = g;
    Frames(5, 0.1f);  // starts playing on its first frame
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 5);
    ps->emission.enabled = false;  // emitted particles live out their lifetime
    Frames(5, 0.1f);
    EXPECT_GT(ps->particleCount(), 0);
    Color oldest = ps->ParticleColor(0);
    EXPECT_GT(oldest.b, oldest.r);
    Frames(6, 0.1f);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
}

}  // namespace
