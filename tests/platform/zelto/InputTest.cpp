/*
 * Drives the engine's input through direct calls and through JSON-lines scripts, then compares
 * what a component saw with a list holding one string per frame. The fixture puts a watcher into
 * the engine before any frame runs; each frame the watcher turns keys, pointer and touches into a
 * line, and a test collects the lines with Take. Input has to be queued or a script set before the
 * frames that should show it are stepped. Paths in scripts are turned into screen points by a
 * resolver that the fixture installs and some tests replace. The last tests feed malformed scripts
 * to the parser and check the text of the errors.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/AppTest.h"
#include "zelto/Input.h"
#include "zelto/InputScript.h"

using namespace zelto;

namespace {

// What a component sees of the input in its update, one line per frame.
class InputWatcher : public SwitchableComponent {
public:
    // One entry per update, empty strings included, so an entry's place in the list tells in which
    // frame since the last Take it was seen.
    std::vector<std::string> frames;
    // Appends words in a fixed order: Escape, Return, gamepad button, pointer, then touches. The
    // expected strings rely on that order, so a new check placed between two others changes every
    // line in which it appears beside them.
    void OnUpdate() override {
        const Input& in = Input::Of(engine());
        std::string s;
        if (in.KeyWentDown(InputKey::Escape)) s += "escDown ";
        if (in.KeyHeld(InputKey::Escape)) s += "esc ";
        if (in.KeyWentUp(InputKey::Escape)) s += "escUp ";
        // Return and the gamepad button are watched only for their release. The frame in which
        // they go down therefore adds nothing, and reads as an empty line if nothing else happens.
        if (in.KeyWentUp(InputKey::Return)) s += "returnUp ";
        if (in.KeyWentUp(InputKey::GamePadButton0)) s += "joy0Up ";
        if (in.PointerWentDown(0)) s += "press ";
        if (in.PointerHeld(0)) s += "held ";
        if (in.PointerWentUp(0)) s += "release ";
        for (int i = 0; i < in.fingerCount(); ++i) {
            Touch t = in.TouchAt(i);
            // Indexed by the numeric value of the touch phase, so the names must stand in the
            // order of the enum's values; a phase added in the middle would shift the names after
            // it.
            static const char* phases[] = {"began", "moved", "stationary", "ended", "canceled"};
            // Positions are cut to whole numbers, which keeps the expected strings short but hides
            // differences of less than one pixel.
            s += "touch" + std::to_string(t.finger) + ":" + phases[static_cast<int>(t.phase)] + "@" +
                 std::to_string(int(t.position.x)) + "," + std::to_string(int(t.position.y));
            // Movement is added only if it is not zero, as in "d10,0" for ten to the right. The
            // test is made on the floats before they are cut, so a movement of 0.5 would show as
            // "d0,0".
            if (t.movement.x != 0 || t.movement.y != 0)
                s += "d" + std::to_string(int(t.movement.x)) + "," + std::to_string(int(t.movement.y));
            // A single tap is the usual case and is left out; a double tap ends in "x2".
            if (t.taps != 1) s += "x" + std::to_string(t.taps);
            s += " ";
        }
        // Each word brings its own trailing space, so the last one is dropped. The check is needed
        // because pop_back on an empty string is undefined.
        if (!s.empty()) s.pop_back();
        frames.push_back(s);
    }
    // Hands over the lines and leaves the list empty, so a second Take in the same test starts
    // with the frames stepped after the first.
    std::vector<std::string> Take() { return std::exchange(frames, {}); }
};

using V = std::vector<std::string>;

// An expected list needs as many entries as frames were stepped since the last Take, quiet frames
// too, or the comparison fails.
class InputTest : public testsupport::AppTest {
protected:
    InputTest() {
        watcher = engine.CreateSceneObject("Watcher")->Attach<InputWatcher>();
        // Stands in for the UI layer: an object's place is where the test put it.
        input().SetPathResolver([this](SceneObject& go) -> std::optional<Vector2> {
            // Looked up by the object's own name, not its path, so objects of the same name share
            // one place. An object without an entry has no place on screen, which a script reports
            // as an error.
            auto it = places.find(go.name());
            if (it == places.end()) return std::nullopt;
            return it->second;
        });
    }

    // With the default step of 0.25 s, which is exact in binary, an event at time t lands in frame
    // t / 0.25: one at 0.75 shows in the third line. Tests choose their frame counts by this.
    void RunScript(const std::string& text, int frames, float dt = 0.25f) {
        input().SetSource(InputScript::Parse(text, "script.jsonl"));
        Frames(frames, dt);
    }

    InputWatcher* watcher;
    // Filled by a test before it steps frames, since the resolver reads it when a tap or drag
    // needs its point.
    std::map<std::string, Vector2> places;
};

TEST_F(InputTest, KeyPressIsDownThenUpInTheNextFrameAndHeldKeysStayUntilReleased) {
    input().PressKey(InputKey::Escape);
    Frames(3);
    EXPECT_EQ(watcher->Take(), (V{"escDown esc", "escUp", ""}));
    input().HoldKey(InputKey::Escape);
    Frames(2);
    input().ReleaseKey(InputKey::Escape);
    // Return was never pressed here: a release alone is still reported, in the same frame as that
    // of Escape.
    input().KeyUp(InputKey::Return);
    Frames(2);
    EXPECT_EQ(watcher->Take(), (V{"escDown esc", "esc", "escUp returnUp", ""}));
}

TEST_F(InputTest, TapIsAOneFramePressWithASingleTouchThenItsRelease) {
    // Finger 3 is down before the tap and missing from the lines after it: a tap replaces the
    // current touches with its own finger 0.
    input().SetTouch(Touch{3, {1, 1}, {}, FingerPhase::Down, 1});
    Frames(1);
    input().Tap({540, 1200});
    Frames(3);
    EXPECT_EQ(watcher->Take(), (V{"touch3:began@1,1", "press held touch0:began@540,1200", "release touch0:ended@540,1200", ""}));
    // The pointer stays where the tap was, even after the release.
    EXPECT_EQ(input().pointerPosition(), (Vector3{540, 1200, 0}));
}

TEST_F(InputTest, TouchesCarryOnStationaryUntilTheyEnd) {
    // Touches set directly do not press the pointer, even for finger 0, so no "press" or "held" is
    // expected in these lines.
    input().SetTouches({Touch{0, {10, 10}, {}, FingerPhase::Down, 1}, Touch{1, {50, 50}, {}, FingerPhase::Down, 1}});
    Frames(1);
    // Changes finger 1 alone. Its movement shows for one frame; in the next it is stationary at
    // 60,50 with no movement left over.
    input().SetTouch(Touch{1, {60, 50}, {10, 0}, FingerPhase::Moving, 1});
    Frames(2);
    // A lifted finger is reported as ended for one frame and is gone in the next, while finger 1
    // carries on.
    input().SetTouch(Touch{0, {10, 10}, {}, FingerPhase::Lifted, 1});
    Frames(2);
    EXPECT_EQ(watcher->Take(), (V{"touch0:began@10,10 touch1:began@50,50", "touch0:stationary@10,10 touch1:moved@60,50d10,0",
                                  "touch0:stationary@10,10 touch1:stationary@60,50",
                                  "touch0:ended@10,10 touch1:stationary@60,50", "touch1:stationary@60,50"}));
}

TEST_F(InputTest, ScriptedTouchesUpdateTheirFingersAndLeaveTheOthers) {
    input().SetTouch(Touch{5, {7, 7}, {}, FingerPhase::Down, 1});
    // Finger 2 starts at 20,20 and is given twice at 0.5, last at 26,21, so it shows one movement
    // of 6,1. Finger 3 really moves by 1,0 at 0.75, but its line carries a delta, and the given
    // 5,5 wins. Finger 5 is not in the script and stays stationary throughout.
    RunScript(R"({"t": 0.25, "touches": [{"id": 1, "phase": "began", "pos": [10, 10]}, {"id": 2, "phase": "began", "pos": [20, 20]}]}
{"t": 0.5, "touches": [{"id": 2, "phase": "moved", "pos": [25, 20]}, {"id": 3, "phase": "began", "pos": [30, 30]}, {"id": 2, "phase": "moved", "pos": [26, 21]}]}
{"t": 0.75, "touches": [{"id": 1, "phase": "ended", "pos": [10, 10]}, {"id": 3, "phase": "moved", "pos": [31, 30], "delta": [5, 5]}]})",
              4);
    EXPECT_EQ(watcher->Take(),
              (V{"touch5:began@7,7 touch1:began@10,10 touch2:began@20,20",
                 "touch5:stationary@7,7 touch1:stationary@10,10 touch2:moved@26,21d6,1 touch3:began@30,30",
                 "touch5:stationary@7,7 touch1:ended@10,10 touch2:stationary@26,21 touch3:moved@31,30d5,5",
                 "touch5:stationary@7,7 touch2:stationary@26,21 touch3:stationary@31,30"}))
        << "a finger given twice in one event ends where it is given last, moved from where it was";
}

TEST_F(InputTest, ScriptedTimelineDrivesTapsKeysAndFingers) {
    // Keyed by the last part of the path; the script has to find the object through its parents
    // before the resolver is asked for its place.
    places["StartButton"] = {540, 300};
    SceneObject* canvas = engine.CreateSceneObject("Canvas");
    SceneObject* menu = engine.CreateSceneObject("Menu", &canvas->transform());
    engine.CreateSceneObject("StartButton", &menu->transform());
    // The tap at 0.25 is released in the frame after, at 0.5. Keys follow the same pattern:
    // gamepad0 goes down at 1.75, an empty line, and up at 2.0. From 2.25 on, scripted finger 0
    // also drives the pointer, so its start brings "press held" and its end "release". Finger 0
    // gives no delta and gets -10 from its positions; finger 1 moves by 20 but reports the 5 it
    // was given.
    RunScript(R"({"t": 0.25, "tap": "Canvas/Menu/StartButton"}
# a comment, and a blank line

{"t": 0.75, "tap": [100, 200], "count": 2}
{"t": 1.25, "key": "escape"}
{"t": 1.25, "key": "return"}
{"t": 1.75, "key": "gamepad0"}
{"t": 2.25, "touches": [{"id": 0, "phase": "began", "pos": [100, 100]}, {"id": 1, "phase": "began", "pos": [300, 100]}]}
{"t": 2.5, "touches": [{"id": 0, "phase": "moved", "pos": [90, 100]}, {"id": 1, "phase": "moved", "pos": [320, 100], "delta": [5, 0]}]}
{"t": 2.75, "touches": [{"id": 0, "phase": "ended", "pos": [90, 100]}, {"id": 1, "phase": "canceled", "pos": [320, 100]}]}
)",
              13);
    EXPECT_EQ(watcher->Take(), (V{
                                   "press held touch0:began@540,300",
                                   "release touch0:ended@540,300",
                                   "press held touch0:began@100,200x2",
                                   "release touch0:ended@100,200x2",
                                   "escDown esc",
                                   "escUp returnUp",
                                   "",
                                   "joy0Up",
                                   "press held touch0:began@100,100 touch1:began@300,100",
                                   "held touch0:moved@90,100d-10,0 touch1:moved@320,100d5,0",
                                   "release touch0:ended@90,100 touch1:canceled@320,100",
                                   "",
                                   "",
                               }));
}

TEST_F(InputTest, ScriptedDragMovesFromOnePointToAnotherOverItsDuration) {
    // The drag covers 400 pixels in 1 s, so 100 in each frame of 0.25 s. It begins at 0.25,
    // reaches 500 at 1.25 and lets go one frame later, so the end point is seen as a move before
    // the release.
    RunScript(R"({"t": 0.25, "drag": {"from": [100, 1000], "to": [500, 1000], "duration": 1.0}})", 8);
    EXPECT_EQ(watcher->Take(), (V{"press held touch0:began@100,1000", "held touch0:moved@200,1000d100,0",
                                  "held touch0:moved@300,1000d100,0", "held touch0:moved@400,1000d100,0",
                                  "held touch0:moved@500,1000d100,0", "release touch0:ended@500,1000", "", ""}));
    // The cast holds because RunScript has set an InputScript as the source.
    EXPECT_TRUE(static_cast<InputScript*>(input().source())->finished());
}

TEST_F(InputTest, ScriptedTapsAndDragsReachTheNthOfTheActiveObjectsAtAPath) {
    // Cloned buttons carry one name; the second clone is hidden, so it does not count.
    SceneObject* canvas = engine.CreateSceneObject("Canvas");
    SceneObject* list = engine.CreateSceneObject("List", &canvas->transform());
    std::map<SceneObject*, Vector2> at;
    // The buttons stand at x = 100, 200, 300 and 400 in the order of their creation.
    for (int i = 0; i < 4; ++i) at[engine.CreateSceneObject("Button", &list->transform())] = {100.0f * (i + 1), 50};
    // Hides the button at 200, which leaves index 0 at 100, index 1 at 300 and index 2 at 400.
    list->transform().GetChild(1)->sceneObject().SetActive(false);
    // Replaces the fixture's resolver, which could not tell four objects of one name apart. Here
    // the object itself is the key, and at() throws for an object that is not one of the buttons.
    input().SetPathResolver([&](SceneObject& go) -> std::optional<Vector2> { return at.at(&go); });
    // The index may stand beside the path or inside an object with it. The drag lasts 0 s yet
    // still takes three frames: begun at 300, moved by -200, released. Index 3 is one past the
    // last active button, so the final tap only logs an error and the eighth line stays empty.
    RunScript(R"({"t": 0.25, "tap": "Canvas/List/Button", "index": 0}
{"t": 0.75, "tap": {"path": "Canvas/List/Button", "index": 2}}
{"t": 1.25, "drag": {"from": {"path": "Canvas/List/Button", "index": 1}, "to": {"path": "Canvas/List/Button", "index": 0}, "duration": 0}}
{"t": 2.0, "tap": "Canvas/List/Button", "index": 3}
)",
              8);
    EXPECT_EQ(watcher->Take(), (V{"press held touch0:began@100,50", "release touch0:ended@100,50",
                                  "press held touch0:began@400,50", "release touch0:ended@400,50",
                                  "press held touch0:began@300,50", "held touch0:moved@100,50d-200,0",
                                  "release touch0:ended@100,50", ""}));
    EXPECT_TRUE(Logged(LogLevel::Error, "line 4: cannot reach 'Canvas/List/Button' 3: no object 3 at "
                                        "'Canvas/List/Button' in scene"));
    EXPECT_TRUE(Logged(LogLevel::Error, "active objects there: 3")) << testing::PrintToString(log->Texts());
}

TEST_F(InputTest, HeldTapPressesUntilItsHoldHasPassed) {
    places["Button"] = {10, 20};
    engine.CreateSceneObject("Button");
    // The first hold runs from 0.25 to 0.75, exactly on a frame, and is released there. The second
    // runs from 1.25 to 1.55: the frame at 1.5 still holds, the one at 1.75 releases.
    RunScript(R"({"t": 0.25, "tap": [10, 20], "hold": 0.5}
{"t": 1.25, "tap": "Button", "hold": 0.3, "count": 2}
)",
              9);
    EXPECT_EQ(watcher->Take(), (V{"press held touch0:began@10,20", "held touch0:stationary@10,20",
                                  "release touch0:ended@10,20", "",
                                  "press held touch0:began@10,20x2", "held touch0:stationary@10,20x2",
                                  "release touch0:ended@10,20x2", "", ""}))
        << "a hold that ends between frames ends in the first frame after";
    EXPECT_TRUE(static_cast<InputScript*>(input().source())->finished());
}

// Counts the application-pause steps it gets.
class PauseWatcher : public SwitchableComponent {
public:
    std::vector<std::string> steps;
    void OnAppPause(bool paused) override { steps.push_back(paused ? "pause" : "resume"); }
};

TEST_F(InputTest, ScriptedAppPauseAndResumeReachEveryComponent) {
    auto* pause = engine.CreateSceneObject("Pausing")->Attach<PauseWatcher>();
    // Two frames reach only 0.5 s, so the pause has come and the resume at 0.75 has not.
    RunScript(R"({"t": 0.25, "app": "pause"}
{"t": 0.75, "app": "resume"}
)",
              2);
    EXPECT_EQ(pause->steps, (V{"pause"}));
    EXPECT_TRUE(Application::Of(engine).paused());
    // The script has to go on being read while the application is paused, or its resume would
    // never arrive.
    Frames(2, 0.25f);
    EXPECT_EQ(pause->steps, (V{"pause", "resume"}));
    EXPECT_FALSE(Application::Of(engine).paused());
}

TEST_F(InputTest, TapOnAPathWithoutAPlaceOnScreenIsAnErrorNamingThePath) {
    engine.CreateSceneObject("Hidden");
    // Both events are due in the first frame, and the failure of the first does not keep the
    // second from being tried: each logs its own error with its own line number.
    RunScript("{\"t\": 0, \"tap\": \"Canvas/Missing\"}\n{\"t\": 0, \"tap\": \"Hidden\"}\n", 2);
    EXPECT_TRUE(Logged(LogLevel::Error, "Input script script.jsonl line 1: cannot reach 'Canvas/Missing': no object at "
                                               "'Canvas/Missing' in scene"))
        << testing::PrintToString(log->Texts());
    EXPECT_TRUE(Logged(LogLevel::Error, "line 2: cannot reach 'Hidden': 'Hidden' has no place on screen"));
    // Takes the resolver away, so even an object that exists cannot be given a place.
    input().SetPathResolver(nullptr);
    RunScript("{\"t\": 0, \"tap\": \"Hidden\"}", 1);
    EXPECT_TRUE(Logged(LogLevel::Error, "no UI path resolver is registered"));
    // Three empty lines, for the two frames of the first script and the one of the second.
    EXPECT_EQ(watcher->Take(), V(3, "")) << "nothing was tapped";
}

TEST_F(InputTest, BadScriptLinesNameTheFileAndTheLine) {
    struct Case {
        const char* text;
        // A part of the expected error, which may go on after it.
        const char* message;
    };
    for (const Case& c : {
             Case{"{\"t\": 1, \"tap\": [1, 2]}\n{\"t\": 2, \"tap\": [1]}", "script.jsonl:2: \"tap\" must be [x, y]"},
             Case{"{\"t\": 1, \"tap\": [1, 2]", "script.jsonl:1:23: syntax error: expected ',' or '}'"},
             Case{"{\"tap\": [1, 2]}", "script.jsonl:1: missing \"t\""},
             Case{"{\"t\": -1, \"key\": \"escape\"}", "script.jsonl:1: \"t\" must be a number of seconds, at least 0"},
             Case{"{\"t\": 1, \"key\": \"hyper\"}", "script.jsonl:1: unknown key \"hyper\""},
             Case{"{\"t\": 1, \"jump\": true}", "script.jsonl:1: unknown key 'jump'"},
             Case{"{\"t\": 1}", "script.jsonl:1: no event"},
             Case{"{\"t\": 1, \"tap\": [1, 2], \"key\": \"escape\"}", "script.jsonl:1: more than one event"},
             Case{"\n\n{\"t\": 1, \"touches\": [{\"id\": 0, \"phase\": \"wiggle\", \"pos\": [1, 2]}]}",
                  "script.jsonl:3: touch 0: unknown touch phase \"wiggle\""},
             Case{"{\"t\": 1, \"touches\": [{\"id\": 0, \"phase\": \"moved\"}]}", "script.jsonl:1: touch 0: a touch needs a phase and a pos"},
             Case{"{\"t\": 1, \"drag\": {\"from\": [1, 2], \"to\": [3, 4]}}", "script.jsonl:1: a drag needs from, to and duration"},
             Case{"{\"t\": 1, \"key\": \"escape\", \"count\": 2}", "script.jsonl:1: \"count\" belongs to a tap"},
             Case{"{\"t\": 1, \"tap\": [1, 2], \"index\": 1}", "script.jsonl:1: \"index\" belongs to a tap on a path"},
             Case{"{\"t\": 1, \"tapText\": \"Start\", \"index\": 1}", "script.jsonl:1: \"index\" belongs to a tap on a path"},
             Case{"{\"t\": 1, \"tap\": \"A/B\", \"index\": -1}", "script.jsonl:1: \"index\" must be an integer of at least 0"},
             Case{"{\"t\": 1, \"tap\": \"A/B\", \"index\": 1.5}", "script.jsonl:1: \"index\" must be an integer"},
             Case{"{\"t\": 1, \"tap\": {\"path\": \"A/B\", \"index\": 1}, \"index\": 2}", "script.jsonl:1: \"index\" is given twice"},
             Case{"{\"t\": 1, \"tap\": {\"index\": 1}}", "script.jsonl:1: \"tap\" needs either \"path\" or \"text\""},
             Case{"{\"t\": 1, \"tap\": {\"path\": \"A\", \"text\": \"B\"}}", "script.jsonl:1: \"tap\" needs either \"path\" or \"text\""},
             Case{"{\"t\": 1, \"tap\": {\"text\": \"B\", \"index\": 0}}", "script.jsonl:1: \"index\" belongs to a path"},
             Case{"{\"t\": 1, \"tap\": {\"name\": \"B\"}}", "script.jsonl:1: unknown key 'name' in \"tap\" (path, index, text)"},
             Case{"{\"t\": 1, \"drag\": {\"from\": {\"text\": \"\"}, \"to\": [1, 2], \"duration\": 1}}", "script.jsonl:1: drag \"from\" \"text\" must be a non-empty text"},
             Case{"{\"t\": 1, \"tapText\": \"\"}", "script.jsonl:1: \"tapText\" must be a non-empty text"},
             Case{"{\"t\": 1, \"tapText\": 5}", "script.jsonl:1: \"tapText\" must be a non-empty text, got 5"},
             Case{"{\"t\": 1, \"tap\": [1, 2], \"hold\": 0}", "script.jsonl:1: \"hold\" must be seconds, more than 0, got 0"},
             Case{"{\"t\": 1, \"tap\": [1, 2], \"hold\": \"long\"}", "script.jsonl:1: \"hold\" must be seconds"},
             Case{"{\"t\": 1, \"key\": \"escape\", \"hold\": 1}", "script.jsonl:1: \"hold\" belongs to a tap"},
             Case{"{\"t\": 1, \"app\": \"sleep\"}", "script.jsonl:1: \"app\" must be \"pause\" or \"resume\", got \"sleep\""},
             Case{"{\"t\": 1, \"app\": true}", "script.jsonl:1: \"app\" must be \"pause\" or \"resume\""},
             Case{"{\"t\": 1, \"app\": \"pause\", \"tap\": [1, 2]}", "script.jsonl:1: more than one event"},
             // Each line is read strictly, and numbers are checked against their type's range.
             Case{"# c\n{\"t\": 1, \"t\": 2, \"key\": \"escape\"}", "script.jsonl:2:10: syntax error: key 't' appears twice"},
             Case{"{\"t\": 1, \"tap\": [1, 2]}\n{\"t\": \"\xff\", \"key\": \"escape\"}", "script.jsonl:2:"},
             Case{"{\"t\": 1e400, \"key\": \"escape\"}", "script.jsonl:1:7: syntax error"},
             Case{"{\"t\": 1, \"tap\": [1e39, 2]}", "script.jsonl:1: \"tap\": 1e+39 is out of range for a float (at most about 3.4e38)"},
             Case{"{\"t\": 1, \"touches\": [{\"phase\": \"moved\", \"pos\": [1, -1e39]}]}",
                  "script.jsonl:1: touch 0: a touch pos: -1e+39 is out of range for a float"},
             Case{"{\"t\": 1, \"tap\": [1, 2], \"count\": 3000000000}",
                  "script.jsonl:1: \"count\" must be an integer of at least 1 (at most 1000000), got 3000000000"},
             Case{"{\"t\": 1, \"touches\": [{\"id\": -3000000000, \"phase\": \"moved\", \"pos\": [1, 2]}]}",
                  "script.jsonl:1: touch 0: a touch id must be an integer of at least 0 (at most 1000000), got -3000000000"},
             Case{"{\"t\": 1, \"drag\": {\"from\": [1, 2], \"to\": [3, 4], \"duration\": -1}}",
                  "script.jsonl:1: drag \"duration\" must be a number of seconds, at least 0, got -1"},
         }) {
        SCOPED_TRACE(c.text);
        try {
            InputScript::Parse(c.text, "script.jsonl");
            // Reached only if the parser took the bad text; without it, such a case would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A file that cannot be opened is reported with the same exception type as a bad line, so
    // callers need only one handler.
    EXPECT_THROW(InputScript::Load(dataDir / "missing.jsonl"), LoadError);
}

// A script of millions of short lines is held in about as many bytes a
// line as the lines take: what only some events need is kept apart.
static_assert(sizeof(InputScript::Event) <= 64);

TEST_F(InputTest, HugeAndDeepValuesGiveShortMessages) {
    // About a million characters, far above the limit of 300 for a message, so a name quoted in
    // full would fail the test.
    const std::string longName(1 << 20, 'x');
    // Arrays nested 100000 deep: the parser has to refuse them with an error instead of running
    // out of stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string text;
        const char* message;
    };
    for (const Case& c : {
             Case{"{\"t\": 1, \"key\": \"" + longName + "\"}", "script.jsonl:1: unknown key \"xxxx"},
             Case{"{\"t\": 1, \"" + longName + "\": 1}", "script.jsonl:1: unknown key 'xxxx"},
             Case{"{\"t\": 1, \"tap\": {\"path\": \"A\", \"" + longName + "\": 1}}", "script.jsonl:1: unknown key 'xxx"},
             Case{"{\"t\": 1, \"tap\": [\"" + longName + "\", 1]}", "script.jsonl:1: \"tap\" must be [x, y], got [\"xxx"},
             Case{"{\"t\": 1, \"tap\": " + deep + "}", "script.jsonl:1:"},
             Case{"{\"t\": 1, \"app\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"" + longName + "\"]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}",
                  "script.jsonl:1: \"app\" must be \"pause\" or \"resume\", got [[[["},
         }) {
        try {
            InputScript::Parse(c.text, "script.jsonl");
            ADD_FAILURE() << "accepted";
        } catch (const LoadError& e) {
            const std::string message = e.what();
            // The message must begin with the expected text, so the file and line come before any
            // shortened value. Failures print just the first 200 characters, as a message that was
            // not cut could be a megabyte long.
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << message.substr(0, 200);
            EXPECT_LT(message.size(), 300u) << message.substr(0, 200);
        }
    }
}

TEST_F(InputTest, AppTestHelpersTapByPathAndPressKeys) {
    places["Button"] = {10, 20};
    engine.CreateSceneObject("Button");
    // The helpers step the engine themselves, which is why no Frames call follows. The tap
    // accounts for the first two lines; the third is the unwatched press of Return and the fourth
    // its release.
    Tap("Button");
    Key(InputKey::Return);
    EXPECT_EQ(watcher->Take(), (V{"press held touch0:began@10,20", "release touch0:ended@10,20", "", "returnUp"}));
}

}  // namespace
