#pragma once
// The scan line: sweeps up and down the screen, a quarter of its height per
// second, while cloud recognition scans; hidden otherwise.

#include "trekora/CloudRecognizer.h"
#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/ui/Image.h"

class CloudRecoScanLine : public zelto::SwitchableComponent {
public:
    static constexpr float SCAN_DURATION_IN_SECONDS = 4.0f;

    zelto::Ref<trekora::CloudRecognizer> CloudRecognitionBehaviour;
    zelto::Ref<zelto::Image> ScanLine;

    bool CloudEnabled() const;
    float scanLineYPositionPercentage() const { return mScanLineYPositionPercentage; }
    float direction() const { return mDirection; }

    void OnStart() override;
    void OnUpdate() override;

private:
    bool mIsCacheEnabled = false;
    float mScanLineYPositionPercentage = 0;
    float mDirection = 0;
    bool mReportedMissingLine = false;
};
