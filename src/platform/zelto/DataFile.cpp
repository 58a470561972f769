/*
 * Reads data files within a byte limit, parses them as JSON and takes range-checked numbers out of
 * the result. ReadJsonFile passes the text from ReadDataFile to ParseJsonText, and both of these
 * report failure by throwing LoadError. The number readers return an error text instead and leave
 * `out` untouched on failure, so the caller can add its own context. ValueExcerpt supplies the
 * bounded quotes in their messages.
 */
#include "zelto/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <cstring>
#include <vector>

#include "zelto/JsonReader.h"

namespace zelto {

namespace {

std::string ReasonOf(int error) {
    switch (error) {
        case ENOENT: return "no such file";
        case ELOOP: return "a loop of symbolic links";
        case EACCES: return "permission denied";
        case EISDIR: return "it is a directory, not a file";
        case ENOTDIR: return "a part of the path is not a folder";
        case ENAMETOOLONG: return "the path is too long";
        default: return std::strerror(error);
    }
}

// Closes the descriptor however the read ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// symlink_status does not follow the last link, so a broken link still counts as something there.
// A failure such as denied permission gives another type than not_found, and the answer is then
// false.
bool NothingAt(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

std::string ReadDouble(const nlohmann::json& value, double& out) {
    if (!value.is_number()) return "expected a number, got " + ValueExcerpt(value);
    out = value.get<double>();
    return {};
}

std::string ReadFloat(const nlohmann::json& value, float& out) {
    double d = 0;
    if (std::string error = ReadDouble(value, d); !error.empty()) return error;
    // Compared as a double, because converting an out-of-range double to float is undefined. The
    // negated test also refuses NaN, for which every comparison is false.
    if (!(std::abs(d) <= double(std::numeric_limits<float>::max())))
        return ValueExcerpt(value) + " is out of range for a float (at most about 3.4e38)";
    out = static_cast<float>(d);
    return {};
}

std::string ReadInt(const nlohmann::json& value, int& out, long long lowest, long long highest) {
    const std::string range = " (" + std::to_string(lowest) + " to " + std::to_string(highest) + ")";
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(highest))
            return ValueExcerpt(value) + " is out of range" + range;
    } else if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        if (v < lowest || v > highest) return ValueExcerpt(value) + " is out of range" + range;
    } else if (value.is_number_float() && value.get<double>() == std::floor(value.get<double>())) {
        // Written with an exponent ("3e2") or too long for an integer type.
        const double d = value.get<double>();
        // 3e2 arrives as 300.0, equals its floor and passes; 2.5 does not and falls to the last
        // branch. An infinity also equals its floor, so this range test must come before the cast.
        if (!(d >= double(lowest) && d <= double(highest))) return ValueExcerpt(value) + " is out of range" + range;
        out = static_cast<int>(d);
        return {};
    } else {
        return "expected a whole number, got " + ValueExcerpt(value);
    }
    out = static_cast<int>(value.get<int64_t>());
    return {};
}

// Picks the largest unit that divides the size exactly, so nothing is rounded: 64 << 20 gives "64
// MiB", while 1536 is no multiple of 1024 and gives "1536 bytes".
std::string ByteSizeText(uint64_t bytes) {
    if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1ull << 10) && bytes % (1ull << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

void CheckDataFile(const std::filesystem::path& file, std::string_view kind, uint64_t maxBytes) {
    const std::string prefix = file.string() + ": cannot read " + std::string(kind) + ": ";
    Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (d.fd < 0) throw LoadError(prefix + ReasonOf(errno));
    // Type and size come from the open descriptor rather than the path, so they describe the very
    // file that was opened.
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) throw LoadError(prefix + ReasonOf(errno));
    if (S_ISDIR(st.st_mode)) throw LoadError(prefix + ReasonOf(EISDIR));
    if (!S_ISREG(st.st_mode)) throw LoadError(prefix + "it is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        throw LoadError(prefix + "it is larger than the limit of " + ByteSizeText(maxBytes) + " for " +
                        std::string(kind));
}

std::string ReadDataFile(const std::filesystem::path& file, std::string_view kind, uint64_t maxBytes) {
    const std::string prefix = file.string() + ": cannot read " + std::string(kind) + ": ";
    // Non-blocking, so that a named pipe or a device cannot hold the open;
    // such files are refused right after.
    Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (d.fd < 0) throw LoadError(prefix + ReasonOf(errno));
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) throw LoadError(prefix + ReasonOf(errno));
    if (S_ISDIR(st.st_mode)) throw LoadError(prefix + ReasonOf(EISDIR));
    if (!S_ISREG(st.st_mode)) throw LoadError(prefix + "it is not a regular file");
    const auto tooLarge = [&] {
        return LoadError(prefix + "it is larger than the limit of " + ByteSizeText(maxBytes) + " for " +
                         std::string(kind));
    };
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) throw tooLarge();
    // Back to blocking reads for the regular file.
    ::fcntl(d.fd, F_SETFL, ::fcntl(d.fd, F_GETFL) & ~O_NONBLOCK);
    std::string text;
    text.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // A full buffer does not prove the end of the file; only a read of 0 bytes does. A 100-byte
    // file fills its buffer, which then grows to max(200, 4096) = 4096, and the next read returns
    // 0. An empty file takes the same path from size 0.
    for (;;) {
        if (done == text.size()) {
            // The file may have grown since it was measured: read on, within the limit.
            if (text.size() >= maxBytes) {
                // The buffer may not grow past the limit, so one spare byte tells a file that ends
                // exactly there from one that goes on.
                char probe;
                const ssize_t n = ::read(d.fd, &probe, 1);
                if (n > 0) throw tooLarge();
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) throw LoadError(prefix + ReasonOf(errno));
                break;
            }
            text.resize(std::min<uint64_t>(maxBytes, std::max<uint64_t>(text.size() * 2, 4096)));
        }
        const ssize_t n = ::read(d.fd, text.data() + done, text.size() - done);
        // An interrupted read moved nothing, so it is repeated with `done` unchanged. Short reads
        // are fine too, as `done` advances by what arrived.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw LoadError(prefix + ReasonOf(errno));
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    // Drops the unused tail left by growth, or by a file that shrank after it was measured.
    text.resize(done);
    return text;
}

nlohmann::json ParseJsonText(std::string_view text, const std::string& name) {
    try {
        return JsonReader::Document(text);
    } catch (const JsonReader::Error& e) {
        // The offset is turned into a line and column only on failure, by a second reader over the
        // same text.
        JsonReader reader(text);
        int line = 0, column = 0;
        reader.LineColumn(e.offset, line, column);
        throw LoadError(name + ":" + std::to_string(line) + ":" + std::to_string(column) +
                        ": syntax error: " + e.what());
    }
}

nlohmann::json ReadJsonFile(const std::filesystem::path& file, std::string_view kind, uint64_t maxBytes) {
    return ParseJsonText(ReadDataFile(file, kind, maxBytes), file.string());
}

namespace {

// Writes JSON text into `out` and stops once it holds more than `limit`
// bytes. An explicit stack, so no depth of value costs stack.
void BoundedDump(const nlohmann::json& root, std::string& out, size_t limit) {
    struct Step {
        const nlohmann::json* value;
        nlohmann::json::const_iterator next;
        bool started;
    };
    std::vector<Step> stack;
    stack.push_back({&root, {}, false});
    // The top step is the value being written, and those below are its open containers. For [1,2]
    // the array writes "[", pushes 1, writes "," when it is on top again, pushes 2, then writes
    // "]".
    while (!stack.empty() && out.size() <= limit) {
        Step& top = stack.back();
        const nlohmann::json& v = *top.value;
        if (!v.is_structured()) {
            if (v.is_string()) {
                // Cutting to limit + 1 bytes keeps a huge string cheap yet still overshoots the
                // limit, which marks the quote as cut. The cut may split a UTF-8 character; the
                // replace handler keeps dump from throwing on it.
                const auto& s = v.get_ref<const std::string&>();
                out += nlohmann::json(s.substr(0, limit + 1)).dump(-1, ' ', false,
                                                                  nlohmann::json::error_handler_t::replace);
            } else {
                out += v.dump();
            }
            stack.pop_back();
            continue;
        }
        if (!top.started) {
            top.started = true;
            top.next = v.cbegin();
            out += v.is_object() ? '{' : '[';
        } else if (top.next != v.cend()) {
            out += ',';
        }
        if (top.next == v.cend()) {
            out += v.is_object() ? '}' : ']';
            stack.pop_back();
            continue;
        }
        if (v.is_object()) out += nlohmann::json(top.next.key()).dump() + ':';
        // push_back may move the stack's storage and leave `top` dangling, so the child is taken
        // and the iterator advanced first.
        const nlohmann::json* child = &*top.next;
        ++top.next;
        stack.push_back({child, {}, false});
    }
}

}  // namespace

std::string ValueExcerpt(const nlohmann::json& value, size_t limit) {
    std::string out;
    BoundedDump(value, out, limit);
    if (out.size() <= limit) return out;
    // Moves back over UTF-8 continuation bytes so that no character is split. With limit 60 and a
    // three-byte character at bytes 59 to 61, the cut goes from 60 to 59 and drops it whole.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0u) == 0x80u) --cut;
    out.resize(cut);
    return out + "...";
}

}  // namespace zelto
