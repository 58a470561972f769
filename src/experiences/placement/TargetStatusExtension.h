#pragma once
// Two readings of a TargetStatus that the placement screens share.

#include "trekora/TargetStatus.h"

class TargetStatusExtension {
public:
    // TRACKED or EXTENDED_TRACKED, with the status info NORMAL.
    static bool IsTrackedAndNormal(const trekora::TargetStatus& targetStatus) {
        return (targetStatus.Status == trekora::Status::TRACKED ||
                targetStatus.Status == trekora::Status::EXTENDED_TRACKED) &&
               targetStatus.StatusInfo == trekora::StatusInfo::NORMAL;
    }
    // IsTrackedAndNormal, or (LIMITED, UNKNOWN); nothing else.
    static bool IsTrackedOrLimited(const trekora::TargetStatus& targetStatus) {
        return IsTrackedAndNormal(targetStatus) || (targetStatus.Status == trekora::Status::LIMITED &&
                                                    targetStatus.StatusInfo == trekora::StatusInfo::UNKNOWN);
    }
};
