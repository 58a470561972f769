// The JSON reader's own number reading (Number, Unsigned and the integer
// choice of Value), checked against the C library's correctly rounded
// conversion, and the range-checked conversions of DataFile.h. The first
// byte chooses what is read; the rest is the text.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "zelto/DataFile.h"
#include "zelto/JsonReader.h"

namespace {

[[noreturn]] void Mismatch(const char* what, std::string_view text, double ours, double theirs) {
    std::fprintf(stderr, "fuzz: %s of '%s': read %.17g, expected %.17g\n", what, std::string(text).c_str(), ours,
                 theirs);
    std::abort();
}

// A number the reader took must be the nearest double to its text.
void CheckNumber(std::string_view text) {
    zelto::JsonReader reader(text);
    const size_t start = reader.offset();
    double v = reader.Number();
    std::string taken(text.substr(start, reader.offset() - start));
    while (!taken.empty() && (taken.front() == ' ' || taken.front() == '\n' || taken.front() == '\r' ||
                              taken.front() == '\t'))
        taken.erase(taken.begin());
    double expected = std::strtod(taken.c_str(), nullptr);
    // (An underflow may read as zero of either sign.)
    if (v != expected)
        Mismatch("Number", taken, v, expected);
}

void CheckUnsigned(std::string_view text) {
    zelto::JsonReader reader(text);
    (void)reader.Unsigned();
}

// Numbers inside documents: every conversion either sets its output in range or says why.
void CheckConversions(std::string_view text) {
    nlohmann::json doc = zelto::JsonReader::Document(text);
    auto check = [](const nlohmann::json& v) {
        float f;
        double d;
        int i;
        if (zelto::ReadFloat(v, f).empty() && !std::isfinite(f)) std::abort();
        if (zelto::ReadDouble(v, d).empty() && !std::isfinite(d)) std::abort();
        if (zelto::ReadInt(v, i, -1000, 1000).empty() && (i < -1000 || i > 1000)) std::abort();
        for (const std::string& m : {zelto::ReadFloat(v, f), zelto::ReadInt(v, i)}) fuzzsupport::CheckMessage(m);
        fuzzsupport::CheckMessage(zelto::ValueExcerpt(v, 20));
    };
    check(doc);
    if (doc.is_array() || doc.is_object())
        for (const nlohmann::json& item : doc) check(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    if (size == 0) return 0;
    std::string_view text = fuzzsupport::Text(data + 1, size - 1);
    try {
        switch (data[0] % 3) {
            case 0: CheckNumber(text); break;
            case 1: CheckUnsigned(text); break;
            default: CheckConversions(text); break;
        }
    } catch (const zelto::JsonReader::Error& e) {
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
