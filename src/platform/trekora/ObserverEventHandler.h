#pragma once
// The standard target component: turns an observer's status reports into
// found and lost steps. Derived handlers override the steps and call the
// base's first.
//
// On each report, in this order: the log line "Target status: {0} {1} --
// {2}" (target name, status, status info); HandleTargetStatusChanged(previous,
// new); HandleStatusInfo(new info), which logs an error for a
// wrongly scaled target; then the new status is stored as the previous one.
// So during the two steps mPreviousTargetStatus still holds the old pair.

#include "trekora/Observer.h"
#include "trekora/TargetStatus.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"

namespace trekora {

class ObserverEventHandler : public zelto::SwitchableComponent {
public:
    // Which statuses count as found.
    enum class FoundFilter {
        TrackedOnly,                          // TRACKED
        TrackedOrExtended,          // TRACKED, EXTENDED_TRACKED
        TrackedExtendedOrLimited,  // TRACKED, EXTENDED_TRACKED, LIMITED
    };

    FoundFilter StatusFilter = FoundFilter::TrackedExtendedOrLimited;
    zelto::Event<> OnTargetFound;
    zelto::Event<> OnTargetLost;

    // Takes the observer on this object, subscribes to it and handles its
    // current status at once. A derived start step calls this first.
    void OnStart() override;
    void OnDestroy() override;

    bool PassesFilter(Status status) const;
    Observer* observer() const { return mObserver.get(); }
    const TargetStatus& previousTargetStatus() const { return mPreviousTargetStatus; }

protected:
    virtual void HandleStatusReport(Observer* behaviour, TargetStatus targetStatus);
    virtual void HandleObserverDestroyed(Observer* behaviour);
    // Found when the status starts to pass the filter, lost when it stops
    // passing, and lost at a first report that does not pass.
    virtual void HandleTargetStatusChanged(Status previousStatus, Status newStatus);
    virtual void HandleStatusInfo(StatusInfo newStatusInfo);
    // Enable (disable) every renderer, collider and canvas on this object and
    // below, then raise OnTargetFound (OnTargetLost).
    virtual void OnTrackingFound();
    virtual void OnTrackingLost();

    zelto::Ref<Observer> mObserver;
    TargetStatus mPreviousTargetStatus;
    bool mHadReport = false;

private:
    void SetContentEnabled(bool enabled);
    void Unsubscribe();
    zelto::ListenerId mStatusToken = 0;
    zelto::ListenerId mDestroyedToken = 0;
};

}  // namespace trekora
