/*
 * Translates the two kinds of cloud error codes to names and back. Each kind has one table, read
 * in both directions by the same pair of templates, so the two directions cannot disagree. The
 * public functions only choose the table.
 */
#include "trekora/CloudTypes.h"

#include <array>
#include <utility>

namespace trekora {

namespace {

// Keep the written size equal to the number of rows: too many fail to compile, while too few leave
// pairs of code 0 and an empty name, and empty text would then parse as NONE.
constexpr std::array<std::pair<CloudInitError, std::string_view>, 7> INIT_NAMES{{
    {CloudInitError::NONE, "NONE"},
    {CloudInitError::INTERNAL, "INTERNAL"},
    {CloudInitError::AUTOACTIVATION_FAILED, "AUTOACTIVATION_FAILED"},
    {CloudInitError::FEATURE_NOT_SUPPORTED, "FEATURE_NOT_SUPPORTED"},
    {CloudInitError::SERVICE_MISSING_AUTHENTICATION, "SERVICE_MISSING_AUTHENTICATION"},
    {CloudInitError::NO_NETWORK_CONNECTION, "NO_NETWORK_CONNECTION"},
    {CloudInitError::SERVICE_NOT_AVAILABLE, "SERVICE_NOT_AVAILABLE"},
}};

// Some names occur in both tables under different codes: NO_NETWORK_CONNECTION is 3 here but 5 for
// initialization.
constexpr std::array<std::pair<CloudUpdateError, std::string_view>, 9> UPDATE_NAMES{{
    {CloudUpdateError::NONE, "NONE"},
    {CloudUpdateError::AUTHORIZATION_FAILED, "AUTHORIZATION_FAILED"},
    {CloudUpdateError::PROJECT_SUSPENDED, "PROJECT_SUSPENDED"},
    {CloudUpdateError::NO_NETWORK_CONNECTION, "NO_NETWORK_CONNECTION"},
    {CloudUpdateError::SERVICE_NOT_AVAILABLE, "SERVICE_NOT_AVAILABLE"},
    {CloudUpdateError::BAD_FRAME_QUALITY, "BAD_FRAME_QUALITY"},
    {CloudUpdateError::UPDATE_SDK, "UPDATE_SDK"},
    {CloudUpdateError::TIMESTAMP_OUT_OF_RANGE, "TIMESTAMP_OUT_OF_RANGE"},
    {CloudUpdateError::REQUEST_TIMEOUT, "REQUEST_TIMEOUT"},
}};

template <class E, size_t N>
std::string_view NameOf(const std::array<std::pair<E, std::string_view>, N>& names, E code) {
    for (auto& [c, n] : names)
        if (c == code) return n;
    // Reached by numbers cast to the enum without a range check, such as 42. This name is in
    // neither table, so it does not parse back.
    return "UNKNOWN_ERROR";
}

// The match is exact, case included. On failure `out` keeps its old value.
template <class E, size_t N>
bool CodeOf(const std::array<std::pair<E, std::string_view>, N>& names, std::string_view name, E& out) {
    for (auto& [c, n] : names)
        if (n == name) {
            out = c;
            return true;
        }
    return false;
}

}  // namespace

std::string_view ToString(CloudInitError code) { return NameOf(INIT_NAMES, code); }
std::string_view ToString(CloudUpdateError code) { return NameOf(UPDATE_NAMES, code); }
bool ParseCloudInitError(std::string_view name, CloudInitError& out) { return CodeOf(INIT_NAMES, name, out); }
bool ParseCloudUpdateError(std::string_view name, CloudUpdateError& out) { return CodeOf(UPDATE_NAMES, name, out); }

}  // namespace trekora
