// The video player on the shipped clip (assets/video/korvamo-demo.mkv: 160 x
// 120, 60 frames a second, 300 frames, two audio tracks) and on files it
// cannot play.

#include <gtest/gtest.h>

#include "support/ScratchDir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "zelto/SceneObject.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/Texture.h"
#include "zelto/video/VideoDecoder.h"
#include "zelto/video/VideoPlayer.h"

using zelto::VideoPlayer;

namespace {

// The paths start from a source folder fixed at build time, so the tests don't depend on the
// working directory. SOURCE has to stay above the two constants built from it: globals in one file
// are initialised in the order they are declared.
const std::filesystem::path SOURCE = KORVAMO_SOURCE_DIR;
const std::filesystem::path CLIP = SOURCE / "assets/video/korvamo-demo.mkv";
const std::filesystem::path CORRUPT = SOURCE / "tests/data/video/corrupt.mkv";

std::filesystem::path Scratch() { return testsupport::TestFolder("korvamo-video"); }

TEST(VideoDecoder, ReadsTheClipsFactsFromTheFile) {
    zelto::VideoDecoder d;
    ASSERT_TRUE(d.Open(CLIP)) << d.error();
    const auto& f = d.facts();
    EXPECT_EQ(f.name, "korvamo-demo");
    EXPECT_EQ(f.path, CLIP.string());
    EXPECT_EQ(f.audioTracks, 2);
    EXPECT_EQ(f.frames, 300);
    EXPECT_DOUBLE_EQ(f.frameRate, 60.0);
    EXPECT_EQ(f.width, 160);
    EXPECT_EQ(f.height, 120);
    // 300 frames at 60 a second.
    EXPECT_DOUBLE_EQ(f.length, 5.0);
}

// The clip's white square crosses the picture once: its left edge is at
// n * 136 / 299 in frame n (rows are stored from the bottom; it sits in the middle).
int SquareLeft(const zelto::PixelTexture& t) {
    const int y = t.height() / 2;
    // Scanning from the left makes the first hit the square's left edge. The limit of 220 in all
    // three channels also accepts a white that is not quite 255.
    for (int x = 0; x < t.width(); ++x)
        if (t.PixelAt(x, y).r > 220 && t.PixelAt(x, y).g > 220 && t.PixelAt(x, y).b > 220) return x;
    return -1;
}

TEST(VideoDecoder, EveryPictureLandsInTheTextureAndRewindingStartsOver) {
    zelto::VideoDecoder d;
    ASSERT_TRUE(d.Open(CLIP)) << d.error();
    // Starts as 1 x 1 on purpose: the decoder has to give it the clip's size, which is checked
    // after the loop.
    zelto::PixelTexture texture(1, 1, false);
    int decoded = 0;
    while (d.DecodeNext(&texture)) {
        // Integer division gives the expected edges 0, 68 (150 * 136 / 299) and 136 for the first,
        // a middle and the last frame; two pixels of slack are allowed.
        if (decoded == 0 || decoded == 150 || decoded == 299)
            EXPECT_NEAR(SquareLeft(texture), decoded * 136 / 299, 2) << "frame " << decoded;
        ++decoded;
    }
    // The loop ends on the first false from DecodeNext; the empty error text tells the end of the
    // clip from a failure.
    EXPECT_TRUE(d.error().empty()) << d.error();
    EXPECT_EQ(decoded, 300);
    EXPECT_EQ(texture.width(), 160);
    EXPECT_EQ(texture.height(), 120);
    ASSERT_TRUE(d.Rewind());
    ASSERT_TRUE(d.DecodeNext(&texture));
    EXPECT_EQ(d.decodedIndex(), 0);
    EXPECT_NEAR(SquareLeft(texture), 0, 2);
}

class VideoPlayerTest : public testsupport::EngineTest {
protected:
    // Builds a player with a renderer to draw on and two audio outputs, and logs its callbacks
    // into the fixture's lists. The clip is set before any frame runs, because the player prepares
    // it in its first frame. Each call replaces go and renderer but appends to sources, so a test
    // that calls it in a loop clears the lists and destroys the old object itself.
    VideoPlayer* Make(const std::filesystem::path& clip, bool loop = false) {
        go = engine.CreateSceneObject("Video");
        renderer = go->Attach<zelto::MeshRenderer>();
        renderer->SetSlotMaterial(std::make_shared<zelto::Material>(nullptr));
        // One source for each of the clip's two audio tracks.
        for (int i = 0; i < 2; ++i) sources.push_back(engine.CreateSceneObject("Audio")->Attach<zelto::AudioSource>());
        auto* p = go->Attach<VideoPlayer>();
        p->ClipFile = clip.string();
        p->Loop = loop;
        for (auto* s : sources) p->TrackOutputs.emplace_back(s);
        // Began and ready are logged with the engine's frame, but the end with the player's own
        // frame index, so "began@11" and "end@299" count different things.
        p->OnBegan.Subscribe([this](VideoPlayer*) { events.push_back("began@" + std::to_string(engine.frame())); });
        p->OnReady.Subscribe([this](VideoPlayer*) { events.push_back("ready@" + std::to_string(engine.frame())); });
        p->OnSeeked.Subscribe([this](VideoPlayer*) { events.push_back("seeked"); });
        p->OnEndReached.Subscribe(
            [this](VideoPlayer* v) { events.push_back("end@" + std::to_string(v->FrameIndex())); });
        p->OnFailed.Subscribe([this](VideoPlayer*, const std::string& m) { errors.push_back(m); });
        return p;
    }
    zelto::SceneObject* go = nullptr;
    zelto::MeshRenderer* renderer = nullptr;
    // Plain pointers to components that live on the engine's objects; the fixture does not delete
    // them.
    std::vector<zelto::AudioSource*> sources;
    std::vector<std::string> events, errors;
};

TEST_F(VideoPlayerTest, PreparesInTheFirstFrameAndPlaysWithGameTime) {
    VideoPlayer* p = Make(CLIP);
    Frames(1);
    ASSERT_NE(p->clipFacts(), nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"ready@1"});
    EXPECT_EQ(renderer->slotMaterial()->baseTexture(), p->frameTexture()) << "the renderer draws the frames";
    EXPECT_FALSE(p->Playing());
    Frames(10);
    EXPECT_EQ(p->FrameIndex(), 0) << "not playing: the frame stays";

    p->Play();
    EXPECT_TRUE(p->Playing());
    // One frame to prepare and ten idle ones make 11. Play raises the event at once, without
    // waiting for the next frame.
    EXPECT_EQ(events.back(), "began@11");
    EXPECT_TRUE(sources[0]->running());
    // Each engine frame moves the 60 frames a second clip on by one picture, so 150 frames end at
    // index 150 and at 150 / 60 = 2.5 s of sound.
    Frames(150);
    EXPECT_EQ(p->FrameIndex(), 150);
    EXPECT_NEAR(SquareLeft(*p->frameTexture()), 150 * 136 / 299, 2);
    EXPECT_NEAR(sources[1]->playedSeconds(), 2.5, 1e-3);

    p->Pause();
    EXPECT_FALSE(p->Playing());
    EXPECT_FALSE(sources[0]->running());
    Frames(30);
    EXPECT_EQ(p->FrameIndex(), 150);
    EXPECT_NEAR(sources[1]->playedSeconds(), 2.5, 1e-3) << "the sound pauses with the picture";
}

TEST_F(VideoPlayerTest, AtTheEndTheLoopPointStopsPlaybackOrGoesOnFromTheStart) {
    for (bool loop : {false, true}) {
        events.clear();
        sources.clear();
        VideoPlayer* p = Make(CLIP, loop);
        Frames(1);
        p->Play();
        // Play starts on frame 0, so 299 steps reach the last picture and the end is only raised
        // by the step after it.
        Frames(299);
        EXPECT_EQ(p->FrameIndex(), 299) << loop;
        // rfind with position 0 can match at the very start only, which makes this a "starts with"
        // test that ignores the frame number.
        EXPECT_EQ(events.back().rfind("began", 0), 0u) << "not yet at the end";
        Frames(1);
        EXPECT_EQ(events.back(), "end@299") << loop;
        EXPECT_EQ(p->Playing(), loop);
        Frames(10);
        // When looping, the 300th step wraps to frame 0 and ten more give 10; otherwise the last
        // picture stays.
        EXPECT_EQ(p->FrameIndex(), loop ? 10 : 299) << loop;
        if (!loop) {
            p->Play();  // again from the start
            EXPECT_EQ(p->FrameIndex(), 0);
            EXPECT_TRUE(p->Playing());
        }
        // Without this the first player would live on into the second pass and go on writing to
        // the shared event list.
        engine.DestroyNow(go);
    }
}

TEST_F(VideoPlayerTest, SeekingShowsTheFrameAndSaysSo) {
    VideoPlayer* p = Make(CLIP);
    Frames(1);
    p->SeekToFrame(200);
    EXPECT_EQ(p->FrameIndex(), 200);
    p->SeekToFrame(20);  // backwards: from the start again
    EXPECT_EQ(p->FrameIndex(), 20);
    EXPECT_NEAR(SquareLeft(*p->frameTexture()), 20 * 136 / 299, 2);
    // A target past the end is clamped to the last frame, and it still reports a seek like the
    // other two.
    p->SeekToFrame(5000);
    EXPECT_EQ(p->FrameIndex(), 299);
    EXPECT_EQ(events, (std::vector<std::string>{"ready@1", "seeked", "seeked", "seeked"}));
}

TEST_F(VideoPlayerTest, FilesThatCannotBePlayedRaiseTheErrorWithTheMessageAndNeverPlay) {
    const auto dir = Scratch();
    std::ofstream(dir / "empty.mkv");
    std::ofstream(dir / "text.mkv") << "not a video at all, only words";
    std::filesystem::create_directories(dir / "folder.mkv");
    struct Case {
        std::filesystem::path file;
        std::string message;
    };
    // The messages are searched for as substrings, so a case can leave out the scratch folder's
    // path, or, for the empty file, the reason after the colon. The first three files fail when
    // they are opened as video, the last three at the check of the path itself.
    const std::vector<Case> cases = {
        {CORRUPT, CORRUPT.string() + ": cannot open the video: Invalid data found when processing input"},
        {dir / "text.mkv", ": cannot open the video: Invalid data found when processing input"},
        {dir / "empty.mkv", ": cannot open the video: "},
        {dir / "missing.mkv", "missing.mkv: cannot read the video clip: no such file"},
        {dir / "folder.mkv", "folder.mkv: cannot read the video clip: it is a directory, not a file"},
        {"/dev/null", "/dev/null: cannot read the video clip: it is not a regular file"},
    };
    for (const Case& c : cases) {
        errors.clear();
        events.clear();
        sources.clear();
        VideoPlayer* p = Make(c.file);
        // Nothing has been opened yet: the error comes with the first frame, and exactly once.
        EXPECT_EQ(p->clipFacts(), nullptr) << c.file;
        Frames(1);
        ASSERT_EQ(errors.size(), 1u) << c.file;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        p->Play();
        EXPECT_FALSE(p->Playing()) << c.file;
        EXPECT_EQ(errors.size(), 2u) << "trying again fails again, with the message";
        EXPECT_TRUE(events.empty()) << c.file;
        // A failed player must also survive further frames, and it reports no frames and no track
        // output, although Make handed it two sources.
        Frames(5);
        EXPECT_EQ(p->FrameTotal(), 0);
        EXPECT_EQ(p->TrackOutput(0), nullptr);
        engine.DestroyNow(go);
    }
}

TEST_F(VideoPlayerTest, AClipCutShortPlaysWhatItHas) {
    const auto dir = Scratch();
    std::ifstream in(CLIP, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The temporary stream closes at the end of this statement, so the half file is fully written
    // before the player opens it.
    std::ofstream(dir / "cut.mkv", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    VideoPlayer* p = Make(dir / "cut.mkv");
    Frames(1);
    // The message after << is evaluated only when the check fails, so errors[0] is not read from
    // an empty list.
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_NE(p->clipFacts(), nullptr);
    EXPECT_GT(p->FrameTotal(), 10);
    EXPECT_LT(p->FrameTotal(), 300) << "the pictures are counted, not taken from the header";
    p->Play();
    // More steps than the whole clip has frames, so the shorter one has surely run out and stopped
    // on its last picture.
    Frames(400);
    EXPECT_FALSE(p->Playing());
    EXPECT_EQ(p->FrameIndex(), p->FrameTotal() - 1);
}

}  // namespace
