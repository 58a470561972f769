#pragma once
// Handler interfaces: a component derives from the ones it answers. The
// event system calls the first object up the parent chain that has one.

#include "zelto/ui/EventData.h"

namespace zelto {

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
struct IDropHandler : virtual IEventSystemHandler {
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
struct ISelectHandler : virtual IEventSystemHandler {
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
struct IDeselectHandler : virtual IEventSystemHandler {
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};

// Sending an event to objects.
namespace ExecuteEvents {

// Whether a component answers H and may be called (active and enabled).
template <class H>
H* AsHandler(Component* c) {
    if (!c->isActiveAndEnabled()) return nullptr;
    return dynamic_cast<H*>(c);
}

template <class H>
bool CanHandle(const GameObject& go) {
    for (auto& c : go.components())
        if (AsHandler<H>(c.get())) return true;
    return false;
}

// Calls every handler of H on the object; true when there was one.
template <class H, class F>
bool Execute(GameObject* go, F&& fn) {
    if (!go) return false;
    Ref<GameObject> keep(go);
    bool any = false;
    // A handler may add components or destroy the object: index, and re-check.
    for (size_t i = 0; keep && i < go->components().size(); ++i)
        if (H* h = AsHandler<H>(go->components()[i].get())) {
            any = true;
            fn(*h);
        }
    return any;
}

// The first object from go up the parents that answers H.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (CanHandle<H>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Sends to the first object up the parents that answers; returns it.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) Execute<H>(target, fn);
    return target;
}

}  // namespace ExecuteEvents

}  // namespace zelto
