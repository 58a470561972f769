#pragma once
// Picks, each frame, the tracked marker closest to the AR camera; half a
// second after the closest marker changes, the screen panel shows its data.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/Routine.h"
#include "zelto/render/Camera.h"

namespace trekora {
class CodetagBehaviour;
}
namespace zelto {
class Sprite;
}
class PanelShowHide;

class CodetagUI : public zelto::SwitchableComponent {
public:
    static constexpr float PANEL_DELAY_SECONDS = 0.5f;

    void UpdateClosestTarget();
    zelto::Routine ShowPanelAfter(float seconds, std::string idText, std::string dataType, std::string description,
                                  std::shared_ptr<zelto::Sprite> sprite);

    trekora::CodetagBehaviour* closestCodetag() const { return mClosestCodetag.get(); }

    void OnStart() override;
    void OnUpdate() override;

private:
    void CancelPendingPanel();

    zelto::Ref<zelto::Camera> mTrackingCamera;
    zelto::Ref<trekora::CodetagBehaviour> mClosestCodetag;
    zelto::Ref<PanelShowHide> mNearestCodetagScreenPanel;
    // The panel waiting to be shown; a newer closest marker (or none) cancels it.
    std::optional<zelto::RoutineHandle> mPendingPanel;
    std::vector<trekora::CodetagBehaviour*> mTracked;  // kept between frames: no allocation per frame
};
