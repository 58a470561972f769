#include "trekora/ObserverEventHandler.h"

#include "zelto/GameObject.h"
#include "zelto/Log.h"
#include "zelto/Text.h"
#include "zelto/TypeRegistry.h"
#include "zelto/physics/Collider.h"
#include "zelto/render/Renderer.h"
#include "zelto/ui/Canvas.h"

namespace trekora {

bool ObserverEventHandler::PassesFilter(Status status) const {
    switch (StatusFilter) {
        case TrackingStatusFilter::Tracked: return status == Status::TRACKED;
        case TrackingStatusFilter::Tracked_ExtendedTracked:
            return status == Status::TRACKED || status == Status::EXTENDED_TRACKED;
        case TrackingStatusFilter::Tracked_ExtendedTracked_Limited:
            return status == Status::TRACKED || status == Status::EXTENDED_TRACKED || status == Status::LIMITED;
    }
    return false;
}

void ObserverEventHandler::OnStart() {
    ObserverBehaviour* observer = GetComponent<ObserverBehaviour>();
    if (!observer) {
        zelto::Log::Error(zelto::Format("{0} on '{1}' needs an observer on the same object.", TypeName(),
                                        gameObject().name()));
        return;
    }
    mObserverBehaviour = observer;
    mStatusToken = observer->OnTargetStatusChanged.Subscribe(
        [this](ObserverBehaviour* behaviour, TargetStatus status) { OnObserverStatusChanged(behaviour, status); });
    mDestroyedToken =
        observer->OnBehaviourDestroyed.Subscribe([this](ObserverBehaviour* behaviour) { OnObserverDestroyed(behaviour); });
    OnObserverStatusChanged(observer, observer->targetStatus());
}

void ObserverEventHandler::OnDestroy() { Unsubscribe(); }

void ObserverEventHandler::Unsubscribe() {
    if (ObserverBehaviour* observer = mObserverBehaviour.get()) {
        observer->OnTargetStatusChanged.Unsubscribe(mStatusToken);
        observer->OnBehaviourDestroyed.Unsubscribe(mDestroyedToken);
    }
    mStatusToken = mDestroyedToken = 0;
}

void ObserverEventHandler::OnObserverDestroyed(ObserverBehaviour*) {
    Unsubscribe();
    mObserverBehaviour.reset();
}

void ObserverEventHandler::OnObserverStatusChanged(ObserverBehaviour* behaviour, TargetStatus targetStatus) {
    zelto::Log::Info(zelto::Format("Target status: {0} {1} -- {2}", behaviour->TargetName, targetStatus.Status,
                                   targetStatus.StatusInfo));
    HandleTargetStatusChanged(mPreviousTargetStatus.Status, targetStatus.Status);
    HandleTargetStatusInfoChanged(targetStatus.StatusInfo);
    mPreviousTargetStatus = targetStatus;
}

void ObserverEventHandler::HandleTargetStatusChanged(Status previousStatus, Status newStatus) {
    const bool before = PassesFilter(previousStatus);
    const bool now = PassesFilter(newStatus);
    if (before != now) {
        if (now) OnTrackingFound();
        else OnTrackingLost();
    } else if (!mCallbackReceivedOnce && !now) {
        // Content starts hidden.
        OnTrackingLost();
    }
    mCallbackReceivedOnce = true;
}

void ObserverEventHandler::HandleTargetStatusInfoChanged(StatusInfo newStatusInfo) {
    if (newStatusInfo != StatusInfo::WRONG_SCALE) return;
    std::string name = mObserverBehaviour ? mObserverBehaviour->TargetName : gameObject().name();
    zelto::Log::Error(zelto::Format(
        "Target '{0}' is wrongly scaled: its size in the scene does not match the real object, so tracking may "
        "be unstable. Set the target's size to the physical size of the object.",
        name));
}

void ObserverEventHandler::OnTrackingFound() {
    SetContentEnabled(true);
    OnTargetFound.Invoke();
}

void ObserverEventHandler::OnTrackingLost() {
    SetContentEnabled(false);
    OnTargetLost.Invoke();
}

void ObserverEventHandler::SetContentEnabled(bool enabled) {
    for (auto* r : GetComponentsInChildren<zelto::Renderer>(true)) r->SetEnabled(enabled);
    for (auto* c : GetComponentsInChildren<zelto::Collider>(true)) c->SetEnabled(enabled);
    for (auto* c : GetComponentsInChildren<zelto::Canvas>(true)) c->SetEnabled(enabled);
}

}  // namespace trekora

using trekora::ObserverEventHandler;
using Filter = trekora::ObserverEventHandler::TrackingStatusFilter;

ZELTO_ENUM(Filter, "TrackingStatusFilter",
           {{"Tracked", Filter::Tracked},
            {"Tracked_ExtendedTracked", Filter::Tracked_ExtendedTracked},
            {"Tracked_ExtendedTracked_Limited", Filter::Tracked_ExtendedTracked_Limited}});

ZELTO_COMPONENT(ObserverEventHandler, "ObserverEventHandler") {
    t.Field("StatusFilter", &ObserverEventHandler::StatusFilter);
    t.Field("OnTargetFound", &ObserverEventHandler::OnTargetFound);
    t.Field("OnTargetLost", &ObserverEventHandler::OnTargetLost);
}
