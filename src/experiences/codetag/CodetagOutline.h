#pragma once
// A thin rectangle just outside a marker's edge, drawn with a line renderer:
// green while the marker is extended tracked; on other statuses shown (cyan)
// only inside the editor.

#include "trekora/TargetStatus.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/render/LineRenderer.h"

namespace trekora {
class CodetagBehaviour;
class Observer;
}

class CodetagOutline : public zelto::SwitchableComponent {
public:
    static constexpr float LINE_WIDTH = 0.003f;
    static constexpr float HEIGHT_ABOVE_MARKER = 0.001f;

    // Bound to the marker template's found and lost events.
    void OnCodetagFound(trekora::CodetagBehaviour* marker);
    void OnCodetagLost(trekora::CodetagBehaviour* marker);
    void OnTargetStatusChanged(trekora::Observer* observer, trekora::TargetStatus status);

    void SetupCodetagBorderOutline();
    void SetBorderPositions(trekora::CodetagBehaviour* marker);
    void UpdateLineRenderer(trekora::TargetStatus status);

    zelto::LineRenderer* lineRenderer() const { return mLineRenderer.get(); }

    void OnCreate() override;
    void OnDestroy() override;

private:
    void Unsubscribe();

    zelto::Ref<zelto::LineRenderer> mLineRenderer;
    zelto::Ref<trekora::CodetagBehaviour> mSubscribedMarker;
    zelto::ListenerId mStatusListener = 0;
};
