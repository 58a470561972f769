// The branded shell's components, on the shipped scenes where they live.

#include <gtest/gtest.h>

#include "shell/ChannelLink.h"
#include "shell/LoadingControl.h"
#include "shell/MenuController.h"
#include "shell/Minhafuncao.h"
#include "shell/Rotacionar.h"
#include "shell/SceneFader.h"
#include "shell/Splashcontrol.h"
#include "support/AppTest.h"
#include "zelto/FieldReader.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RectTransform.h"

using namespace zelto;

namespace {

// Answers null to every object and asset lookup, which is enough for fields read from plain JSON
// values such as the floats set in these tests. A field that refers to an object or an asset could
// not be filled through it.
class NoContext : public LoadContext {
public:
    Object* Resolve(const std::string&) override { return nullptr; }
    std::shared_ptr<void> LoadAsset(std::type_index, const std::string&) override { return nullptr; }
};

// Sets a serialized field as a scene file would.
template <class T>
void SetField(T& component, const char* field, const Json& value) {
    // Finds the field by the name it is registered under, so tests can set values without a public
    // member for them. The type must be registered. A failed ASSERT here returns from this helper
    // alone; the calling test is marked failed but carries on.
    const TypeInfo* info = TypeRegistry::Instance().Find(typeid(T));
    ASSERT_NE(info, nullptr);
    const FieldInfo* f = info->FindField(field);
    ASSERT_NE(f, nullptr) << field;
    NoContext ctx;
    ReadField(*f, &component, value, ctx);
}

class ShellTest : public testsupport::AppTest {
protected:
    // Passes a RectTransform explicitly, which makes this a UI object, unlike the plain objects
    // the tests create by name alone.
    Image* MakeImage(const char* name) {
        auto* go = engine.CreateSceneObject(name, nullptr, std::make_unique<RectTransform>());
        return go->Attach<Image>();
    }
    // Most tests here detect a scene load by comparing this name before and after, since the
    // active scene changes when a load is carried out.
    std::string sceneName() { return engine.activeScene().name(); }
};

// ---------------------------------------------------------------------------
// Splash
// ---------------------------------------------------------------------------

TEST_F(ShellTest, SplashHidesTheLogoAtOnceFadesItAndLoadsTheNextSceneAfterFiveSeconds) {
    ASSERT_TRUE(LoadScene("Splash"));
    auto* splash = engine.FindFirst<Splashcontrol>();
    ASSERT_NE(splash, nullptr);
    Image* logo = splash->splashImage.get();
    ASSERT_NE(logo, nullptr);
    EXPECT_FLOAT_EQ(logo->color.a, 1.0f) << "the editor made it opaque";
    const float dt = 1.0f / 60.0f;
    Frames(1, dt);
    // The cross-fade's first step runs inside its start: one frame's worth.
    EXPECT_LE(logo->renderedAlpha(), dt / 1.5f + 1e-6f) << "invisible in the first frame";
    Advance(2.0, dt);
    EXPECT_FLOAT_EQ(logo->renderedAlpha(), 1.0f) << "fully visible from 1.5 s";
    // The single frame and the 2.0 s before it count too, so the splash is just short of five
    // seconds here and must still be showing.
    Advance(2.9, dt);  // 4.9 s
    EXPECT_EQ(sceneName(), "Splash");
    EXPECT_GT(logo->renderedAlpha(), 0.2f) << "still fading out";
    // Crosses the five-second mark with a few frames to spare, because the load is requested in
    // one frame and carried out in the next.
    Advance(0.2, dt);
    EXPECT_EQ(sceneName(), "Loading");
}

// Checks the delay in exact frames and ticks. Steps such as 1/24 or 1/30 s have no exact float
// value, so rounding that built up over the wait would show as a load one frame early or late.
TEST_F(ShellTest, SplashRequestsTheNextSceneFiveSecondsAfterItStartsAtEveryFrameRate) {
    for (int fps : {24, 25, 30, 50, 60, 90, 120}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        ASSERT_TRUE(LoadScene("Splash"));
        const float dt = 1.0f / float(fps);
        Frames(1, dt);  // the splash routine starts in the scene's first frame
        // The baseline is taken after the first frame, the one that starts the routine. At 24 fps
        // the request is then due 120 frames later, at 120 fps 600 frames later.
        const int64_t startFrame = engine.frame();
        const Ticks startTime = engine.time().timeTicks();
        while (!scenes().busy() && engine.frame() < startFrame + 6 * fps) Frames(1, dt);
        // The loop ends when the scene manager turns busy, which marks the request itself. Its
        // limit of six seconds' worth of frames keeps a request that never comes from hanging the
        // test; this check then fails instead.
        EXPECT_EQ(engine.frame() - startFrame, 5 * fps) << "the load is requested in the frame 5 s on";
        EXPECT_EQ(engine.time().timeTicks() - startTime, 5 * kTicksPerSecond);
        EXPECT_EQ(sceneName(), "Splash") << "the request is carried out in the next frame";
        Frames(1, dt);
        EXPECT_EQ(sceneName(), "Loading");
    }
}

TEST_F(ShellTest, SplashWithoutImageLogsAnErrorAndStaysPut) {
    auto* go = engine.CreateSceneObject("Splash");
    auto* splash = go->Attach<Splashcontrol>();
    splash->loadLevel = "Loading";
    // Runs past the five seconds at which a working splash would load its next scene. A single
    // error after about 360 frames means the routine gave up at the missing image and did not
    // retry per frame.
    Advance(6.0);
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Splashcontrol: splashImage is not set."));
    EXPECT_NE(sceneName(), "Loading");
}

// ---------------------------------------------------------------------------
// Loading bar
// ---------------------------------------------------------------------------

struct BarCase {
    const char* name;
    // The amounts are percentages: the bar grows by speed x dt per frame, beginning at start.
    float start, speed, dt;
    // An upper limit, since the run stops as soon as the menu scene is active.
    int frames;
    bool loadsMenu;
    // Compared with the end of the info log, so earlier lines do not matter. An empty list places
    // no condition on the log.
    std::vector<std::string> lastLines;  // the bar's last log lines, in order
};

class LoadingBarTest : public ShellTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(LoadingBarTest, FillsLogsAndLoadsTheMenu) {
    const BarCase& c = GetParam();
    Image* bar = MakeImage("Bar");
    auto* control = engine.CreateSceneObject("Loading")->Attach<LoadingControl>();
    // The control is given the object's transform and looks for the Image on it, so the bar's
    // object must carry one.
    control->LoadingBar = &bar->transform();
    control->MainMenuScene = "MainMenu";
    SetField(*control, "currentAmount", c.start);
    SetField(*control, "speed", c.speed);
    // The scene name is checked before each step, so no further frame runs once the menu is there.
    for (int i = 0; i < c.frames && sceneName() != "MainMenu"; ++i) engine.Step(c.dt);
    EXPECT_EQ(sceneName() == "MainMenu", c.loadsMenu);
    auto lines = log->Texts(LogLevel::Info);
    ASSERT_GE(lines.size(), c.lastLines.size());
    // The size check above is an ASSERT because this would otherwise start before the first line.
    std::vector<std::string> tail(lines.end() - c.lastLines.size(), lines.end());
    EXPECT_EQ(tail, c.lastLines);
}

// In the overshooting case seven frames of 15 reach 105, which leaves three of the ten frames for
// the load. The still case has no speed, so after 100 frames it must still log 0 and stay in its
// scene.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingBarTest,
    ::testing::Values(BarCase{"Still", 0, 0, 0.1f, 100, false, {"0", "0"}},
                      // 15 % per frame: the last logged value passes 100, the next frame loads.
                      BarCase{"Overshoots", 0, 50, 0.3f, 10, true, {"90", "105"}},
                      BarCase{"AlreadyFull", 100, 50, 0.1f, 3, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the amount beyond full: 40 + 50 x 0.5 = 65 gives a fill of 0.65, then 65 + 50 x 1.0 =
// 115 exceeds what the image can show.
TEST_F(ShellTest, LoadingBarShowsTheFillAndKeepsAskingOnceFull) {
    Image* bar = MakeImage("Bar");
    auto* control = engine.CreateSceneObject("Loading")->Attach<LoadingControl>();
    control->LoadingBar = &bar->transform();
    // An unknown scene makes the load fail, which keeps the control alive and updating after it is
    // full.
    control->MainMenuScene = "NoSuchScene";
    SetField(*control, "currentAmount", 40.0f);
    SetField(*control, "speed", 50.0f);
    engine.Step(0.5f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.65f);
    engine.Step(1.0f);  // 115 %: the image limits the fill to 1
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(control->amount(), 115.0f) << "never clamped";
    // Limits the count to the three frames that follow.
    log->Clear();
    Frames(3);
    EXPECT_EQ(log->Count(LogLevel::Error), 3u) << "the unknown scene is asked for every frame";
}

TEST_F(ShellTest, LoadingBarWithoutImageIsAnErrorEachFrame) {
    auto* control = engine.CreateSceneObject("Loading")->Attach<LoadingControl>();
    // The transform is set but its object has no Image, a different failure from the null
    // reference tried below.
    control->LoadingBar = &engine.CreateSceneObject("NoImage")->transform();
    Frames(2);
    EXPECT_EQ(log->Count(LogLevel::Error), 2u);
    control->LoadingBar = nullptr;
    Frames(1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "LoadingControl: LoadingBar is not set."));
}

// ---------------------------------------------------------------------------
// Menu controller and quit
// ---------------------------------------------------------------------------

TEST_F(ShellTest, MenuControllerLoadsItsScenesAndMainMenuByFixedName) {
    auto* menu = engine.CreateSceneObject("Menu")->Attach<MenuController>();
    menu->SobreApp = "SobreApp";
    menu->ARCamera = "ARCamera";
    // Called outside a frame, the load takes effect before the call returns, so the name can be
    // checked without a step. The splash's request, made during a frame, waits for the next one.
    menu->ARCameraScene();
    EXPECT_EQ(sceneName(), "ARCamera");
    // A new controller is made after each load because the previous one belonged to the scene that
    // was replaced.
    auto* again = engine.CreateSceneObject("Menu")->Attach<MenuController>();
    again->SobreApp = "SobreApp";
    again->SobreAppScene();
    EXPECT_EQ(sceneName(), "SobreApp");
    // None of its scene fields are set, which shows that the main menu's name does not come from
    // them.
    auto* back = engine.CreateSceneObject("Menu")->Attach<MenuController>();
    back->MainMenuScene();
    EXPECT_EQ(sceneName(), "MainMenu");
    auto* quit = engine.CreateSceneObject("Menu")->Attach<MenuController>();
    quit->QuitApps();
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 0);
}

// ---------------------------------------------------------------------------
// Scene fader
// ---------------------------------------------------------------------------

TEST_F(ShellTest, FaderClearsTheOverlayInAboutItsSpeedThenDisablesIt) {
    Image* overlay = MakeImage("Overlay");
    // Starting at half alpha shows that the fader sets the overlay to opaque first and does not
    // continue from the alpha it finds. The three different colour values would reveal a change to
    // the wrong channel.
    overlay->color = Color{0.2f, 0.3f, 0.4f, 0.5f};
    auto* go = engine.CreateSceneObject("Fader");
    // The object is switched off before the fader is attached. On an active object the fader would
    // start inside Attach, before the overlay is assigned, and log an error.
    go->SetActive(false);
    auto* fader = go->Attach<SceneFader>();
    fader->fadeOutUIImage = overlay;
    Frames(1);
    go->SetActive(true);  // the first pass runs at once
    EXPECT_FLOAT_EQ(overlay->color.a, 1.0f);
    EXPECT_FLOAT_EQ(overlay->color.r, 0.2f) << "only alpha changes";
    // Together with the next advance this brackets the duration: the overlay is nearly clear but
    // enabled at 0.75 s, and disabled by about 0.85 s.
    Advance(0.75, 1.0f / 60.0f);
    EXPECT_TRUE(overlay->enabled());
    EXPECT_LT(overlay->color.a, 0.1f);
    Advance(0.1, 1.0f / 60.0f);
    EXPECT_FALSE(overlay->enabled());
    EXPECT_GE(overlay->color.a, 0.0f) << "the last alpha applied stays inside the range";
}

TEST_F(ShellTest, FadeAndLoadSceneCoversTheScreenFirst) {
    Image* overlay = MakeImage("Overlay");
    auto* go = engine.CreateSceneObject("Fader");
    go->SetActive(false);
    auto* fader = go->Attach<SceneFader>();
    fader->fadeOutUIImage = overlay;
    go->SetActive(true);
    // Lets the opening fade finish and disable the overlay, so that finding it enabled below can
    // be due to the new routine alone.
    Advance(1.0);
    EXPECT_FALSE(overlay->enabled());
    // The routine runs up to its first wait inside StartRoutine, which is why the overlay is
    // enabled before another frame is stepped.
    fader->StartRoutine(fader->FadeAndLoadScene(SceneFader::FadeDirection::In, "SobreApp"));
    EXPECT_TRUE(overlay->enabled());
    Advance(0.7);
    EXPECT_NE(sceneName(), "SobreApp");
    EXPECT_GT(overlay->color.a, 0.8f);
    // The load must wait for the cover: at 0.7 s the overlay is above 0.8 alpha and the old scene
    // remains, and by about 0.9 s the new scene is active.
    Advance(0.2);
    EXPECT_EQ(sceneName(), "SobreApp");
}

TEST_F(ShellTest, FaderWithoutOverlayLogsAnError) {
    // No frame is stepped, because the fader starts during Attach and reports the missing overlay
    // there.
    engine.CreateSceneObject("Fader")->Attach<SceneFader>();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "SceneFader: fadeOutUIImage is not set."));
}

// ---------------------------------------------------------------------------
// Channel links
// ---------------------------------------------------------------------------

TEST_F(ShellTest, EachChannelOpensItsOneAddressEveryPress) {
    auto* go = engine.CreateSceneObject("Links");
    std::vector<ChannelLink*> links{go->Attach<OpenLinkCatálogo>(), go->Attach<OpenLinkLoja>(),
                                    go->Attach<OpenLinkFacebook>(), go->Attach<OpenLinkYoutube>(),
                                    go->Attach<OpenLinkInstagran>(), go->Attach<OpenLinkWhatsapp>()};
    for (ChannelLink* link : links) link->OpenChannel();
    // Presses the last link a second time, making seven addresses from six links; the repeat must
    // open the same address and not be swallowed.
    links.back()->OpenChannel();
    const auto& urls = openedUrls();
    // Stops the test here if an address is missing, since the indexing below reaches the seventh
    // entry.
    ASSERT_EQ(urls.size(), 7u);
    EXPECT_EQ(urls[0], "https://www.korvamo.com.br/catalogo-2021");
    EXPECT_NE(urls[3].find("youtube.com/channel/"), std::string::npos);
    EXPECT_NE(urls[4].find("?hl=pt-br"), std::string::npos);
    // The message is compared in its percent-encoded form and must end the address. The phone
    // number before it is left unchecked.
    const std::string text = "&text=Ol%C3%A1%20estava%20brincando%20no%20app%20e%20tenho%20uma%20pergunta.";
    EXPECT_NE(urls[5].find("api.whatsapp.com/send?phone="), std::string::npos);
    EXPECT_EQ(urls[5].substr(urls[5].size() - text.size()), text);
    EXPECT_EQ(urls[6], urls[5]);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

// ---------------------------------------------------------------------------
// Scan-screen widgets
// ---------------------------------------------------------------------------

TEST_F(ShellTest, MenuPanelSwapsWithTheScanPanelWhateverTheirStates) {
    auto* scan = engine.CreateSceneObject("Scan");
    auto* menuPanel = engine.CreateSceneObject("Menu");
    auto* swap = engine.CreateSceneObject("Swap")->Attach<Minhafuncao>();
    swap->PanelScanMarker = &scan->transform();
    swap->PanelMenu = &menuPanel->transform();
    // Tries all four starting combinations, because both calls must set fixed states. A version
    // that toggled the panels would pass from some starts and fail from others.
    for (bool scanOn : {false, true})
        for (bool menuOn : {false, true}) {
            scan->SetActive(scanOn);
            menuPanel->SetActive(menuOn);
            swap->Ativarmenu();
            EXPECT_FALSE(scan->selfActive());
            EXPECT_TRUE(menuPanel->selfActive());
            swap->desativarrmenu();
            EXPECT_TRUE(scan->selfActive());
            EXPECT_FALSE(menuPanel->selfActive());
        }
}

// Fixes the order of work in Ativarmenu: the scan panel is switched off before the menu panel is
// looked at, so a missing menu panel leaves the first half done.
TEST_F(ShellTest, MissingPanelStopsAtThatPoint) {
    auto* scan = engine.CreateSceneObject("Scan");
    auto* swap = engine.CreateSceneObject("Swap")->Attach<Minhafuncao>();
    swap->PanelScanMarker = &scan->transform();
    swap->Ativarmenu();
    EXPECT_FALSE(scan->selfActive()) << "the scan panel was switched before the missing menu panel";
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Minhafuncao: PanelMenu is not set."));
    swap->PanelScanMarker = nullptr;
    swap->desativarrmenu();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Minhafuncao: PanelScanMarker is not set."));
}

struct TouchCase {
    const char* name;
    // In the order the input reports them; the first entry is the one that may turn the object.
    std::vector<Touch> touches;
    Vector3 expectedEuler;  // of the resulting rotation, degrees
};

class RotacionarTest : public ShellTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(RotacionarTest, OnlyAMovingFirstTouchTurnsAboutWorldAxes) {
    auto* shown = engine.CreateSceneObject("Shown");
    shown->Attach<Rotacionar>();
    // Gives the component a frame without touches before the measured one.
    Frames(1);
    input().SetTouches(GetParam().touches);
    // The step length enters the expected angles, so it must match the 1/60 s used in the cases.
    engine.Step(1.0f / 60.0f);
    const Vector3 e = shown->transform().eulerAngles();
    const Vector3 want = GetParam().expectedEuler;
    // The same rotation may read back as slightly above 0 or slightly below 360 degrees, so the
    // angles are compared by their angular difference.
    EXPECT_NEAR(math::AngleDifference(e.x, want.x), 0, 1e-3);
    EXPECT_NEAR(math::AngleDifference(e.y, want.y), 0, 1e-3);
    EXPECT_NEAR(math::AngleDifference(e.z, want.z), 0, 1e-3);
}

// The position is the same for each touch, so the cases differ by finger, phase and movement
// alone.
Touch T(int id, FingerPhase phase, Vector2 delta) {
    Touch t;
    t.finger = id;
    t.phase = phase;
    t.position = {540, 1200};
    t.movement = delta;
    return t;
}

// The upward drag gives 12 x 5 / 60 = 1 degree about Y. The Down, Resting and Lifted cases carry a
// movement of 10 px on both axes, so a zero result proves that the phase decides. The second
// finger's 100 px would add over 8 degrees about Y if it counted, and it must not take over when
// the first finger rests.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotacionarTest,
    ::testing::Values(
        // 10 px right in 1/60 s: 10 x 5 / 60 degrees about world X.
        TouchCase{"RightDragTurnsAboutX", {T(0, FingerPhase::Moving, {10, 0})}, {10 * 5 / 60.0f, 0, 0}},
        TouchCase{"UpDragTurnsAboutY", {T(0, FingerPhase::Moving, {0, 12})}, {0, 1.0f, 0}},
        TouchCase{"SecondFingerIgnored",
                  {T(0, FingerPhase::Moving, {10, 0}), T(1, FingerPhase::Moving, {0, 100})},
                  {10 * 5 / 60.0f, 0, 0}},
        TouchCase{"Down", {T(0, FingerPhase::Down, {10, 10})}, {0, 0, 0}},
        TouchCase{"Resting", {T(0, FingerPhase::Resting, {10, 10})}, {0, 0, 0}},
        TouchCase{"Lifted", {T(0, FingerPhase::Lifted, {10, 10})}, {0, 0, 0}},
        TouchCase{"FirstRestsSecondMoves",
                  {T(0, FingerPhase::Resting, {0, 0}), T(1, FingerPhase::Moving, {50, 0})},
                  {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
