#pragma once
// A pull reader over JSON text for large files: values are read in place
// (no document is built), numbers parse without locale, and every failure
// carries its offset so callers can name the line and column. Used by the
// session loader, whose timelines hold hundreds of thousands of values.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trekora {

class JsonReader {
public:
    struct Error : std::runtime_error {
        Error(std::string what, size_t at) : std::runtime_error(std::move(what)), offset(at) {}
        size_t offset;
    };

    explicit JsonReader(std::string_view text) : mText(text) {}

    size_t offset() const { return mPos; }
    // 1-based line and column of an offset.
    void LineColumn(size_t offset, int& line, int& column) const;

    // The next non-space character, or '\0' at the end.
    char Peek() {
        SkipSpace();
        return mPos < mText.size() ? mText[mPos] : '\0';
    }
    bool AtEnd() { return Peek() == '\0' && mPos >= mText.size(); }
    void Expect(char c);
    bool Consume(char c) {
        if (Peek() != c) return false;
        ++mPos;
        return true;
    }

    // A string; the view points into the text, or into `scratch` when the
    // string had escapes.
    std::string_view String(std::string& scratch);
    // A finite number.
    double Number();
    // A non-negative integer that fits 64 bits.
    uint64_t Unsigned();
    bool Bool();
    // Consumes null when it comes next.
    bool Null();

    // Calls onKey(key) for each member; onKey must read the value.
    template <class F>
    void Object(F&& onKey) {
        Expect('{');
        if (Consume('}')) return;
        std::string scratch;
        for (;;) {
            std::string_view key = String(scratch);
            Expect(':');
            Peek();  // so that offset() names the value
            onKey(key);
            if (Consume(',')) continue;
            if (Consume('}')) return;
            Fail("expected ',' or '}'");
        }
    }
    // Calls onItem(index) for each element; onItem must read it.
    template <class F>
    void Array(F&& onItem) {
        Expect('[');
        if (Consume(']')) return;
        for (size_t i = 0;; ++i) {
            onItem(i);
            if (Consume(',')) continue;
            if (Consume(']')) return;
            Fail("expected ',' or ']'");
        }
    }

    // Any value, as a document (for small parts of a file).
    nlohmann::json Value();
    void Skip() { (void)Value(); }

    [[noreturn]] void Fail(std::string what) const { throw Error(std::move(what), mPos); }
    [[noreturn]] void FailAt(size_t at, std::string what) const { throw Error(std::move(what), at); }

private:
    void SkipSpace() {
        while (mPos < mText.size()) {
            char c = mText[mPos];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++mPos;
        }
    }
    [[noreturn]] void FailUnexpected(const char* expected);

    std::string_view mText;
    size_t mPos = 0;
    int mDepth = 0;
};

}  // namespace trekora
