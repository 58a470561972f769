/*
 * Switches the cloud experience between scanning and showing a target. Finding the target disables
 * the recognizer and shows the info text; losing it does the reverse. Status changes run beside
 * this: extended tracking starts a countdown, plain tracking cancels it, and when it runs out
 * OnReset takes the lost path and clears the observers. New results pass through TargetCreated to
 * the content manager.
 */
#include "experiences/cloud/CloudObserverEventHandler.h"

#include "experiences/cloud/CloudContentManager.h"
#include "experiences/cloud/CloudRecoEventHandler.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

using trekora::Status;

ZELTO_COMPONENT(CloudObserverEventHandler, "CloudObserverEventHandler") {
    t.Base<trekora::ObserverEventHandler>();
    t.Operation("TargetCreated", &CloudObserverEventHandler::TargetCreatedBy);
    t.Operation("OnReset", &CloudObserverEventHandler::OnReset);
}

void CloudObserverEventHandler::OnStart() {
    // The base class does its own start first; OnDestroy mirrors this by calling the base last.
    ObserverEventHandler::OnStart();
    mCloudRecoBehaviour = engine().FindFirst<trekora::CloudRecognizer>();
    mCloudContentManager = engine().FindFirst<CloudContentManager>();
    if (trekora::Observer* o = observer()) {
        zelto::Ref<CloudObserverEventHandler> self(this);
        mStatusListener = o->OnTargetStatusChanged.Subscribe([self](trekora::Observer* ob, trekora::TargetStatus s) {
            if (CloudObserverEventHandler* h = self.get()) h->OnTargetStatusChanged(ob, s);
        });
        // Remembered so that OnDestroy unsubscribes from the very observer that was subscribed to,
        // whatever observer() returns by then.
        mSubscribed = o;
    }
}

void CloudObserverEventHandler::OnDestroy() {
    if (trekora::Observer* o = mSubscribed.get()) o->OnTargetStatusChanged.Unsubscribe(mStatusListener);
    mSubscribed.reset();
    ObserverEventHandler::OnDestroy();
}

void CloudObserverEventHandler::TargetCreated(const trekora::CloudSearchResult& result) {
    if (CloudContentManager* content = mCloudContentManager.get()) content->HandleTargetFinderResult(result);
}

void CloudObserverEventHandler::TargetCreatedBy(CloudRecoEventHandler* source) {
    // A source that has no result yet is ignored, since its optional would be empty.
    if (source && source->lastSearchResult()) TargetCreated(*source->lastSearchResult());
}

void CloudObserverEventHandler::OnTrackingFound() {
    zelto::Log::Info("<color=blue>OnTrackingFound()</color>");
    ObserverEventHandler::OnTrackingFound();
    if (trekora::CloudRecognizer* cloud = mCloudRecoBehaviour.get()) cloud->SetEnabled(false);
    if (CloudContentManager* content = mCloudContentManager.get()) content->ShowTargetInfo(true);
}

void CloudObserverEventHandler::OnTrackingLost() {
    zelto::Log::Info("<color=blue>OnTrackingLost()</color>");
    ObserverEventHandler::OnTrackingLost();
    if (trekora::CloudRecognizer* cloud = mCloudRecoBehaviour.get()) cloud->SetEnabled(true);
    if (CloudContentManager* content = mCloudContentManager.get()) content->ShowTargetInfo(false);
}

// Statuses other than these two neither start nor stop the countdown.
void CloudObserverEventHandler::OnTargetStatusChanged(trekora::Observer*, trekora::TargetStatus status) {
    if (status.Status == Status::TRACKED) {
        if (mResetCloudRecoTimer) {
            StopRoutine(*mResetCloudRecoTimer);
            mResetCloudRecoTimer.reset();
        }
    } else if (status.Status == Status::EXTENDED_TRACKED) {
        // Repeated extended statuses do not restart the wait. The handle also stays set after the
        // routine has finished, so a reset runs once until a tracked status clears it.
        if (!mResetCloudRecoTimer) mResetCloudRecoTimer = StartRoutine(ResetCloudReco());
    }
}

zelto::Routine CloudObserverEventHandler::ResetCloudReco() {
    co_await zelto::WaitSeconds{RESET_SECONDS};
    OnReset();
}

void CloudObserverEventHandler::OnReset() {
    zelto::Log::Info("<color=blue>OnReset()</color>");
    // Called directly, so scanning resumes and the info hides without waiting for the observer to
    // report a loss.
    OnTrackingLost();
    if (trekora::CloudRecognizer* cloud = mCloudRecoBehaviour.get()) cloud->ClearObservers(false);
}
