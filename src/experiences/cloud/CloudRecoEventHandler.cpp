/*
 * Passes search results from the cloud recognizer to the template image target and keeps the
 * scanning icons current. OnStart subscribes to the recognizer's events, and OnUpdate polls its
 * state for the icons. OnNewSearchResult stops scanning, binds the result to the template, stores
 * it and raises OnTargetCreated, whose listeners read it back through lastSearchResult().
 */
#include "experiences/cloud/CloudRecoEventHandler.h"

#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(CloudRecoEventHandler, "CloudRecoEventHandler") {
    t.Field("ImageTargetBehaviour", &CloudRecoEventHandler::ImageTargetBehaviour);
    t.Field("CloudActivityIcon", &CloudRecoEventHandler::CloudActivityIcon);
    t.Field("CloudIdleIcon", &CloudRecoEventHandler::CloudIdleIcon);
    t.Field("OnTargetCreated", &CloudRecoEventHandler::OnTargetCreated);
    t.Operation("SetCloudActivityIconVisible", &CloudRecoEventHandler::SetCloudActivityIconVisible);
}

void CloudRecoEventHandler::OnStart() {
    trekora::CloudRecognizer* cloud = FindComponent<trekora::CloudRecognizer>();
    mCloudRecoBehaviour = cloud;
    if (cloud) {
        // Each listener goes through this Ref and does nothing once it yields null.
        zelto::Ref<CloudRecoEventHandler> self(this);
        mInitializedListener = cloud->Initialized.Subscribe([self](trekora::CloudRecognizer* c) {
            if (CloudRecoEventHandler* h = self.get()) h->OnInitialized(c);
        });
        mResultListener = cloud->NewSearchResult.Subscribe([self](const trekora::CloudSearchResult& r) {
            if (CloudRecoEventHandler* h = self.get()) h->OnNewSearchResult(r);
        });
        mStateListener = cloud->StateChanged.Subscribe([self](bool scanning) {
            if (CloudRecoEventHandler* h = self.get()) h->OnStateChanged(scanning);
        });
    }
    // Hidden from the start, because OnUpdate leaves this icon alone until the recognizer is
    // initialized.
    if (zelto::Image* icon = CloudActivityIcon.get()) icon->SetEnabled(false);
}

void CloudRecoEventHandler::OnDestroy() {
    trekora::CloudRecognizer* cloud = mCloudRecoBehaviour.get();
    // With no recognizer, either never found or already gone, there is nothing to unsubscribe
    // from.
    if (!cloud) return;
    cloud->Initialized.Unsubscribe(mInitializedListener);
    cloud->NewSearchResult.Unsubscribe(mResultListener);
    cloud->StateChanged.Unsubscribe(mStateListener);
}

void CloudRecoEventHandler::OnUpdate() {
    trekora::CloudRecognizer* cloud = mCloudRecoBehaviour.get();
    if (cloud && cloud->initialized()) SetCloudActivityIconVisible(cloud->requesting());
    if (zelto::Image* idle = CloudIdleIcon.get()) {
        // Full brightness while recognition is started, half grey otherwise, including when there
        // is no recognizer.
        const float c = cloud && cloud->recognitionStarted() ? 1.0f : 0.5f;
        idle->color = zelto::Color{c, c, c, 1};
    }
}

void CloudRecoEventHandler::OnInitialized(trekora::CloudRecognizer*) {}

void CloudRecoEventHandler::OnStateChanged(bool scanning) {
    zelto::Log::Info(std::string("<color=blue>OnStateChanged(): </color>") + (scanning ? "True" : "False"));
}

void CloudRecoEventHandler::SetCloudActivityIconVisible(bool visible) {
    if (zelto::Image* icon = CloudActivityIcon.get()) icon->SetEnabled(visible);
}

void CloudRecoEventHandler::OnNewSearchResult(const trekora::CloudSearchResult& result) {
    zelto::Log::Info("<color=blue>OnNewSearchResult(): </color>" + result.TargetName);
    // Metadata is optional and must be tested before it is dereferenced; the other details are
    // logged only alongside it.
    if (result.MetaData) {
        zelto::Log::Info("MetaData: " + *result.MetaData);
        zelto::Log::Info("TargetName: " + result.TargetName);
        zelto::Log::Info("TrackingRating: " + std::to_string(result.TrackingRating));
        zelto::Log::Info("UniqueTargetId: " + result.UniqueTargetId);
    } else {
        zelto::Log::Info("Target metadata not available.");
    }
    trekora::CloudRecognizer* cloud = mCloudRecoBehaviour.get();
    trekora::ImageTargetBehaviour* templateTarget = ImageTargetBehaviour.get();
    // Checked before the recognizer is touched: without a template, scanning goes on, the last
    // result stays as it was and no event is raised.
    if (!templateTarget) {
        zelto::Log::Error("CloudRecoEventHandler on '" + sceneObject().name() +
                          "' needs its ImageTargetBehaviour (the template image target) set.");
        return;
    }
    if (cloud) {
        // The order matters: scanning stops, observers of the earlier result are cleared, and only
        // then is the new one created on the template. Clearing last would remove the new observer
        // too.
        cloud->SetEnabled(false);
        cloud->ClearObservers(false);
        cloud->EnableObservers(result, &templateTarget->sceneObject());
    }
    // Stored before the event, because listeners receive only this handler and fetch the result
    // from it. Raised first, the event would give them the previous result, or none the first
    // time.
    mLastResult = result;
    OnTargetCreated.Invoke(this);
}
