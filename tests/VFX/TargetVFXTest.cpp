/*
 * Checks that TargetVFX starts when its tracked target appears and writes the target's centre,
 * axes and size into its material, along with the camera, size and matrix helpers around it. The
 * fixture puts the effect below an image target, so a reported status or a changed pose on the
 * observer reaches the effect. Tests of the shader values also start the AR engine, because those
 * values are not written before it runs. The matrix tests use a plain engine fixture and compare
 * with results worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "VFX/ARCameraUtil.h"
#include "VFX/CameraDepthMode.h"
#include "VFX/CameraUtil.h"
#include "VFX/MatrixUtil.h"
#include "VFX/TargetObserverUtil.h"
#include "VFX/TargetVFX.h"
#include "content/ContentTestSupport.h"
#include "platform/trekora/ArTestSupport.h"
#include "trekora/CodetagBehaviour.h"
#include "trekora/TargetObservers.h"
#include "zelto/render/Camera.h"

using trekora::Status;
using trekora::StatusInfo;
using trekora::TargetStatus;
using zelto::ShaderValueType;
using zelto::Vector3;
using zelto::Vector4;

namespace {

class TargetVFXTest : public trekoratest::ArTest {
protected:
    // The five vectors that the effect fills from its target; they read as zero until something is
    // written.
    std::shared_ptr<zelto::Material> effect = contenttest::MakeMaterial(
        contenttest::MakeShader({{"_Center", ShaderValueType::Vector},
                                 {"_AxisX", ShaderValueType::Vector},
                                 {"_AxisY", ShaderValueType::Vector},
                                 {"_AxisZ", ShaderValueType::Vector},
                                 {"_Scale", ShaderValueType::Vector}}),
        "TargetScan");

    // An image target with an effect object below it; configure runs before its creation step.
    template <class Configure>
    VFX::TargetVFX* Make(Configure configure) {
        observer = AddObserver<trekora::ImageTargetBehaviour>("Astronaut");
        observer->Width = 0.247f;
        observer->Height = 0.173f;
        auto* go = engine.CreateSceneObject("Effect", &observer->transform());
        // Held until configure has run, so that what a test sets is already there at the creation
        // step.
        go->SetHeld(true);
        auto* vfx = go->Attach<VFX::TargetVFX>();
        vfx->TargetObject = go;
        vfx->EffectMaterial = effect;
        // Off, so that started counts plays caused by tracking. configure runs later and can turn
        // it on again.
        vfx->PlayOnCreation = false;
        vfx->OnEffectStarted.AddListener([this] { ++started; });
        contenttest::AddRenderer(go, nullptr);
        configure(*vfx);
        go->SetHeld(false);
        return vfx;
    }
    VFX::TargetVFX* Make() {
        return Make([](VFX::TargetVFX&) {});
    }
    // Reads through the vfx member, so a test must store the result of Make there, and the effect
    // must have its material, before calling this.
    Vector4 Shader(const char* name) const { return effect_copy()->GetVector(name); }
    const zelto::Material* effect_copy() const { return vfx->sharedMaterial().get(); }

    trekora::ImageTargetBehaviour* observer = nullptr;
    VFX::TargetVFX* vfx = nullptr;
    int started = 0;
};

// What counts is the step out of NO_POSE. From there TRACKED, EXTENDED_TRACKED and LIMITED start a
// play, while DETECTED does not; a later change between statuses with a pose does not either,
// which is why "detected first" gives 0.
TEST_F(TargetVFXTest, PlaysOnlyWhenATargetComesFromNoPose) {
    struct Case {
        const char* name;
        std::vector<Status> statuses;
        int plays;
    };
    const Case cases[] = {
        {"no pose to tracked", {Status::TRACKED}, 1},
        {"tracked, limited, tracked", {Status::TRACKED, Status::LIMITED, Status::TRACKED}, 1},
        {"detected first", {Status::DETECTED, Status::TRACKED}, 0},
        {"lost and found again", {Status::TRACKED, Status::NO_POSE, Status::EXTENDED_TRACKED}, 2},
        {"limited counts as tracked", {Status::LIMITED}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started = 0;
        vfx = Make();
        for (Status s : c.statuses) {
            observer->ReportStatus({s, StatusInfo::NORMAL});
            // The frame also lets the play finish before the next status, since a Play during a
            // running effect is ignored and would hide a second start.
            Frames(1, DT);  // no animated properties: each play ends on its first frame
        }
        EXPECT_EQ(started, c.plays);
        // The effect is a child of the observer and goes with it, so the next case builds both
        // anew.
        engine.DestroyNow(&observer->sceneObject());
    }
}

TEST_F(TargetVFXTest, ShowDelayPutsOffThePlay) {
    vfx = Make([](VFX::TargetVFX& v) { v.ShowDelay = 0.5f; });
    Frames(1, DT);
    observer->ReportStatus({Status::TRACKED, StatusInfo::NORMAL});
    // Four frames stay short of the 0.5 s delay, and the fifth reaches it.
    Frames(4, DT);
    EXPECT_EQ(started, 0);
    Frames(1, DT);
    EXPECT_EQ(started, 1);

    engine.DestroyNow(&observer->sceneObject());
    // From here on started is not reset: this part raises it from 1 to 2, and the last part must
    // leave it at 2.
    vfx = Make();
    observer->ReportStatus({Status::TRACKED, StatusInfo::NORMAL});
    EXPECT_EQ(started, 2);  // in the same call

    engine.DestroyNow(&observer->sceneObject());
    // With IsTargetShownOnTargetFound off, finding the target starts nothing.
    vfx = Make([](VFX::TargetVFX& v) { v.IsTargetShownOnTargetFound = false; });
    observer->ReportStatus({Status::TRACKED, StatusInfo::NORMAL});
    EXPECT_EQ(started, 2);
}

TEST_F(TargetVFXTest, WithoutAnObserverItWarnsAndWritesNoTargetValues) {
    auto* go = engine.CreateSceneObject("Lonely");
    go->SetHeld(true);
    auto* lonely = go->Attach<VFX::TargetVFX>();
    lonely->TargetObject = go;
    lonely->EffectMaterial = effect;
    go->SetHeld(false);
    EXPECT_EQ(log->Texts(zelto::LogLevel::Warning), std::vector<std::string>{"Trekora Observer not found!"});
    EXPECT_TRUE(lonely->isPlaying());  // PlayOnCreation still plays it
    // Target values are not written before the engine runs, so a zero "_Scale" would say nothing
    // about the missing observer without this start.
    UseSession("", "");
    AddCamera();
    StartEngine();
    EXPECT_EQ(lonely->sharedMaterial()->GetVector("_Scale"), (Vector4{0, 0, 0, 0}));
}

TEST_F(TargetVFXTest, TheCentreAxesAndSizeFollowTheTargetWhileTheEngineRuns) {
    UseSession("", "");
    AddCamera();
    // This test reports no status, so the effect is played by its creation step.
    vfx = Make([](VFX::TargetVFX& v) { v.PlayOnCreation = true; });
    // A quarter turn about y takes the x axis to -z and the z axis to x, and leaves y alone. The
    // axis checks below expect just that.
    observer->transform().SetPose({1, 2, 3}, zelto::Quaternion::Euler(0, 90, 0));
    Frames(1, DT);
    EXPECT_FALSE(ar().IsRunning());
    EXPECT_EQ(Shader("_Center"), (Vector4{0, 0, 0, 0}));  // nothing before the engine runs
    StartEngine();
    Frames(1, DT);
    EXPECT_EQ(Shader("_Center"), (Vector4{1, 2, 3, 0}));
    const Vector4 x = Shader("_AxisX"), z = Shader("_AxisZ");
    EXPECT_NEAR(x.z, -1, 1e-5f);
    EXPECT_NEAR(z.x, 1, 1e-5f);
    // Axes arrive with w 0, and so does the centre, although it is a position.
    EXPECT_EQ(x.w, 0);
    EXPECT_EQ(Shader("_AxisY"), (Vector4{0, 1, 0, 0}));
    // Width and height of the image target as set in Make; a flat target has no third size.
    EXPECT_EQ(Shader("_Scale"), (Vector4{0.247f, 0.173f, 0, 0}));

    // Centre (0, 1, 0) on a target scaled by 2: two units up the target's up.
    vfx->Center = {0, 1, 0};
    observer->transform().localScale = {2, 2, 2};
    observer->transform().SetRotation(zelto::Quaternion::Euler(90, 0, 0));  // its up is the world's forward
    Frames(1, DT);
    const Vector4 c = Shader("_Center");
    // The target stands at (1, 2, 3). Its up now points along world z, and 1 unit scaled by 2 adds
    // 2 there, giving (1, 2, 5).
    EXPECT_NEAR(c.x, 1, 1e-5f);
    EXPECT_NEAR(c.y, 2, 1e-5f);
    EXPECT_NEAR(c.z, 5, 1e-5f);
    EXPECT_EQ(c.w, 0);

    // A finished effect still follows its target.
    EXPECT_FALSE(vfx->isPlaying());
    observer->transform().SetPosition({7, 0, 0});
    Frames(1, DT);
    // The centre's offset still points along z, so x is the target's own 7.
    EXPECT_NEAR(Shader("_Center").x, 7, 1e-5f);

    // The observer is weakly held: once it is gone nothing is written and nothing breaks.
    zelto::SceneObject* effectObject = &vfx->sceneObject();
    // Detached first, because destroying the observer would otherwise take the effect with it and
    // leave vfx dangling.
    effectObject->transform().SetParent(nullptr);
    engine.DestroyNow(&observer->sceneObject());
    Frames(2, DT);
    EXPECT_EQ(vfx->observer(), nullptr);
}

TEST_F(TargetVFXTest, ViewerModeTakesTheARCameraAndFallsBackWithoutOne) {
    UseSession("", "");
    AddCamera();
    vfx = Make([](VFX::TargetVFX& v) {
        v.PlayOnCreation = true;
        // In this mode Center is an offset in the camera's space instead of the target's.
        v.CenterMode = VFX::VFXCenterMode::VIEWER;
        v.Center = {0, 0, 2};
    });
    StartEngine();
    Frames(1, DT);  // the AR camera object has no camera component yet
    // Without a camera the values fall back to world space: Center as it stands, and the plain
    // world x axis.
    EXPECT_EQ(Shader("_Center"), (Vector4{0, 0, 2, 0}));
    EXPECT_EQ(Shader("_AxisX"), (Vector4{1, 0, 0, 0}));

    auto* camera = cameraObject->Attach<zelto::Camera>();
    cameraObject->transform().SetPosition({0, 1, 0});
    Frames(1, DT);
    EXPECT_EQ(VFX::ARCameraUtil::GetCamera(engine), camera);
    // The camera is at (0, 1, 0) and not turned, so an offset of (0, 0, 2) ends at (0, 1, 2).
    const Vector4 c = Shader("_Center");
    EXPECT_NEAR(c.y, 1, 1e-5f);
    EXPECT_NEAR(c.z, 2, 1e-5f);

    // The cache is weak: a destroyed camera is looked up afresh.
    engine.DestroyNow(camera);
    // The camera's object still exists here; the lookup must notice that the component is gone and
    // later find the new one on the same object.
    EXPECT_EQ(VFX::ARCameraUtil::GetCamera(engine), nullptr);
    auto* again = cameraObject->Attach<zelto::Camera>();
    EXPECT_EQ(VFX::ARCameraUtil::GetCamera(engine), again);
}

TEST_F(TargetVFXTest, TargetSizesGoByKind) {
    auto* image = AddObserver<trekora::ImageTargetBehaviour>("I");
    image->Width = 0.3f;
    image->Height = 0.2f;
    auto* cylinder = AddObserver<trekora::CylinderTargetObserver>("C");
    cylinder->BottomDiameter = 0.1f;
    cylinder->TopDiameter = 0.08f;
    cylinder->SideLength = 0.2f;
    // The widest part sits at the top here and at the bottom in the cylinder above, so the two
    // together show that the larger diameter is used.
    auto* wideTop = AddObserver<trekora::CylinderTargetObserver>("W");
    wideTop->BottomDiameter = 0.05f;
    wideTop->TopDiameter = 0.09f;
    wideTop->SideLength = 0.1f;
    auto* model = AddObserver<trekora::ModelTargetObserver>("M");
    model->BoundingBox.size = {0.2f, 0.1f, 0.3f};
    auto* area = AddObserver<trekora::AreaTargetObserver>("A");
    area->BoundingBox.size = {6, 2.8f, 5};
    auto* codetag = AddObserver<trekora::CodetagBehaviour>("T");
    codetag->PrintedSize = {0.12f, 0.1f};
    auto* multi = AddObserver<trekora::MultiTargetObserver>("X");
    struct Case {
        const trekora::Observer* observer;
        Vector3 size;
    };
    // Image and codetag targets are flat, with depth 0. A cylinder gives diameter, side length,
    // diameter; model and area targets give the size of their bounding box. No observer, or a kind
    // without a size such as the multi target, gives (1, 1, 1).
    const Case cases[] = {{nullptr, {1, 1, 1}},          {image, {0.3f, 0.2f, 0}},    {cylinder, {0.1f, 0.2f, 0.1f}},
                          {wideTop, {0.09f, 0.1f, 0.09f}}, {model, {0.2f, 0.1f, 0.3f}}, {area, {6, 2.8f, 5}},
                          {codetag, {0.12f, 0.1f, 0}},    {multi, {1, 1, 1}}};
    for (const Case& c : cases) {
        // The first case has no observer, so its name must not be read.
        SCOPED_TRACE(c.observer ? c.observer->TargetName : "none");
        EXPECT_EQ(VFX::TargetObserverUtil::GetTargetSize(c.observer), c.size);
    }
}

TEST_F(TargetVFXTest, CameraDepthModeSetsItsCamerasDepthOutput) {
    auto* go = engine.CreateSceneObject("Camera");
    auto* camera = go->Attach<zelto::Camera>();
    // The camera is attached before this, so it is there when the depth mode's creation step sets
    // its output; the hold lets depthMode be assigned first.
    go->SetHeld(true);
    go->Attach<VFX::CameraDepthMode>()->depthMode = zelto::DEPTH_OUTPUT_DEPTH_AND_NORMALS;
    go->SetHeld(false);
    EXPECT_EQ(camera->depthOutput, zelto::DEPTH_OUTPUT_DEPTH_AND_NORMALS);
    // Without a camera both angles are 0 rather than an error.
    EXPECT_EQ(VFX::CameraUtil::GetHorizontalFovRadians(nullptr), 0);
    EXPECT_EQ(VFX::CameraUtil::GetVerticalFovRadians(nullptr), 0);
    // fieldOfView is the vertical angle in degrees, so this is a plain conversion to radians.
    EXPECT_NEAR(VFX::CameraUtil::GetVerticalFovRadians(camera), camera->fieldOfView * std::numbers::pi_v<float> / 180,
                1e-4f);
}

using MatrixUtilTest = testsupport::EngineTest;

TEST_F(MatrixUtilTest, FieldOfViewPositionRotationAndScale) {
    zelto::Matrix4 p = zelto::Matrix4::identity();
    // The angle is 2 * atan(1 / p(0, 0)); for the identity that is 2 * atan(1), a right angle.
    EXPECT_FLOAT_EQ(VFX::MatrixUtil::GetHorizontalFovRadians(p), std::numbers::pi_v<float> / 2);
    EXPECT_FLOAT_EQ(VFX::MatrixUtil::GetHorizontalFovDegrees(p), 90);
    // The vertical angle comes from element (1, 1): 2 * atan(1 / √3) = 60 degrees.
    p(1, 1) = std::sqrt(3.0f);  // 1 / tan(30 degrees)
    EXPECT_NEAR(VFX::MatrixUtil::GetVerticalFovDegrees(p), 60, 1e-3f);
    EXPECT_NEAR(VFX::MatrixUtil::GetVerticalFovRadians(p), std::numbers::pi_v<float> / 3, 1e-5f);

    const zelto::Quaternion q = zelto::Quaternion::Euler(10, 20, 30);
    // Three different scales and a rotation about all three axes, so a mixed-up axis or a scale
    // left in the rotation would show.
    const zelto::Matrix4 m = zelto::Matrix4::Compose({1, 2, 3}, q, {2, 3, 4});
    EXPECT_EQ(VFX::MatrixUtil::GetPosition(m), (Vector3{1, 2, 3}));
    EXPECT_TRUE(VFX::MatrixUtil::GetRotation(m) == q);
    const Vector3 s = VFX::MatrixUtil::GetScale(m);  // the column lengths, whatever the rotation
    EXPECT_NEAR(s.x, 2, 1e-5f);
    EXPECT_NEAR(s.y, 3, 1e-5f);
    EXPECT_NEAR(s.z, 4, 1e-5f);
}

TEST_F(MatrixUtilTest, MatrixFromArrayTakesColumnOrderAndRefusesShortArrays) {
    // One float more than a matrix needs: extra values are ignored without a log entry.
    std::vector<float> a(17);
    for (int i = 0; i < 17; ++i) a[i] = float(i);
    const zelto::Matrix4 m = VFX::MatrixUtil::MatrixFromArray(a);
    // Element (row, column) is a[row + 4 * column], so (1, 0) is a[1] and (0, 1) is a[4]; row
    // order would swap them.
    EXPECT_EQ(m(1, 0), 1);
    EXPECT_EQ(m(0, 1), 4);
    EXPECT_EQ(m(3, 3), 15);
    EXPECT_TRUE(log->entries().empty());

    // One float short is refused as a whole, and no partly filled matrix comes back.
    a.resize(15);
    EXPECT_TRUE(VFX::MatrixUtil::MatrixFromArray(a).isIdentity());
    EXPECT_EQ(log->Texts(zelto::LogLevel::Error),
              std::vector<std::string>{
                  "MatrixUtil.MatrixFromArray: the array holds 15 floats, 16 are needed; the identity is used."});
}

TEST_F(MatrixUtilTest, FromToMapsLocalCoordinatesBetweenTransforms) {
    auto* from = engine.CreateSceneObject("From");
    from->transform().SetPosition({1, 0, 0});
    auto* to = engine.CreateSceneObject("To");
    to->transform().SetPosition({0, 0, 5});
    to->transform().localScale = {2, 2, 2};
    const zelto::Matrix4 m = VFX::MatrixUtil::GetFromToMatrix(&from->transform(), &to->transform());
    // World minus the target's position is (1, 1, -5), and halving it for the scale of 2 gives
    // (0.5, 0.5, -2.5).
    const Vector3 p = m.ApplyToPoint({0, 1, 0});  // world (1, 1, 0), to's local (0.5, 0.5, -2.5)
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
    EXPECT_NEAR(p.y, 0.5f, 1e-5f);
    EXPECT_NEAR(p.z, -2.5f, 1e-5f);
    // A null transform stands for world space: two of them give the identity, and a null target
    // turns the local origin into its world position (1, 0, 0).
    EXPECT_TRUE(VFX::MatrixUtil::GetFromToMatrix(nullptr, nullptr).isIdentity());
    EXPECT_EQ(VFX::MatrixUtil::GetFromToMatrix(&from->transform(), nullptr).ApplyToPoint({0, 0, 0}),
              (Vector3{1, 0, 0}));
}

}  // namespace
