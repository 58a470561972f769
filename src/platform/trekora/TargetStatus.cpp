#include "trekora/TargetStatus.h"

#include <array>
#include <utility>

#include "zelto/TypeRegistry.h"

namespace trekora {

namespace {

constexpr std::array<std::string_view, 5> STATUS_NAMES{"NO_POSE", "LIMITED", "DETECTED", "TRACKED",
                                                       "EXTENDED_TRACKED"};
constexpr std::array<std::string_view, 10> STATUS_INFO_NAMES{
    "NORMAL",           "NOT_OBSERVED",          "UNKNOWN",           "INITIALIZING",          "RELOCALIZING",
    "EXCESSIVE_MOTION", "INSUFFICIENT_FEATURES", "INSUFFICIENT_LIGHT", "RECOMMENDING_GUIDANCE", "WRONG_SCALE"};

template <class E, size_t N>
std::string_view NameOf(E value, const std::array<std::string_view, N>& names) {
    auto i = static_cast<size_t>(value);
    return i < N ? names[i] : std::string_view("UNKNOWN_VALUE");
}

template <class E, size_t N>
bool Parse(std::string_view name, const std::array<std::string_view, N>& names, E& out) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

}  // namespace

std::string_view ToString(Status status) { return NameOf(status, STATUS_NAMES); }
std::string_view ToString(StatusInfo info) { return NameOf(info, STATUS_INFO_NAMES); }
bool ParseStatus(std::string_view name, Status& out) { return Parse(name, STATUS_NAMES, out); }
bool ParseStatusInfo(std::string_view name, StatusInfo& out) { return Parse(name, STATUS_INFO_NAMES, out); }

}  // namespace trekora

using trekora::Status;
using trekora::StatusInfo;

ZELTO_ENUM(Status, "Status",
           {{"NO_POSE", Status::NO_POSE},
            {"LIMITED", Status::LIMITED},
            {"DETECTED", Status::DETECTED},
            {"TRACKED", Status::TRACKED},
            {"EXTENDED_TRACKED", Status::EXTENDED_TRACKED}});

ZELTO_ENUM(StatusInfo, "StatusInfo",
           {{"NORMAL", StatusInfo::NORMAL},
            {"NOT_OBSERVED", StatusInfo::NOT_OBSERVED},
            {"UNKNOWN", StatusInfo::UNKNOWN},
            {"INITIALIZING", StatusInfo::INITIALIZING},
            {"RELOCALIZING", StatusInfo::RELOCALIZING},
            {"EXCESSIVE_MOTION", StatusInfo::EXCESSIVE_MOTION},
            {"INSUFFICIENT_FEATURES", StatusInfo::INSUFFICIENT_FEATURES},
            {"INSUFFICIENT_LIGHT", StatusInfo::INSUFFICIENT_LIGHT},
            {"RECOMMENDING_GUIDANCE", StatusInfo::RECOMMENDING_GUIDANCE},
            {"WRONG_SCALE", StatusInfo::WRONG_SCALE}});
