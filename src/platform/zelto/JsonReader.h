#pragma once
// The one JSON reader of every data file: a pull reader over the text
// (values are read in place, no document is built unless asked), strict in
// what it takes (UTF-8 only, no key twice in an object, finite numbers,
// nesting at most kMaxDepth deep for documents) and every failure carries its
// offset so callers can name the line and column.

#include <cstddef>
#include <deque>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zelto {

class JsonReader {
public:
    struct Error : std::runtime_error {
        Error(std::string what, size_t at) : std::runtime_error(std::move(what)), offset(at) {}
        size_t offset;
    };

    // Documents nest at most this deep; deeper input is refused before any
    // recursive step could run out of stack.
    static constexpr int kMaxDepth = 256;

    explicit JsonReader(std::string_view text) : mText(text) {}

    // A whole text that holds one value and nothing else, as a document.
    static nlohmann::json Document(std::string_view text);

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

    // Calls onKey(key) for each member; onKey must read the value. A key
    // that comes twice in one object is an error.
    template <class F>
    void Object(F&& onKey) {
        Expect('{');
        if (Consume('}')) return;
        KeySet& keys = EnterObject();
        std::string scratch;
        for (;;) {
            Peek();
            const size_t keyAt = mPos;
            std::string_view key = String(scratch);
            if (!keys.Insert(Stable(key))) FailAt(keyAt, "key '" + Excerpt(key) + "' appears twice in one object");
            Expect(':');
            Peek();  // so that offset() names the value
            onKey(key);
            if (Consume(',')) continue;
            if (Consume('}')) {
                --mObjectDepth;
                return;
            }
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

    // A short quote of a text for messages: at most `limit` bytes, cut on a
    // character boundary, with "..." when cut.
    static std::string Excerpt(std::string_view text, size_t limit = 40);

private:
    // The keys seen so far in one open object: a short list scanned in
    // place, switched to a hash set once it grows, so that neither small
    // objects allocate per key nor wide ones cost the square of their size.
    // Keys are views that outlive the object: into the text, or into
    // mEscapedKeys for the rare key that had escapes.
    class KeySet {
    public:
        void Clear();
        bool Insert(std::string_view key);

    private:
        std::vector<std::string_view> mFew;  // the first mCount are in use
        size_t mCount = 0;
        std::unordered_set<std::string_view> mMany;
        bool mUseSet = false;
    };
    std::string_view Stable(std::string_view key) {
        if (key.data() >= mText.data() && key.data() <= mText.data() + mText.size()) return key;
        return mEscapedKeys.emplace_back(key);
    }
    KeySet& EnterObject();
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
    // One key set per open object, kept for reuse by the next object at the
    // same depth.
    std::deque<KeySet> mKeySets;  // a deque: an open object keeps its set while inner ones are added
    size_t mObjectDepth = 0;
    std::deque<std::string> mEscapedKeys;
};

}  // namespace zelto
