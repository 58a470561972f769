/*
 * Turns an observer's status reports into found and lost steps that switch the content on this
 * object and below. OnStart subscribes and sends the current status down the same path as later
 * reports. Apart from a first report that does not pass, a step runs only when the filter's
 * verdict changes between the previous status and the new one. The end of either the handler or
 * the observer ends the subscriptions.
 */
#include "trekora/ObserverEventHandler.h"

#include "zelto/SceneObject.h"
#include "zelto/Log.h"
#include "zelto/Text.h"
#include "zelto/TypeRegistry.h"
#include "zelto/physics/Collider.h"
#include "zelto/render/Renderer.h"
#include "zelto/ui/Canvas.h"

namespace trekora {

bool ObserverEventHandler::PassesFilter(Status status) const {
    switch (StatusFilter) {
        case FoundFilter::TrackedOnly: return status == Status::TRACKED;
        case FoundFilter::TrackedOrExtended:
            return status == Status::TRACKED || status == Status::EXTENDED_TRACKED;
        case FoundFilter::TrackedExtendedOrLimited:
            return status == Status::TRACKED || status == Status::EXTENDED_TRACKED || status == Status::LIMITED;
    }
    // Reached only when StatusFilter holds a value outside the enum; nothing counts as found then.
    return false;
}

void ObserverEventHandler::OnStart() {
    Observer* observer = FindComponent<Observer>();
    if (!observer) {
        zelto::Log::Error(zelto::Format("{0} on '{1}' needs an observer on the same object.", TypeName(),
                                        sceneObject().name()));
        return;
    }
    // Set before the first report is handled, because the info step and derived handlers read
    // mObserver.
    mObserver = observer;
    mStatusToken = observer->OnTargetStatusChanged.Subscribe(
        [this](Observer* behaviour, TargetStatus status) { HandleStatusReport(behaviour, status); });
    mDestroyedToken =
        observer->OnDestroyed.Subscribe([this](Observer* behaviour) { HandleObserverDestroyed(behaviour); });
    // The observer raises its event only on a change, so a status it reached before this
    // subscription would otherwise go unnoticed.
    HandleStatusReport(observer, observer->targetStatus());
}

void ObserverEventHandler::OnDestroy() { Unsubscribe(); }

void ObserverEventHandler::Unsubscribe() {
    // The reference is empty when OnStart found no observer or the observer has already gone.
    if (Observer* observer = mObserver.get()) {
        observer->OnTargetStatusChanged.Unsubscribe(mStatusToken);
        observer->OnDestroyed.Unsubscribe(mDestroyedToken);
    }
    mStatusToken = mDestroyedToken = 0;
}

void ObserverEventHandler::HandleObserverDestroyed(Observer*) {
    // Must come before the reset, as it reaches the observer through mObserver.
    Unsubscribe();
    mObserver.reset();
}

void ObserverEventHandler::HandleStatusReport(Observer* behaviour, TargetStatus targetStatus) {
    zelto::Log::Info(zelto::Format("Target status: {0} {1} -- {2}", behaviour->TargetName, targetStatus.Status,
                                   targetStatus.StatusInfo));
    HandleTargetStatusChanged(mPreviousTargetStatus.Status, targetStatus.Status);
    HandleStatusInfo(targetStatus.StatusInfo);
    mPreviousTargetStatus = targetStatus;
}

void ObserverEventHandler::HandleTargetStatusChanged(Status previousStatus, Status newStatus) {
    // With the default filter, TRACKED to LIMITED passes both times and runs no step; with
    // TrackedOrExtended it passes before but not now, so the content is lost.
    const bool before = PassesFilter(previousStatus);
    const bool now = PassesFilter(newStatus);
    if (before != now) {
        if (now) OnTrackingFound();
        else OnTrackingLost();
    } else if (!mHadReport && !now) {
        // Content starts hidden.
        OnTrackingLost();
    }
    // Set after the test above: a first report of NO_POSE fails the filter both before and now,
    // and only this flag still being false makes the lost step run.
    mHadReport = true;
}

void ObserverEventHandler::HandleStatusInfo(StatusInfo newStatusInfo) {
    // Checked on each report, so the error repeats when the status changes while the info stays
    // WRONG_SCALE.
    if (newStatusInfo != StatusInfo::WRONG_SCALE) return;
    std::string name = mObserver ? mObserver->TargetName : sceneObject().name();
    zelto::Log::Error(zelto::Format(
        "Target '{0}' is wrongly scaled: its size in the scene does not match the real object, so tracking may "
        "be unstable. Set the target's size to the physical size of the object.",
        name));
}

void ObserverEventHandler::OnTrackingFound() {
    // The content is switched before the event, so a listener can still adjust single components
    // afterwards.
    SetContentEnabled(true);
    OnTargetFound.Invoke();
}

void ObserverEventHandler::OnTrackingLost() {
    SetContentEnabled(false);
    OnTargetLost.Invoke();
}

void ObserverEventHandler::SetContentEnabled(bool enabled) {
    // Sets the flags rather than restoring earlier ones: a renderer the scene had disabled comes
    // on at the next found step. The objects themselves stay active.
    for (auto* r : FindAllInSubtree<zelto::Renderer>(true)) r->SetEnabled(enabled);
    for (auto* c : FindAllInSubtree<zelto::Collider>(true)) c->SetEnabled(enabled);
    for (auto* c : FindAllInSubtree<zelto::Canvas>(true)) c->SetEnabled(enabled);
}

}  // namespace trekora

using trekora::ObserverEventHandler;
using Filter = trekora::ObserverEventHandler::FoundFilter;

ZELTO_ENUM(Filter, "FoundFilter",
           {{"TrackedOnly", Filter::TrackedOnly},
            {"TrackedOrExtended", Filter::TrackedOrExtended},
            {"TrackedExtendedOrLimited", Filter::TrackedExtendedOrLimited}});

ZELTO_COMPONENT(ObserverEventHandler, "ObserverEventHandler") {
    t.Field("StatusFilter", &ObserverEventHandler::StatusFilter);
    t.Field("OnTargetFound", &ObserverEventHandler::OnTargetFound);
    t.Field("OnTargetLost", &ObserverEventHandler::OnTargetLost);
}
