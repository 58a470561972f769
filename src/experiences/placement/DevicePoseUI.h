#pragma once
// Turns each device status into a hint on the status line, picked by the
// status info alone. In the placement scenes these are the only device
// hints (see DevicePoseManager).

#include <string>

#include "trekora/DevicePoseBehaviour.h"
#include "trekora/TargetStatus.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"

class DevicePoseUI : public zelto::SwitchableComponent {
public:
    static constexpr const char* RELOCALIZING_HINT = "Point back to previously seen area and rescan to relocalize.";

    void OnTargetStatusChanged(trekora::Observer* behaviour, trekora::TargetStatus targetStatus);
    // The text for a status info; empty clears the line.
    std::string HintFor(trekora::StatusInfo info) const;

    void OnStart() override;
    void OnDestroy() override;

private:
    zelto::Ref<trekora::DevicePoseBehaviour> mSubscribedObserver;
    zelto::ListenerId mStatusSubscription = 0;
};
