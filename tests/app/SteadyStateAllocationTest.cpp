// Every shipped scene, run warm with the app's services and the bundled demo
// session, makes no heap allocation in its steady-state frames. A failure
// names the scene, the frames that allocated and the frame stages the
// allocations came from; KORVAMO_ALLOC_TRACE=1 prints the call stack of the
// first one.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cctype>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/LoadingScreen.h"
#include "support/AllocationCounter.h"
#include "support/AppTest.h"
#include "trekora/Install.h"

namespace {

using testsupport::AllocationCounter;
using Stage = zelto::Engine::Stage;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kWarmFrames = 300;
// A scene that moves on by itself (the splash, the loading screens) is
// measured where it comes to rest: no scene change for this many frames.
constexpr int kSettledFrames = 120;
constexpr int kMaxWarmFrames = 1800;
constexpr int kMeasuredFrames = 60;

// The frame stages an allocation is put down to; the hook stage is split by phase.
enum Place : int {
    kIdle, kTimers, kInput, kSceneLoad, kAr, kStart, kUpdate, kRoutines, kLate, kRender, kEndOfFrame, kDestroy,
    kPlaceCount
};
constexpr std::array<const char*, kPlaceCount> kPlaceNames = {
    "between frames", "timers", "input", "scene load", "AR", "start", "update", "routines", "late", "render",
    "end of frame", "destroy"};
static_assert(kPlaceCount <= AllocationCounter::kMaxPlaces);

int PlaceOf(const void* context) {
    const auto& engine = *static_cast<const zelto::Engine*>(context);
    switch (engine.stage()) {
        case Stage::Idle: return kIdle;
        case Stage::Timers: return kTimers;
        case Stage::Hooks:
            switch (engine.phase()) {
                case zelto::FramePhase::Input: return kInput;
                case zelto::FramePhase::SceneLoad: return kSceneLoad;
                case zelto::FramePhase::AR: return kAr;
                default: return kIdle;
            }
        case Stage::Start: return kStart;
        case Stage::Update: return kUpdate;
        case Stage::Routines: return kRoutines;
        case Stage::LateUpdate: return kLate;
        case Stage::Render: return kRender;
        case Stage::EndOfFrame: return kEndOfFrame;
        case Stage::Destroy: return kDestroy;
    }
    return kIdle;
}

// The allocations of some frames: per frame and per stage.
struct FrameAllocations {
    std::vector<uint64_t> perFrame;
    std::array<uint64_t, kPlaceCount> perPlace{};

    uint64_t total() const {
        uint64_t n = 0;
        for (uint64_t c : perFrame) n += c;
        return n;
    }
    std::string Describe() const {
        std::ostringstream out;
        out << "  frame:count";
        for (size_t f = 0; f < perFrame.size(); ++f)
            if (perFrame[f]) out << " " << f << ":" << perFrame[f];
        out << "\n  by stage:";
        for (size_t p = 0; p < perPlace.size(); ++p)
            if (perPlace[p]) out << " " << kPlaceNames[p] << "=" << perPlace[p];
        return out.str();
    }
};

// Steps `frames` frames, counting each one's allocations; stops early when
// `keepGoing` says so after a frame.
template <class KeepGoing>
FrameAllocations CountFrames(zelto::Engine& engine, int frames, KeepGoing keepGoing) {
    FrameAllocations result;
    result.perFrame.reserve(size_t(frames));
    for (int frame = 0; frame < frames; ++frame) {
        AllocationCounter::Arm(&PlaceOf, &engine);
        engine.Step(kStep);
        AllocationCounter::Disarm();
        result.perFrame.push_back(AllocationCounter::count());
        for (int p = 0; p < kPlaceCount; ++p) result.perPlace[size_t(p)] += AllocationCounter::countAt(p);
        if (!keepGoing()) break;
    }
    return result;
}

std::vector<std::string> ShippedScenes() {
    std::vector<std::string> names;
    std::ifstream in(std::string(KORVAMO_SOURCE_DIR) + "/assets/build.json");
    if (!in) return names;
    const auto build = nlohmann::json::parse(in, nullptr, false);
    if (build.is_discarded() || !build.contains("scenes")) return names;
    for (const auto& entry : build["scenes"]) names.push_back(entry.value("name", ""));
    return names;
}

constexpr const char* kNoCountingUnderAsan =
    "the address sanitizer replaces the allocation functions; counting them here would hide its checks of new and "
    "delete from every test";

class SteadyStateAllocationTest : public testsupport::AppTest, public ::testing::WithParamInterface<std::string> {
protected:
    SteadyStateAllocationTest() {
        scenes().sceneLoaded.Subscribe([this](zelto::Scene&) { ++loads; });
    }

    // Steps until the scene has been warm for kWarmFrames and no scene has
    // loaded for kSettledFrames; false when it never comes to rest.
    bool Settle() {
        int unchanged = 0;
        for (int frame = 0; frame < kMaxWarmFrames && !engine.quitRequested(); ++frame) {
            const int before = loads;
            engine.Step(kStep);
            unchanged = loads == before ? unchanged + 1 : 0;
            if (frame + 1 >= kWarmFrames && unchanged >= kSettledFrames) return true;
        }
        return false;
    }

    int loads = 0;
};

TEST_P(SteadyStateAllocationTest, WarmFramesAllocateNothing) {
    if (!AllocationCounter::Available()) GTEST_SKIP() << kNoCountingUnderAsan;
    const std::string& name = GetParam();
    ASSERT_FALSE(trekora::Install(engine, {})) << "the bundled demo session does not load";
    ASSERT_TRUE(LoadScene(name)) << "scene " << name << " does not load: " << scenes().lastError();
    // A scene that moves on while measured (the splash at the end of its
    // wait) is settled and measured again where it comes to rest.
    FrameAllocations counted;
    int settledLoads = -1;
    for (int attempt = 0; attempt < 3 && settledLoads != loads; ++attempt) {
        ASSERT_TRUE(Settle()) << "scene " << name << " keeps changing scenes; now in " << engine.activeScene().name();
        settledLoads = loads;
        if (AllocationCounter::traceRequested()) AllocationCounter::TraceNext();
        counted = CountFrames(engine, kMeasuredFrames, [&] { return loads == settledLoads; });
    }
    ASSERT_EQ(loads, settledLoads) << "scene " << name << " never stays for " << kMeasuredFrames
                                   << " frames; now in " << engine.activeScene().name();
    ASSERT_FALSE(engine.quitRequested()) << "scene " << name << " quit while measured";
    const std::string& settled = engine.activeScene().name();
    const std::string where = settled == name ? "scene " + name : "scene " + name + " (come to rest in " + settled + ")";
    EXPECT_EQ(counted.total(), 0u) << where << " allocates in steady-state frames.\n"
                                   << counted.Describe()
                                   << "\n  (KORVAMO_ALLOC_TRACE=1 prints the call stack of the first)";
}

std::string SceneTestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string id = info.param;
    for (char& c : id)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return id;
}

INSTANTIATE_TEST_SUITE_P(ShippedScenes, SteadyStateAllocationTest, ::testing::ValuesIn(ShippedScenes()),
                         SceneTestName);

// The scenes above are read straight from the build list file, so that they
// are known before any engine exists; they must be the engine's build list.
class SteadyStateCoverageTest : public testsupport::AppTest {};

TEST_F(SteadyStateCoverageTest, CoversTheWholeBuildList) {
    std::vector<std::string> built;
    for (const auto& entry : scenes().buildList()) built.push_back(entry.name);
    EXPECT_FALSE(built.empty());
    EXPECT_EQ(ShippedScenes(), built);
}

// The count finds an allocation and puts it down to the stage it came from.
class Allocating : public zelto::SwitchableComponent {
public:
    bool inUpdate = false, inLate = false;
    std::vector<std::unique_ptr<int>> kept;
    void OnUpdate() override {
        if (inUpdate) kept.push_back(std::make_unique<int>(1));
    }
    void OnLateUpdate() override {
        if (inLate) kept.push_back(std::make_unique<int>(2));
    }
};

zelto::Routine AllocateEveryFrame(std::vector<std::unique_ptr<int>>& kept) {
    for (;;) {
        kept.push_back(std::make_unique<int>(3));
        co_await zelto::NextFrame{};
    }
}

class FrameAllocationCountTest : public testsupport::EngineTest {};

TEST_F(FrameAllocationCountTest, NamesTheStageOfEachAllocation) {
    if (!AllocationCounter::Available()) GTEST_SKIP() << kNoCountingUnderAsan;
    auto* component = engine.CreateSceneObject("A")->Attach<Allocating>();
    std::vector<std::unique_ptr<int>> fromRoutine;
    fromRoutine.reserve(64);
    Frames(2);
    component->kept.reserve(64);
    const auto always = [] { return true; };
    EXPECT_EQ(CountFrames(engine, 5, always).total(), 0u) << "a quiet frame";

    struct Case {
        const char* what;
        int place;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"update", kUpdate, [&] { component->inUpdate = true; }},
        {"late", kLate, [&] { component->inLate = true; }},
        {"routines", kRoutines, [&] { component->StartRoutine(AllocateEveryFrame(fromRoutine)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        component->inUpdate = component->inLate = false;
        component->StopAllRoutines();
        component->kept.clear();
        fromRoutine.clear();
        c.arrange();
        const auto counted = CountFrames(engine, 3, always);
        EXPECT_EQ(counted.total(), 3u) << counted.Describe();
        EXPECT_EQ(counted.perPlace[size_t(c.place)], 3u) << counted.Describe();
        EXPECT_EQ(counted.perFrame, (std::vector<uint64_t>{1, 1, 1}));
    }
}

// The counter itself: it sees this thread's allocations, only while armed,
// and none of another thread's.
void* volatile gKept = nullptr;

TEST(AllocationCounter, CountsThisThreadOnlyWhileArmed) {
    if (!AllocationCounter::Available()) GTEST_SKIP() << "no counting under the address sanitizer";
    std::atomic<int> worker{0};  // 1: go, 2: done
    std::thread other([&] {
        while (worker.load() != 1) std::this_thread::yield();
        for (int i = 0; i < 10; ++i) {
            gKept = new int(i);
            delete static_cast<int*>(gKept);
        }
        worker.store(2);
    });
    gKept = new int(0);
    delete static_cast<int*>(gKept);

    AllocationCounter::Arm();
    gKept = new int(1);
    delete static_cast<int*>(gKept);
    gKept = new int[4];
    delete[] static_cast<int*>(gKept);
    worker.store(1);
    while (worker.load() != 2) std::this_thread::yield();
    AllocationCounter::Disarm();

    gKept = new int(3);
    delete static_cast<int*>(gKept);
    other.join();
    EXPECT_EQ(AllocationCounter::count(), 2u);
}

}  // namespace
