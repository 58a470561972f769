// The video experience's controller on the shipped clip: its log lines, the
// play button, the progress bar, the sound of both tracks and the app pause.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "experiences/targets/VideoController.h"
#include "support/EngineTest.h"
#include "zelto/SceneObject.h"
#include "zelto/ui/Image.h"

namespace {

// The path is built from the source directory macro, so the test finds the clip from whatever
// working directory it is started in.
const std::filesystem::path CLIP = std::filesystem::path(KORVAMO_SOURCE_DIR) / "assets/video/korvamo-demo.mkv";
const std::filesystem::path CORRUPT = std::filesystem::path(KORVAMO_SOURCE_DIR) / "tests/data/video/corrupt.mkv";

class VideoControllerTest : public testsupport::EngineTest {
protected:
    // The player (with `clip`, if any) and the controller on one object;
    // `outputs` audio sources for the tracks.
    void Build(const std::filesystem::path& clip, int outputs = 2, bool withPlayer = true) {
        auto* go = engine.CreateSceneObject("Video");
        if (withPlayer) {
            player = go->Attach<zelto::VideoPlayer>();
            player->ClipFile = clip.string();
            // `outputs` sets how many entries TrackOutputs gets, independent of the clip's track
            // count. With 1 output and the two-track clip, track 0 has a source and track 1 has
            // none.
            for (int i = 0; i < outputs; ++i) {
                sources.push_back(engine.CreateSceneObject("Audio")->Attach<zelto::AudioSource>());
                player->TrackOutputs.emplace_back(sources.back());
            }
        }
        auto* buttonGo = engine.CreateSceneObject("PlayButton", nullptr, std::make_unique<zelto::RectTransform>());
        image = buttonGo->Attach<zelto::Image>();
        button = buttonGo->Attach<zelto::Button>();
        auto* barGo = engine.CreateSceneObject("Progress", nullptr, std::make_unique<zelto::RectTransform>());
        bar = static_cast<zelto::RectTransform*>(&barGo->transform());
        // The width 7 is a marker: a test that still reads 7 knows the controller has not written
        // the bar. The height 12 must survive the updates, since progress changes the width alone.
        bar->SetExtraSize({7, 12});
        // The controller goes on the same object as the player and after it. Its button and bar
        // are set before a test runs the first frame.
        controller = go->Attach<VideoController>();
        controller->PlayButton = button;
        controller->ProgressBar = bar;
    }
    // The button and its image are separate components, so both must be enabled for the button to
    // count as shown.
    bool ButtonShown() const { return button->enabled() && image->enabled(); }
    std::vector<std::string> Lines() { return log->Texts(); }

    zelto::VideoPlayer* player = nullptr;
    VideoController* controller = nullptr;
    std::vector<zelto::AudioSource*> sources;
    zelto::Button* button = nullptr;
    zelto::Image* image = nullptr;
    zelto::RectTransform* bar = nullptr;
};

TEST_F(VideoControllerTest, StartLogsTheClipThenThePlayersPreparation) {
    Build(CLIP);
    Frames(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\nName: korvamo-demo\nAudioTracks: 2\nFrames: 300\nFPS: 60\nHeight: "
                                                 "120\nWidth: 160\nLength: 5\nPath: " +
                                                     CLIP.string(),
                                                 "Prepare Completed: korvamo-demo"}));
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(bar->extraSize().x, 7) << "not updated while nothing plays";
}

TEST_F(VideoControllerTest, PlayingHidesTheButtonAndTheBarIsTheProgressInPercent) {
    Build(CLIP);
    Frames(1);
    log->Clear();
    controller->Play();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Play Video", "Started: korvamo-demo"}));
    EXPECT_FALSE(ButtonShown());
    // One engine frame moves the clip by one frame here, so 150 frames reach index 150 of 300 and
    // the bar reads 100 * 150 / 300 = 50.
    Frames(150);
    EXPECT_EQ(player->FrameIndex(), 150);
    EXPECT_FLOAT_EQ(bar->extraSize().x, 50.0f) << "frame 150 of 300";
    EXPECT_FLOAT_EQ(bar->extraSize().y, 12.0f) << "the height stays";
    for (auto* s : sources) EXPECT_TRUE(s->audible());

    controller->Pause();
    EXPECT_EQ(Lines().back(), "Pause Video");
    for (auto* s : sources) EXPECT_TRUE(s->held()) << "both tracks pause";
    EXPECT_TRUE(ButtonShown());
    controller->Play();
    for (auto* s : sources) EXPECT_TRUE(s->audible()) << "and both go on";
}

TEST_F(VideoControllerTest, TheAppGoingAwayPausesAndComingBackOnlyLogs) {
    Build(CLIP);
    Frames(1);
    controller->Play();
    Frames(30);
    log->Clear();
    engine.SetPaused(true);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"OnApplicationPause(True) called.", "Pause Video"}));
    EXPECT_FALSE(player->Playing());
    for (auto* s : sources) EXPECT_TRUE(s->held());
    EXPECT_TRUE(ButtonShown());
    log->Clear();
    engine.SetPaused(false);
    // Some frames run after the return, so a late resume or a further log line would show up in
    // the checks below.
    Frames(5);
    EXPECT_EQ(Lines(), std::vector<std::string>{"OnApplicationPause(False) called."});
    EXPECT_FALSE(player->Playing()) << "the user presses play";
}

TEST_F(VideoControllerTest, AtTheLoopPointTheButtonComesBack) {
    Build(CLIP);
    Frames(1);
    controller->Play();
    // 300 frames play the whole clip once, 5 seconds at 60 frames a second, and so reach the loop
    // point.
    Frames(300);
    EXPECT_EQ(Lines().back(), "Loop Point Reached: korvamo-demo");
    EXPECT_TRUE(ButtonShown());
    // The last width written comes from frame 299: 100 * 299 / 300 = 299 / 3, about 99.67. The
    // loop point itself does not push the bar to 100.
    EXPECT_FLOAT_EQ(bar->extraSize().x, 299.0f / 3.0f) << "the last frame drawn while playing";
}

TEST_F(VideoControllerTest, ATrackWithoutASourceIsSkipped) {
    Build(CLIP, 1);
    Frames(1);
    controller->Play();
    controller->Pause();
    EXPECT_TRUE(sources[0]->held());
    // The clip has a second track but Build gave it no source, so the lookup gives null. Play and
    // Pause above had to pass over that gap and still hold track 0.
    EXPECT_EQ(player->TrackOutput(1), nullptr);
}

TEST_F(VideoControllerTest, AClipThatCannotBeOpenedIsAnErrorLineAndNothingElse) {
    Build(CORRUPT);
    Frames(1);
    const auto errors = log->Texts(zelto::LogLevel::Error);
    // This is an assertion that stops the test, because reading errors[0] from an empty list would
    // be undefined.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error: corrupt\nError Message: " + CORRUPT.string() +
                             ": cannot open the video: Invalid data found when processing input");
    // Play is asked for after the failed open. The button must stay up, since nothing starts that
    // would hide it.
    controller->Play();
    Frames(3);
    EXPECT_TRUE(ButtonShown());
    EXPECT_FALSE(log->Contains("Started: corrupt"));
}

TEST_F(VideoControllerTest, WithoutAClipOrAPlayerNothingBreaks) {
    Build("", 0);
    Frames(2);
    EXPECT_TRUE(Lines().empty()) << "no clip: no clip text";
    EXPECT_EQ(bar->extraSize().x, 7);

    // This controller has no player beside it and is given no button or bar. The log is cleared
    // after its first frame, so the final check covers just Play, Pause and the frames that
    // follow.
    auto* lone = engine.CreateSceneObject("Lone")->Attach<VideoController>();
    Frames(1);
    log->Clear();
    lone->Play();
    lone->Pause();
    Frames(2);
    EXPECT_TRUE(Lines().empty()) << "Play and Pause both check the player";
}

}  // namespace
