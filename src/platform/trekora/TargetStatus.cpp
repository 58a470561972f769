/*
 * Turns the two status enums into names and back, and registers them with the type registry. One
 * table for each enum serves all three uses, so a new enumerator needs its entry here to be
 * printed, parsed and registered.
 */
#include "trekora/TargetStatus.h"

#include "zelto/TypeRegistry.h"

namespace trekora {

namespace {

using zelto::EnumName;

constexpr EnumName<Status> STATUS_NAMES[] = {
    {"NO_POSE", Status::NO_POSE},   {"LIMITED", Status::LIMITED},
    {"DETECTED", Status::DETECTED}, {"TRACKED", Status::TRACKED},
    {"EXTENDED_TRACKED", Status::EXTENDED_TRACKED},
};
constexpr EnumName<StatusInfo> STATUS_INFO_NAMES[] = {
    {"NORMAL", StatusInfo::NORMAL},
    {"NOT_OBSERVED", StatusInfo::NOT_OBSERVED},
    {"UNKNOWN", StatusInfo::UNKNOWN},
    {"INITIALIZING", StatusInfo::INITIALIZING},
    {"RELOCALIZING", StatusInfo::RELOCALIZING},
    {"EXCESSIVE_MOTION", StatusInfo::EXCESSIVE_MOTION},
    {"INSUFFICIENT_FEATURES", StatusInfo::INSUFFICIENT_FEATURES},
    {"INSUFFICIENT_LIGHT", StatusInfo::INSUFFICIENT_LIGHT},
    {"RECOMMENDING_GUIDANCE", StatusInfo::RECOMMENDING_GUIDANCE},
    {"WRONG_SCALE", StatusInfo::WRONG_SCALE},
};

}  // namespace

// A value without an entry, such as 9 cast to Status, gives UNKNOWN_VALUE, which stays distinct
// from the real enumerator UNKNOWN of StatusInfo.
std::string_view ToString(Status status) { return zelto::NameIn(STATUS_NAMES, status, "UNKNOWN_VALUE"); }
std::string_view ToString(StatusInfo info) { return zelto::NameIn(STATUS_INFO_NAMES, info, "UNKNOWN_VALUE"); }
bool ParseStatus(std::string_view name, Status& out) { return zelto::ValueIn(STATUS_NAMES, name, out); }
bool ParseStatusInfo(std::string_view name, StatusInfo& out) { return zelto::ValueIn(STATUS_INFO_NAMES, name, out); }

}  // namespace trekora

// The tables have internal linkage, so these registrations have to stay in the same source file.
ZELTO_ENUM(trekora::Status, "Status", trekora::STATUS_NAMES);
ZELTO_ENUM(trekora::StatusInfo, "StatusInfo", trekora::STATUS_INFO_NAMES);
