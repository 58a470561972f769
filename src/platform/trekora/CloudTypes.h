#pragma once
// What the cloud recognition service deals in: its search results, its two
// kinds of error codes, and what a recorded session says the service sees.
//
// Error names: each code has one name, the plain one (NO_NETWORK_CONNECTION,
// REQUEST_TIMEOUT); the lookup gives no prefixed second name. A code outside
// the lists is named UNKNOWN_ERROR.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trekora {

// Codes of a failed start of cloud recognition (0 is success).
enum class CloudInitError : int {
    NONE = 0,
    INTERNAL = 1,
    AUTOACTIVATION_FAILED = 2,
    FEATURE_NOT_SUPPORTED = 3,
    SERVICE_MISSING_AUTHENTICATION = 4,
    NO_NETWORK_CONNECTION = 5,
    SERVICE_NOT_AVAILABLE = 6,
};

// Codes of a failed query (0 is none).
enum class CloudUpdateError : int {
    NONE = 0,
    AUTHORIZATION_FAILED = 1,
    PROJECT_SUSPENDED = 2,
    NO_NETWORK_CONNECTION = 3,
    SERVICE_NOT_AVAILABLE = 4,
    BAD_FRAME_QUALITY = 5,
    UPDATE_SDK = 6,
    TIMESTAMP_OUT_OF_RANGE = 7,
    REQUEST_TIMEOUT = 8,
};

std::string_view ToString(CloudInitError code);
std::string_view ToString(CloudUpdateError code);
bool ParseCloudInitError(std::string_view name, CloudInitError& out);
bool ParseCloudUpdateError(std::string_view name, CloudUpdateError& out);

// One recognized target, as the service reports it.
struct CloudSearchResult {
    std::string UniqueTargetId;
    std::string TargetName;
    std::optional<std::string> MetaData;  // absent when the database holds none
    uint8_t TrackingRating = 0;           // 0 (worst) to 5 (best), as the database rates it
    bool operator==(const CloudSearchResult&) const = default;
};

// A moment of a recorded session for the cloud service: what it sees from
// now on (when `hasView`), and errors it reports (codes other than 0).
struct CloudObservation {
    bool hasView = false;
    std::vector<CloudSearchResult> inView;
    int initError = 0;
    int updateError = 0;
};

}  // namespace trekora
