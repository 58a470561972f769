// The AR layer's recognition pieces: the limit of tracked images in the
// session player, the tracked marker list, the marker events that pass the
// marker, the cloud entries of a session and the cloud recognition component.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/trekora/ArTestSupport.h"
#include "trekora/CloudRecognizer.h"
#include "trekora/CodetagBehaviour.h"
#include "trekora/CodetagEventHandler.h"
#include "trekora/TargetObservers.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneObject.h"

using namespace trekora;
using trekoratest::ArTest;

namespace {

const char* MARKERS = R"("targets": [{"name": "Codetag", "kind": "codetag", "printedSize": [0.2, 0.1]},
                                    {"name": "Poster", "kind": "image"}])";

// Three markers (numeric 12, numeric 21, a string) tracked at 0.2 s; the
// poster tracked at 0.4 s; the first marker leaves at 0.6 s.
const char* THREE_MARKERS = R"({"t": 0.2, "codetags": {"appear": [
      {"instance": "m12", "target": "Codetag", "id": {"type": "numeric", "value": 12}},
      {"instance": "m21", "target": "Codetag", "id": {"type": "numeric", "value": 21}},
      {"instance": "mS", "target": "Codetag", "id": {"type": "string", "value": "hello"}}]},
    "observers": {"m12": {"status": "TRACKED", "pose": [0, 0, 0.4, 0, 0, 0, 1]},
                  "m21": {"status": "TRACKED", "pose": [0.1, 0, 0.7, 0, 0, 0, 1]},
                  "mS": {"status": "EXTENDED_TRACKED", "pose": [0.2, 0, 0.9, 0, 0, 0, 1]}}},
   {"t": 0.4, "observers": {"Poster": {"status": "TRACKED"}}},
   {"t": 0.6, "codetags": {"disappear": ["m12"]}},
   {"t": 1.0})";

class RecognitionPlaybackTest : public ArTest {
protected:
    std::vector<std::string> TrackedIds() {
        std::vector<std::string> out;
        for (CodetagBehaviour* c : ar().world().TrackedCodetags())
            out.push_back(c->InstanceId.DataType == CodetagDataType::STRING ? c->InstanceId.TextValue
                                                                             : std::to_string(c->InstanceId.NumberValue));
        return out;
    }
};

TEST_F(RecognitionPlaybackTest, TheImageLimitLeavesLateComersWithoutAPoseUntilAPlaceFrees) {
    auto* config = AddConfiguration();
    config->MaxImageTargets = 2;
    UseSession(MARKERS, THREE_MARKERS);
    AddObserver<CodetagBehaviour>("Codetag", "Marker");
    auto* poster = AddObserver<ImageTargetBehaviour>("Poster");
    AddCamera();
    StartEngine();
    Frames(2, DT);  // 0.2 s: three markers, room for two

    // The engine's order: the order the instances came in.
    EXPECT_EQ(TrackedIds(), (std::vector<std::string>{"12", "21"}));
    auto all = ar().world().ObserversOfType<CodetagBehaviour>();
    ASSERT_EQ(all.size(), 4u);  // the template and three instances
    EXPECT_EQ(all[3]->targetStatus().Status, Status::NO_POSE) << "the third marker has no place";
    EXPECT_EQ(all[3]->transform().position(), zelto::Vector3::zero()) << "and no pose";
    // The printed size is the recording's.
    EXPECT_EQ(all[1]->PrintedSize, (zelto::Vector2{0.2f, 0.1f}));

    Frames(2, DT);  // 0.4 s: the poster counts against the limit too
    EXPECT_EQ(poster->targetStatus().Status, Status::NO_POSE);

    Frames(2, DT);  // 0.6 s: m12 leaves; the oldest waiting target (in slot order: the poster) gets its place
    EXPECT_EQ(poster->targetStatus().Status, Status::TRACKED);
    EXPECT_EQ(TrackedIds(), (std::vector<std::string>{"21"}));

    // A raised limit lets the waiting marker in at once, with its pose.
    ar().world().SetMaxImageTargets(10);
    EXPECT_EQ(TrackedIds(), (std::vector<std::string>{"21", "hello"}));
    EXPECT_EQ(all[3]->targetStatus().Status, Status::EXTENDED_TRACKED);
    EXPECT_FLOAT_EQ(all[3]->transform().position().z, 0.9f);

    // A lowered one drops the latest comers first: the string marker, then the poster.
    ar().world().SetMaxImageTargets(1);
    EXPECT_EQ(poster->targetStatus().Status, Status::NO_POSE);
    EXPECT_EQ(TrackedIds(), (std::vector<std::string>{"21"}));
}

TEST_F(RecognitionPlaybackTest, MarkerEventsPassTheInstanceAndTheTemplateRaisesNone) {
    UseSession(MARKERS, THREE_MARKERS);
    auto* tmpl = AddObserver<CodetagBehaviour>("Codetag", "Marker");
    auto* events = tmpl->sceneObject().Attach<CodetagEventHandler>();
    std::vector<std::string> seen;
    events->OnCodetagFound.AddListener([&](CodetagBehaviour* c) {
        seen.push_back("found " + std::to_string(c->InstanceId.NumberValue) + (c->isInstance() ? "" : " template"));
    });
    events->OnCodetagLost.AddListener([&](CodetagBehaviour* c) {
        seen.push_back("lost " + std::to_string(c->InstanceId.NumberValue) + (c->isInstance() ? "" : " template"));
    });
    AddCamera();
    StartEngine();
    Frames(6, DT);
    // Each clone has its own handler (a copy of the template's, listeners not copied),
    // so the template's listeners see nothing: the template starts hidden without an event.
    EXPECT_TRUE(seen.empty());
    // The clones' handlers raise theirs with the clone.
    auto all = ar().world().ObserversOfType<CodetagBehaviour>();
    ASSERT_EQ(all.size(), 3u);  // m12 left
    auto* clone = all[1]->sceneObject().FindComponent<CodetagEventHandler>();
    ASSERT_NE(clone, nullptr);
    CodetagBehaviour* lost = nullptr;
    clone->OnCodetagLost.AddListener([&](CodetagBehaviour* c) { lost = c; });
    ar().player().Seek(0.0);
    EXPECT_EQ(lost, all[1]);
}

TEST_F(RecognitionPlaybackTest, CloudEntriesAreCheckedWhenTheSessionLoads) {
    struct Case {
        const char* entry;
        const char* message;
    };
    const Case cases[] = {
        {R"({"t": 0, "cloud": {"inView": [{"uniqueId": "x"}]}})", "the cloud target has no name"},
        {R"({"t": 0, "cloud": {"inView": [{"name": "A", "rating": 256}]}})", "a tracking rating must be 0..255"},
        {R"({"t": 0, "cloud": {"updateError": "NO_NETWORK"}})", "unknown cloud update error 'NO_NETWORK'"},
        {R"({"t": 0, "cloud": {"initError": "INIT_ERROR_NO_NETWORK_CONNECTION"}})", "unknown cloud init error"},
        {R"({"t": 0, "cloud": {"seen": []}})", "unknown key 'seen' in cloud"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        try {
            Session::Parse(trekoratest::SessionText("", c.entry), "cloud.json");
            ADD_FAILURE() << "no error";
        } catch (const SessionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("cloud.json:3:"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("timeline[0]"), std::string::npos) << e.what();
        }
    }
    auto ok = Session::Parse(trekoratest::SessionText("", R"({"t": 0, "cloud": {"inView": [
        {"name": "A", "uniqueId": "a1", "metadata": null, "rating": 3}], "updateError": 5, "initError": "INTERNAL"}})"),
                             "cloud.json");
    ASSERT_EQ(ok->cloud.size(), 1u);
    EXPECT_FALSE(ok->cloud[0].inView[0].MetaData.has_value());
    EXPECT_EQ(ok->cloud[0].updateError, 5);
    EXPECT_EQ(ok->cloud[0].initError, 1);
}

// The cloud component against a session: what it sees and when it answers.
class CloudRecognizerTest : public ArTest {
protected:
    CloudRecognizerTest() {
        setenv("KORVAMO_CLOUD_ACCESS_KEY", "test-access", 1);
        setenv("KORVAMO_CLOUD_SECRET_KEY", "test-secret", 1);
    }
    ~CloudRecognizerTest() override {
        // The engine outlives this fixture's members: its last events must not reach them.
        if (cloud) {
            cloud->Initialized.Clear();
            cloud->StateChanged.Clear();
            cloud->NewSearchResult.Clear();
            cloud->UpdateErrorReported.Clear();
            cloud->InitErrorReported.Clear();
        }
        unsetenv("KORVAMO_CLOUD_ACCESS_KEY");
        unsetenv("KORVAMO_CLOUD_SECRET_KEY");
    }
    CloudRecognizer* AddCloud(const char* timeline) {
        UseSession(R"("targets": [{"name": "A", "kind": "image"}])", timeline);
        cloud = engine.CreateSceneObject("Cloud")->Attach<CloudRecognizer>();
        cloud->QueryLatency = 0.3f;
        cloud->Initialized.Subscribe([this](CloudRecognizer*) { events.push_back("initialized"); });
        cloud->StateChanged.Subscribe([this](bool on) { events.push_back(on ? "scanning" : "stopped"); });
        cloud->NewSearchResult.Subscribe([this](const CloudSearchResult& r) {
            events.push_back("result " + r.TargetName + " at " + std::to_string(engine.frame()));
        });
        cloud->UpdateErrorReported.Subscribe(
            [this](CloudUpdateError e) { events.push_back("update error " + std::string(ToString(e))); });
        cloud->InitErrorReported.Subscribe(
            [this](CloudInitError e) { events.push_back("init error " + std::string(ToString(e))); });
        AddCamera();
        return cloud;
    }
    CloudRecognizer* cloud = nullptr;
    std::vector<std::string> events;
};

TEST_F(CloudRecognizerTest, QueriesRunOnlyWhileEnabledAndAnswerWithWhatTheServiceSees) {
    AddCloud(R"({"t": 0.5, "cloud": {"inView": [{"name": "A", "uniqueId": "a1", "rating": 4}]}},
                {"t": 2.0})");
    StartEngine();  // frame 2: the engine starts, the component initializes and sends its first query
    EXPECT_TRUE(cloud->initialized());
    EXPECT_TRUE(cloud->requesting());
    EXPECT_TRUE(cloud->recognitionStarted());
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "scanning"}));
    Frames(3, DT);  // frame 5 (0.3 s): the first query comes back empty, the next goes out
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(cloud->requesting());
    Frames(1, DT);
    EXPECT_TRUE(cloud->requesting());
    Frames(3, DT);  // frame 9 (0.7 s): the second query ends after A came into view at 0.5 s
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], "result A at 9");

    // Disabled: scanning stops, the outstanding query is dropped.
    Frames(1, DT);
    cloud->SetEnabled(false);
    EXPECT_FALSE(cloud->requesting());
    EXPECT_FALSE(cloud->recognitionStarted());
    Frames(10, DT);
    EXPECT_EQ(events.back(), "stopped");
    cloud->SetEnabled(true);
    Frames(1, DT);
    EXPECT_EQ(events.back(), "scanning");
}

TEST_F(CloudRecognizerTest, ErrorsComeFromTheSession) {
    AddCloud(R"({"t": 0, "cloud": {"updateError": "NO_NETWORK_CONNECTION"}},
                {"t": 0.5, "cloud": {"updateError": 77}}, {"t": 2.0})");
    StartEngine();
    Frames(3, DT);  // the first query ends with the pending error
    EXPECT_EQ(events.back(), "update error NO_NETWORK_CONNECTION");
    Frames(10, DT);
    EXPECT_EQ(events.back(), "update error UNKNOWN_ERROR");
}

TEST_F(CloudRecognizerTest, AnInitErrorOrMissingKeysStopItFromStarting) {
    AddCloud(R"({"t": 0, "cloud": {"initError": "NO_NETWORK_CONNECTION"}}, {"t": 1.0})");
    StartEngine();
    Frames(5, DT);
    EXPECT_EQ(events, (std::vector<std::string>{"init error NO_NETWORK_CONNECTION"}));
    EXPECT_FALSE(cloud->initialized());
    EXPECT_FALSE(cloud->recognitionStarted());
}

TEST_F(CloudRecognizerTest, KeysComeFromTheSettingsFileAndAreNeverLogged) {
    unsetenv("KORVAMO_CLOUD_ACCESS_KEY");
    unsetenv("KORVAMO_CLOUD_SECRET_KEY");
    const auto dir = std::filesystem::temp_directory_path() / "korvamo-cloud-keys-test";
    std::filesystem::create_directories(dir);
    const auto settings = dir / "keys.json";
    struct Case {
        const char* text;
        bool starts;
    };
    const Case cases[] = {
        {R"({"accessKey": "SECRET-A-123", "secretKey": "SECRET-B-456"})", true},
        {R"({"accessKey": "SECRET-A-123"})", false},
        {R"({"accessKey": SECRET-A-123})", false},  // not JSON: the message must not quote it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(settings) << c.text;
        zelto::Engine e;
        log->Clear();
        auto& ar = ArEngine::Of(e);
        ar.UseSession(Session::Parse(trekoratest::SessionText("", R"({"t": 1.0})"), "s.json"));
        auto* rec = e.CreateSceneObject("Cloud")->Attach<CloudRecognizer>();
        rec->SettingsFile = settings.string();  // absolute: the assets folder is not in the way
        std::vector<std::string> errors;
        rec->InitErrorReported.Subscribe([&](CloudInitError err) { errors.emplace_back(ToString(err)); });
        ar.Launch();
        e.CreateSceneObject("ARCamera")->Attach<ArCameraBehaviour>();
        for (int i = 0; i < 3; ++i) e.Step(0.1f);
        EXPECT_EQ(rec->initialized(), c.starts);
        if (!c.starts) {
            EXPECT_EQ(errors, (std::vector<std::string>{"SERVICE_MISSING_AUTHENTICATION"}));
        }
        for (const auto& entry : log->entries()) EXPECT_EQ(entry.text.find("SECRET-"), std::string::npos) << entry.text;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(CloudRecognizerTest, ObserversMadeFromResultsAreClearedKeepingTheirObjects) {
    AddCloud(R"({"t": 0, "observers": {"A": {"status": "TRACKED"}}}, {"t": 2.0})");
    auto* tmpl = AddObserver<ImageTargetBehaviour>("", "Template");
    StartEngine();
    CloudSearchResult result;
    result.TargetName = "A";
    EXPECT_EQ(cloud->EnableObservers(result, &tmpl->sceneObject()), tmpl);
    EXPECT_EQ(tmpl->TargetName, "A");
    Frames(1, DT);
    EXPECT_EQ(tmpl->targetStatus().Status, Status::TRACKED) << "the session's view of A reaches it";
    cloud->ClearObservers(false);
    EXPECT_EQ(tmpl->targetStatus().Status, Status::NO_POSE);
    EXPECT_TRUE(tmpl->TargetName.empty());
    Frames(1, DT);
    EXPECT_EQ(tmpl->targetStatus().Status, Status::NO_POSE) << "no longer observed";
    EXPECT_FALSE(tmpl->sceneObject().destroyRequested());
}

}  // namespace
