/*
 * Checks the rectangle arithmetic: anchors, pivot, extra size and offset give a local rectangle
 * and a position, and a changed position gives back the offsets. The later tests carry rectangles
 * on to the screen, with a null camera for a canvas that covers it and a real camera for a canvas
 * placed in front of one.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "zelto/render/Camera.h"
#include "zelto/ui/ScreenRects.h"

using namespace zelto;

namespace {

class RectTransformTest : public testsupport::UiTest {};

// One row of settings with its expected result. The rectangle is measured from the pivot: with
// pivot {1, 1} and size 80 x 80 it starts at {-80, -80}.
struct LayoutCase {
    const char* name;
    Vector2 lowerLeftAnchor, upperRightAnchor, pivot, extraSize, pivotOffset;
    Rect rect;             // local rectangle
    Vector2 localPosition;  // in a 400 x 300 parent with its pivot centred
};

TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveTheRectangleAndPosition) {
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {-50, -25, 100, 50}, {10, 20}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {-190, -130, 380, 260}, {0, 0}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {60, 30}, {5, 5}, {0, 0, 60, 30}, {-195, -145}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 40}, {0, 0}, {-200, -40, 400, 40}, {0, 150}},
        {"pivot top-right", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1}, {80, 80}, {0, 0}, {-80, -80, 80, 80}, {0, 0}},
    };
    auto* parent = MakeRect("Parent", nullptr);
    Rt(parent).SetExtraSize({400, 300});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* go = MakeRect(c.name, &parent->transform());
        RectTransform& r = Rt(go);
        r.SetLowerLeftAnchor(c.lowerLeftAnchor);
        r.SetUpperRightAnchor(c.upperRightAnchor);
        r.SetPivot(c.pivot);
        r.SetExtraSize(c.extraSize);
        r.SetPivotOffset(c.pivotOffset);
        // The size is the anchor span times the parent's size, plus the extra size: "stretched
        // with margins" has 400 - 20 = 380 by 300 - 40 = 260.
        EXPECT_EQ(r.rect(), c.rect);
        // The offset counts from the anchor: the bottom-left corner lies at {-200, -150}, so {5,
        // 5} gives {-195, -145}.
        EXPECT_EQ(Vector2::From(r.localPosition), c.localPosition);
    }
}

TEST_F(RectTransformTest, ParentResizeMovesAnchoredChildrenAndHandMovesFlowBack) {
    auto* parent = MakeRect("Parent", nullptr);
    Rt(parent).SetExtraSize({400, 300});
    auto* child = MakeRect("Child", &parent->transform());
    RectTransform& c = Rt(child);
    c.SetLowerLeftAnchor({1, 1});
    c.SetUpperRightAnchor({1, 1});
    c.SetExtraSize({20, 20});
    c.SetPivotOffset({-10, -10});
    // The top-right corner is at {200, 150}; an offset of -10 on both axes gives {190, 140}.
    EXPECT_EQ(Vector2::From(c.localPosition), (Vector2{190, 140}));

    Rt(parent).SetExtraSize({600, 300});  // the corner moves right by 100
    EXPECT_EQ(Vector2::From(c.localPosition), (Vector2{290, 140}));
    EXPECT_EQ(c.pivotOffset(), (Vector2{-10, -10}));

    // No setter of the offset is called, so it has to follow from the position: 250 - 300 = -50
    // and 100 - 150 = -50. The edges lie half the size of 20 to either side, at -60 and -40.
    c.localPosition = {250, 100, 0};  // moved by hand, as a window drag does
    EXPECT_EQ(c.pivotOffset(), (Vector2{-50, -50}));
    EXPECT_EQ(c.lowerLeftFromAnchor(), (Vector2{-60, -60}));
    EXPECT_EQ(c.upperRightFromAnchor(), (Vector2{-40, -40}));
}

TEST_F(RectTransformTest, OffsetsAndSizeWithAnchorsKeepTheOtherEdge) {
    auto* parent = MakeRect("Parent", nullptr);
    Rt(parent).SetExtraSize({400, 300});
    auto* go = MakeRect("Child", &parent->transform());
    RectTransform& r = Rt(go);
    r.SetLowerLeftAnchor({0, 0});
    r.SetUpperRightAnchor({1, 1});
    r.SetExtraSize({0, 0});
    r.SetLowerLeftFromAnchor({10, 20});
    r.SetUpperRightFromAnchor({-30, -40});
    EXPECT_EQ(r.rect().size(), (Vector2{360, 240}));
    Vector3 corners[4];
    r.ReadWorldCorners(corners);
    // Corner 0 is the lower left: -200 + 10 and -150 + 20. Corner 2 is the upper right: 200 - 30
    // and 150 - 40.
    EXPECT_EQ(corners[0], (Vector3{-190, -130, 0}));
    EXPECT_EQ(corners[2], (Vector3{170, 110, 0}));
    // The anchors still span 400, so a width of 100 means an extra width of -300.
    r.SetSizeAlong(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(r.rect().width, 100);
}

TEST_F(RectTransformTest, OverlayCanvasCoversTheScreenInPixels) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* box = MakeRect("Box", &canvas->transform());
    Rt(box).SetLowerLeftAnchor({0, 0});
    Rt(box).SetUpperRightAnchor({0, 0});
    Rt(box).SetPivot({0, 0});
    Rt(box).SetExtraSize({100, 200});
    Rt(box).SetPivotOffset({40, 60});
    EXPECT_EQ(ScreenRects::ScreenRectOf(Rt(box), nullptr), (Rect{40, 60, 100, 200}));

    Vector2 local;
    EXPECT_TRUE(ScreenRects::ScreenToRectLocal(Rt(box), {90, 160}, nullptr, local));
    EXPECT_EQ(local, (Vector2{50, 100}));
    EXPECT_TRUE(ScreenRects::IsScreenPointInside(Rt(box), {41, 61}, nullptr));
    // The right edge, 40 + 100 = 140, is already outside.
    EXPECT_FALSE(ScreenRects::IsScreenPointInside(Rt(box), {140, 61}, nullptr));

    // A screen turned to landscape resizes the canvas on its next update.
    Screen::Of(engine).SetOrientation(ScreenOrientation::LandscapeLeft);
    Canvas::PlaceAllCanvases(engine);
    EXPECT_EQ(Rt(&canvas->sceneObject()).rect().size(), (Vector2{2400, 1080}));
    EXPECT_EQ(ScreenRects::ScreenCenterOf(*box), (Vector2{90, 160}));
}

TEST_F(RectTransformTest, CameraCanvasPointsMapThroughTheCameraAndMissesAreReported) {
    auto* camGo = engine.CreateSceneObject("Camera");
    auto* cam = camGo->Attach<Camera>();
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->drawMode = DrawMode::ThroughCamera;
    canvas->drawCamera = cam;
    canvas->cameraDistance = 10;
    // Places the canvas in front of the camera now, as no frame runs in this test.
    canvas->UpdateRootRect();
    auto* box = MakeBox("Box", &canvas->transform(), {0, 0}, {200, 200});

    // The screen centre is the centre of the canvas, ten units in front of the camera.
    Vector3 world;
    ASSERT_TRUE(ScreenRects::ScreenToRectPlane(Rt(box), {540, 1200}, cam, world));
    EXPECT_NEAR(world.z, 10.0f, 1e-3f);
    EXPECT_NEAR(world.x, 0.0f, 1e-3f);
    auto centre = ScreenRects::ScreenCenterOf(*box);
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->x, 540, 0.05f);
    EXPECT_NEAR(centre->y, 1200, 0.05f);

    // A rectangle seen edge-on, or behind the ray, is not hit.
    Rt(box).localRotation = Quaternion::Euler(0, 90, 0);
    Vector2 local;
    // Turned by 90 degrees about y, the rectangle's plane contains the viewing ray, so there is no
    // single point to return, and local is zero.
    EXPECT_FALSE(ScreenRects::ScreenToRectLocal(Rt(box), {540, 1200}, cam, local));
    EXPECT_EQ(local, Vector2::zero());
}

}  // namespace
