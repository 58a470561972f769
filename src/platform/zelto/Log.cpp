/*
 * Sends each logged text to the registered sinks and implements the sinks for stderr, for a file
 * and for memory. Log::Write holds the registry mutex while it copies the sink list and calls the
 * sinks in turn, so texts from several threads reach them one after another. The console and file
 * sinks share one formatter and writer, while the capture sink stores level and raw text under a
 * mutex of its own, because its readers do not take the registry mutex.
 */
#include "zelto/Log.h"

#include <algorithm>

namespace zelto {

namespace {

struct LogRegistry {
    // Recursive so a sink may itself log (or add/remove sinks) from Write.
    std::recursive_mutex mutex;
    // Kept in the order of adding, without nulls or repeats, since AddSink refuses both.
    std::vector<std::shared_ptr<LogSink>> sinks;
};

LogRegistry& Registry() {
    // Never destroyed: static destructors elsewhere may still log at exit.
    static LogRegistry& registry = *new LogRegistry;
    return registry;
}

std::string Line(LogLevel level, std::string_view text) {
    std::string line;
    // Twelve bytes cover the longest decoration: "[" + "warning" + "] " + newline is 11, so the
    // appends need no second allocation.
    line.reserve(text.size() + 12);
    line += '[';
    line += ToString(level);
    line += "] ";
    line += text;
    line += '\n';
    return line;
}

// One fwrite per line keeps lines whole when other writers share the stream.
void WriteLine(std::FILE* file, LogLevel level, std::string_view text) {
    const std::string line = Line(level, text);
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
}

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached for a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

LogSink::~LogSink() = default;

void ConsoleSink::Write(LogLevel level, std::string_view text) { WriteLine(stderr, level, text); }

// Append mode keeps what the file already holds, and binary mode leaves '\n' as written. If
// opening fails the pointer stays null, ok() reports it, and Write and the destructor do nothing.
FileSink::FileSink(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "ab")) {}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Write(LogLevel level, std::string_view text) {
    if (file_) WriteLine(file_, level, text);
}

void CaptureSink::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(text)});
}

std::vector<CaptureSink::Entry> CaptureSink::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

// Compares whole texts, not parts: after "disk full" was logged, asking for "disk" gives false.
bool CaptureSink::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.text == text; });
}

bool CaptureSink::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.level == level && e.text == text; });
}

size_t CaptureSink::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.level == level; }));
}

std::vector<std::string> CaptureSink::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    texts.reserve(entries_.size());
    for (const Entry& e : entries_) texts.push_back(e.text);
    return texts;
}

std::vector<std::string> CaptureSink::Texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const Entry& e : entries_)
        if (e.level == level) texts.push_back(e.text);
    return texts;
}

// The lock covers the lookup but not later reads through the pointer. Where another thread may log
// meanwhile, entries() gives a copy that stays valid.
const CaptureSink::Entry* CaptureSink::Last() const {
    std::lock_guard lock(mutex_);
    return entries_.empty() ? nullptr : &entries_.back();
}

void Log::Write(LogLevel level, std::string_view text) {
    LogRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    if (registry.sinks.empty()) return;
    // A copy, so sinks added or removed from inside Write do not upset the loop.
    const auto sinks = registry.sinks;
    // The copied shared_ptrs keep every sink alive through the loop. A sink removed by an earlier
    // one still gets this text, and one added meanwhile starts with the next.
    for (const auto& sink : sinks)
        if (sink->Accepts(level)) sink->Write(level, text);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    if (!sink) return;
    LogRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // Adding twice would print every line twice.
    if (std::find(registry.sinks.begin(), registry.sinks.end(), sink) == registry.sinks.end())
        registry.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // Matches by pointer identity; a sink that was not added changes nothing.
    std::erase(registry.sinks, sink);
}

void Log::ClearSinks() {
    LogRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.sinks.clear();
}

}  // namespace zelto
