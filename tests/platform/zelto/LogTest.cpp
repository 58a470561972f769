/*
 * Checks that a message written through Log reaches the registered sinks, that a sink drops what
 * is below its own minimum level, and that the text arrives unchanged. The sink registry is static
 * state shared by the tests, so the fixture empties it before and after each one. CaptureSink
 * keeps entries in memory for comparison, while the file and console sinks are judged by the bytes
 * they write.
 */
#include "support/ReadFile.h"
#include "zelto/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

using testsupport::ReadFile;

using namespace zelto;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::ClearSinks(); }
    void TearDown() override { Log::ClearSinks(); }

    // The running test's name is part of the file name, so tests in this fixture do not share a
    // file. A leftover from an earlier run is removed so the contents start out known.
    static std::filesystem::path TempPath() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        auto path = std::filesystem::path(::testing::TempDir()) / (std::string("korvamo-") + info->name() + ".log");
        std::filesystem::remove(path);
        return path;
    }
};

using Entry = CaptureSink::Entry;

TEST_F(LogTest, CaptureSinkKeepsEntriesInOrder) {
    auto sink = std::make_shared<CaptureSink>();
    EXPECT_EQ(sink->Last(), nullptr);
    // Messages are not kept for sinks added later: this one is missing from the entries compared
    // below.
    Log::Write(LogLevel::Info, "dropped: no sinks yet");
    Log::AddSink(sink);
    Log::AddSink(sink);  // a second add must not double the lines

    Log::Info("one");
    Log::Warning("two");
    Log::Error("three");
    Log::Warning("four");

    EXPECT_EQ(sink->entries(), (std::vector<Entry>{{LogLevel::Info, "one"},
                                                   {LogLevel::Warning, "two"},
                                                   {LogLevel::Error, "three"},
                                                   {LogLevel::Warning, "four"}}));
    EXPECT_EQ(sink->Texts(), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(sink->Texts(LogLevel::Warning), (std::vector<std::string>{"two", "four"}));
    EXPECT_EQ(sink->Count(LogLevel::Warning), 2u);
    EXPECT_EQ(sink->Count(LogLevel::Error), 1u);
    EXPECT_TRUE(sink->Contains("three"));
    EXPECT_FALSE(sink->Contains("thr"));  // whole texts, not substrings
    EXPECT_TRUE(sink->Contains(LogLevel::Error, "three"));
    EXPECT_FALSE(sink->Contains(LogLevel::Info, "three"));
    // An assertion rather than an expectation, since the next line dereferences the pointer.
    ASSERT_NE(sink->Last(), nullptr);
    EXPECT_EQ(*sink->Last(), (Entry{LogLevel::Warning, "four"}));

    sink->Clear();
    EXPECT_EQ(sink->Last(), nullptr);
    Log::RemoveSink(sink);
    Log::Error("after remove");
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(LogTest, EachSinkFiltersBelowItsMinLevel) {
    auto all = std::make_shared<CaptureSink>();
    auto warnings = std::make_shared<CaptureSink>();
    auto errors = std::make_shared<CaptureSink>();
    warnings->SetMinLevel(LogLevel::Warning);
    errors->SetMinLevel(LogLevel::Error);
    // One registry serves all three, so any difference in what they keep comes from their own
    // levels.
    for (const auto& sink : {all, warnings, errors}) Log::AddSink(sink);

    Log::Info("i");
    Log::Warning("w");
    Log::Error("e");

    EXPECT_EQ(all->Texts(), (std::vector<std::string>{"i", "w", "e"}));
    EXPECT_EQ(warnings->Texts(), (std::vector<std::string>{"w", "e"}));
    EXPECT_EQ(errors->Texts(), (std::vector<std::string>{"e"}));

    Log::ClearSinks();
    Log::Error("after clear");
    EXPECT_EQ(all->entries().size(), 3u);
}

TEST_F(LogTest, LineSinksWriteLevelPrefixedLinesWithTextUnchanged) {
    // Holds a tag, a brace placeholder, percent signs and a literal backslash-n, so any formatting
    // or unescaping on the way would change it.
    const std::string markup = "<color=blue>Target</color> {0} 100% %s \\n";
    const auto path = TempPath();
    {
        // The temporary stream closes at the end of this statement, so the line is on disk before
        // FileSink opens the file, which must append to it.
        std::ofstream(path, std::ios::binary) << "earlier run\n";
        auto file = std::make_shared<FileSink>(path);
        ASSERT_TRUE(file->ok());
        auto capture = std::make_shared<CaptureSink>();
        Log::AddSink(file);
        Log::AddSink(capture);
        Log::Info(markup);
        Log::Warning("w");
        // Empty text still produces a line: the prefix, a space and the newline.
        Log::Error("");
        // Flushed per line: readable before the sink closes.
        EXPECT_EQ(ReadFile(path), "earlier run\n[info] " + markup + "\n[warning] w\n[error] \n");
        EXPECT_EQ(capture->Texts().front(), markup);
    }
    // Its parent path runs through a regular file, so opening fails and is reported by ok().
    EXPECT_FALSE(FileSink(path / "not-a-directory" / "x.log").ok());

    ConsoleSink console;
    ::testing::internal::CaptureStderr();
    console.Write(LogLevel::Warning, markup);
    console.Write(LogLevel::Error, "e");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[warning] " + markup + "\n[error] e\n");
    std::filesystem::remove(path);
}

TEST_F(LogTest, WorkerThreadsMayLogAlongsideTheMainThread) {
    auto sink = std::make_shared<CaptureSink>();
    Log::AddSink(sink);
    constexpr int kLines = 2000;
    std::thread worker([] {
        for (int i = 0; i < kLines; ++i) Log::Warning("worker");
    });
    for (int i = 0; i < kLines; ++i) Log::Info("main");
    // Both counts are read after the join, when no thread is writing any more.
    worker.join();
    EXPECT_EQ(sink->Count(LogLevel::Info), size_t{kLines});
    EXPECT_EQ(sink->Count(LogLevel::Warning), size_t{kLines});
}

TEST_F(LogTest, SinkMayLogFromInsideWrite) {
    // A sink that reports through the log itself must not deadlock the registry.
    struct EchoSink : LogSink {
        void Write(LogLevel level, std::string_view text) override {
            // Echoes errors only. The echo is an Info message, so when it comes back to this sink
            // the recursion stops.
            if (level == LogLevel::Error) Log::Info(std::string("echo ") + std::string(text));
        }
    };
    auto capture = std::make_shared<CaptureSink>();
    Log::AddSink(std::make_shared<EchoSink>());
    Log::AddSink(capture);
    Log::Error("boom");
    // The echo sink was added first, so its nested message reaches the capture before the error
    // that caused it.
    EXPECT_EQ(capture->Texts(), (std::vector<std::string>{"echo boom", "boom"}));
}

}  // namespace
