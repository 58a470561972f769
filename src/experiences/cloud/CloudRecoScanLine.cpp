/*
 * Each update moves the line by a share of the screen height that follows the frame time and a
 * direction sign, with the image enabled only while the recognizer reports that it has started.
 * The state seen last is cached, so a switch on or off can be told from a steady state and
 * restarts the sweep from 0.
 */
#include "experiences/cloud/CloudRecoScanLine.h"

#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/Screen.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(CloudRecoScanLine, "CloudRecoScanLine") {
    t.Field("CloudRecognitionBehaviour", &CloudRecoScanLine::CloudRecognitionBehaviour);
    t.Field("ScanLine", &CloudRecoScanLine::ScanLine);
}

bool CloudRecoScanLine::CloudEnabled() const {
    const trekora::CloudRecognizer* cloud = CloudRecognitionBehaviour.get();
    return cloud && cloud->recognitionStarted();
}

// With recognition already on here, the first update sees no change and moves by 0, as the
// direction is still 0; its edge test then sets the direction to 1.
void CloudRecoScanLine::OnStart() { mIsCacheEnabled = CloudEnabled(); }

void CloudRecoScanLine::OnUpdate() {
    zelto::Image* line = ScanLine.get();
    if (!line) {
        if (!mReportedMissingLine)
            zelto::Log::Error("CloudRecoScanLine on '" + sceneObject().name() + "' needs its ScanLine set.");
        mReportedMissingLine = true;
        return;
    }
    const bool enabled = CloudEnabled();
    if (enabled != mIsCacheEnabled) {
        mIsCacheEnabled = enabled;
        mScanLineYPositionPercentage = 0;
        mDirection = 1;
    }
    line->SetEnabled(enabled);
    if (!enabled) return;
    // A frame of 0.02 s adds 0.02 / 4 = 0.005, which is 5 pixels on a screen 1000 high.
    mScanLineYPositionPercentage += engine().time().frameTime() * (1.0f / SCAN_DURATION_IN_SECONDS) * mDirection;
    zelto::Transform& t = line->transform();
    const float height = static_cast<float>(zelto::Screen::Of(engine()).height());
    t.SetPosition({t.position().x, mScanLineYPositionPercentage * height, 0});
    // Tested after the move: the line passes an edge by up to one step before it turns.
    if (mScanLineYPositionPercentage > 1) mDirection = -1;
    else if (mScanLineYPositionPercentage <= 0) mDirection = 1;
}
