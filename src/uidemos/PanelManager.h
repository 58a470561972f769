#pragma once
// Switches between animated panels, one open at a time, and keeps the UI
// selection on the open panel. A closed panel is deactivated once its
// animator has settled in "Closed", unless it was asked to open again; the
// routine that waits for it ends when the animator is gone.

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/Routine.h"
#include "zelto/SceneObject.h"
#include "zelto/anim/Animator.h"
#include "zelto/anim/StateBehaviour.h"

class PanelManager : public zelto::SwitchableComponent {
public:
    zelto::Ref<zelto::Animator> initiallyOpen;

    static constexpr const char* k_OpenTransitionName = "Open";
    static constexpr const char* k_ClosedStateName = "Closed";

    void OpenPanel(zelto::Animator* anim);
    void CloseCurrent();

    zelto::Animator* open() const { return m_Open.get(); }

    void OnEnable() override;

private:
    static zelto::SceneObject* FindFirstEnabledSelectable(zelto::SceneObject* sceneObject);
    void SetSelected(zelto::SceneObject* go);
    zelto::Routine DisablePanelDeleyed(zelto::Ref<zelto::Animator> anim);

    int m_OpenParameterId = 0;
    zelto::Ref<zelto::Animator> m_Open;
    zelto::Ref<zelto::SceneObject> m_PreviouslySelected;
};
