/*
 * Waits for the AR engine's started event, then makes the camera's recommended rate the
 * application's requested frame rate.
 */
#include "framework/FrameRateSettings.h"

#include <string>

#include "trekora/ArEngine.h"
#include "zelto/Application.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(FrameRateSettings, "FrameRateSettings") {}

void FrameRateSettings::OnStart() {
    mStartedSubscription = trekora::ArEngine::Of(engine()).OnStarted.Subscribe([this] { OnEngineStarted(); });
}

void FrameRateSettings::OnDestroy() {
    // Find may return none, in which case there is nothing left to unsubscribe from.
    if (trekora::ArEngine* ar = trekora::ArEngine::Find(engine())) ar->OnStarted.Unsubscribe(mStartedSubscription);
}

void FrameRateSettings::OnEngineStarted() {
    const int fps = trekora::ArEngine::Of(engine()).cameraDevice().recommendedFrameRate();
    zelto::Application& app = zelto::Application::Of(engine());
    // With the rate already requested, nothing is logged or set again.
    if (app.requestedFrameRate() == fps) return;
    zelto::Log::Info("Setting frame rate to " + std::to_string(fps) + "fps");
    app.SetRequestedFrameRate(fps);
}
