/*
 * Swaps one open panel for another by switching a bool on their animators, and moves the UI
 * selection along with them. OpenPanel closes the current panel through CloseCurrent before it
 * records the new one, and CloseCurrent leaves the deactivation to a routine that polls the
 * animator once a frame. OnEnable has to come first, as it hashes the parameter name that the
 * others use.
 */
#include "uidemos/PanelManager.h"

#include <vector>

#include "zelto/Engine.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/ui/Selectable.h"

ZELTO_COMPONENT(PanelManager, "PanelManager") {
    t.Field("initiallyOpen", &PanelManager::initiallyOpen);
    t.Operation("OpenPanel", &PanelManager::OpenPanel);
    t.Operation("CloseCurrent", &PanelManager::CloseCurrent);
}

void PanelManager::OnEnable() {
    m_OpenParameterId = zelto::Animator::HashName(k_OpenTransitionName);
    if (zelto::Animator* first = initiallyOpen.get()) OpenPanel(first);
}

void PanelManager::OpenPanel(zelto::Animator* anim) {
    if (!anim || anim == m_Open.get()) return;
    anim->sceneObject().SetActive(true);
    zelto::EventSystem* system = zelto::EventSystem::current(engine());
    // Read before CloseCurrent, which sets the selection back to m_PreviouslySelected; read after
    // it, this would record that older object instead of the one selected now.
    zelto::Ref<zelto::SceneObject> newPreviouslySelected(system ? system->selection() : nullptr);
    anim->transform().MoveToLast();
    CloseCurrent();
    m_PreviouslySelected = newPreviouslySelected;
    m_Open = zelto::Ref<zelto::Animator>(anim);
    anim->SetBool(m_OpenParameterId, true);
    SetSelected(FindFirstEnabledSelectable(&anim->sceneObject()));
}

void PanelManager::CloseCurrent() {
    zelto::Animator* open = m_Open.get();
    if (!open) return;
    open->SetBool(m_OpenParameterId, false);
    SetSelected(m_PreviouslySelected.get());
    // The routine gets its own Ref, so clearing m_Open on the next line does not take the closing
    // panel from it.
    StartRoutine(DisablePanelDeleyed(m_Open));
    m_Open = {};
}

zelto::Routine PanelManager::DisablePanelDeleyed(zelto::Ref<zelto::Animator> anim) {
    bool closedStateReached = false;
    bool wantToClose = true;
    while (!closedStateReached && wantToClose) {
        zelto::Animator* a = anim.get();
        if (!a) co_return;  // the panel went: nothing is left to close
        // During a transition the state is not tested, so a panel still blending towards "Closed"
        // stays active.
        if (!a->IsTransitioning(0)) closedStateReached = a->CurrentStateInfo(0).Matches(k_ClosedStateName);
        wantToClose = !a->GetBool(m_OpenParameterId);
        co_await zelto::EndOfFrame{};
    }
    if (!wantToClose) co_return;
    // Resolved again because the panel may have been destroyed during the last wait.
    if (zelto::Animator* a = anim.get()) a->sceneObject().SetActive(false);
}

zelto::SceneObject* PanelManager::FindFirstEnabledSelectable(zelto::SceneObject* sceneObject) {
    if (!sceneObject) return nullptr;
    std::vector<zelto::Selectable*> selectables;
    sceneObject->FindAllInSubtree<zelto::Selectable>(selectables, true);
    for (zelto::Selectable* s : selectables)
        if (s->IsActive() && s->IsInteractable()) return &s->sceneObject();
    return nullptr;
}

void PanelManager::SetSelected(zelto::SceneObject* go) {
    if (zelto::EventSystem* system = zelto::EventSystem::current(engine())) system->SetSelection(go);
}
