#pragma once
// The standard target component: turns an observer's status reports into
// found and lost steps. Derived handlers override the steps and call the
// base's first.
//
// On each report, in this order: the log line "Target status: {0} {1} --
// {2}" (target name, status, status info); HandleTargetStatusChanged(previous,
// new); HandleTargetStatusInfoChanged(new info), which logs an error for a
// wrongly scaled target; then the new status is stored as the previous one.
// So during the two steps mPreviousTargetStatus still holds the old pair.

#include "trekora/ObserverBehaviour.h"
#include "trekora/TargetStatus.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"

namespace trekora {

class ObserverEventHandler : public zelto::Behaviour {
public:
    // Which statuses count as found.
    enum class TrackingStatusFilter {
        Tracked,                          // TRACKED
        Tracked_ExtendedTracked,          // TRACKED, EXTENDED_TRACKED
        Tracked_ExtendedTracked_Limited,  // TRACKED, EXTENDED_TRACKED, LIMITED
    };

    TrackingStatusFilter StatusFilter = TrackingStatusFilter::Tracked_ExtendedTracked_Limited;
    zelto::Event<> OnTargetFound;
    zelto::Event<> OnTargetLost;

    // Takes the observer on this object, subscribes to it and handles its
    // current status at once. A derived start step calls this first.
    void OnStart() override;
    void OnDestroy() override;

    bool PassesFilter(Status status) const;
    ObserverBehaviour* observer() const { return mObserverBehaviour.get(); }
    const TargetStatus& previousTargetStatus() const { return mPreviousTargetStatus; }

protected:
    virtual void OnObserverStatusChanged(ObserverBehaviour* behaviour, TargetStatus targetStatus);
    virtual void OnObserverDestroyed(ObserverBehaviour* behaviour);
    // Found when the status starts to pass the filter, lost when it stops
    // passing, and lost at a first report that does not pass.
    virtual void HandleTargetStatusChanged(Status previousStatus, Status newStatus);
    virtual void HandleTargetStatusInfoChanged(StatusInfo newStatusInfo);
    // Enable (disable) every renderer, collider and canvas on this object and
    // below, then raise OnTargetFound (OnTargetLost).
    virtual void OnTrackingFound();
    virtual void OnTrackingLost();

    zelto::Ref<ObserverBehaviour> mObserverBehaviour;
    TargetStatus mPreviousTargetStatus;
    bool mCallbackReceivedOnce = false;

private:
    void SetContentEnabled(bool enabled);
    void Unsubscribe();
    zelto::ListenerId mStatusToken = 0;
    zelto::ListenerId mDestroyedToken = 0;
};

}  // namespace trekora
