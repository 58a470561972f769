#pragma once

// The process log: texts go unchanged to every registered sink whose minimum
// level they reach. There are no sinks until the app or a test adds one.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

enum class LogLevel { Info, Warning, Error };

// "info", "warning", "error".
const char* ToString(LogLevel level);

class LogSink {
public:
    virtual ~LogSink();
    virtual void Write(LogLevel level, std::string_view text) = 0;

    // Log skips this sink for levels below the minimum (default Info).
    void SetMinLevel(LogLevel level) { minLevel_.store(level, std::memory_order_relaxed); }
    LogLevel MinLevel() const { return minLevel_.load(std::memory_order_relaxed); }
    bool Accepts(LogLevel level) const { return level >= MinLevel(); }

private:
    std::atomic<LogLevel> minLevel_{LogLevel::Info};
};

// "[level] text" lines on stderr, flushed per line.
class ConsoleSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override;
};

// Appends "[level] text" lines to a file, flushed per line so a crash loses nothing.
class FileSink : public LogSink {
public:
    explicit FileSink(const std::filesystem::path& path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool ok() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view text) override;

private:
    std::FILE* file_;
};

// Keeps what was logged, for tests and diagnostics overlays.
class CaptureSink : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string text;
        bool operator==(const Entry&) const = default;
    };

    void Write(LogLevel level, std::string_view text) override;

    // A copy, so a worker thread may keep logging meanwhile.
    std::vector<Entry> entries() const;
    void Clear();
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(LogLevel level) const;
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(LogLevel level) const;
    // Valid until the next Write or Clear; nullptr when empty.
    const Entry* Last() const;

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    // Safe from any thread; sinks are called one line at a time.
    static void Write(LogLevel level, std::string_view text);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();
};

}  // namespace zelto
