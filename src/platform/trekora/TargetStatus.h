#pragma once
// The pair the AR engine reports for an observed target or for the device.

#include <string_view>

namespace trekora {

enum class Status {
    NO_POSE = 0,
    LIMITED = 1,
    DETECTED = 2,
    TRACKED = 3,
    EXTENDED_TRACKED = 4,
};

enum class StatusInfo {
    NORMAL = 0,
    NOT_OBSERVED = 1,
    UNKNOWN = 2,
    INITIALIZING = 3,
    RELOCALIZING = 4,
    EXCESSIVE_MOTION = 5,
    INSUFFICIENT_FEATURES = 6,
    INSUFFICIENT_LIGHT = 7,
    RECOMMENDING_GUIDANCE = 8,
    WRONG_SCALE = 9,
};

struct TargetStatus {
    // Qualified: the members share the names of their types.
    trekora::Status Status = trekora::Status::NO_POSE;
    trekora::StatusInfo StatusInfo = trekora::StatusInfo::NOT_OBSERVED;

    // What an observer holds before its first report.
    static constexpr TargetStatus NotObserved() { return {}; }
    bool operator==(const TargetStatus&) const = default;
};

// Enumerator names ("TRACKED", "NORMAL"); zelto::Format finds them too.
std::string_view ToString(Status status);
std::string_view ToString(StatusInfo info);
// The value of a name; false when the name is not an enumerator.
bool ParseStatus(std::string_view name, Status& out);
bool ParseStatusInfo(std::string_view name, StatusInfo& out);

}  // namespace trekora
