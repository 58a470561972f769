// The text formatter's patterns, with one argument of each kind the app
// formats. The first byte chooses the culture; the rest is the pattern. A
// pattern that makes a huge text shows as the fuzzer's memory limit.
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "zelto/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    if (size == 0) return 0;
    const zelto::Culture* culture = zelto::Culture::Find(data[0] & 1 ? "pt-BR" : "en-US");
    if (!culture) culture = &zelto::Culture::Default();
    const std::string_view pattern = fuzzsupport::Text(data + 1, size - 1);
    const std::string out = zelto::Format(*culture, pattern, 42, -7.25, 3.5f, std::string("text"), "chars",
                                          18446744073709551615ull, true, 'c', -9223372036854775807ll - 1);
    (void)out;
    return 0;
}
