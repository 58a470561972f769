#pragma once
// Receiver interfaces: a component derives from the ones it answers. The
// event system calls the first object up the parent chain that has one.

#include "zelto/ui/EventData.h"

namespace zelto {

struct UiEventReceiver {
    virtual ~UiEventReceiver() = default;
};
struct HoverStartReceiver : virtual UiEventReceiver {
    virtual void OnHoverStart(PointerState& info) = 0;
};
struct HoverEndReceiver : virtual UiEventReceiver {
    virtual void OnHoverEnd(PointerState& info) = 0;
};
struct PressReceiver : virtual UiEventReceiver {
    virtual void OnPress(PointerState& info) = 0;
};
struct ReleaseReceiver : virtual UiEventReceiver {
    virtual void OnRelease(PointerState& info) = 0;
};
struct TapReceiver : virtual UiEventReceiver {
    virtual void OnTap(PointerState& info) = 0;
};
struct DragPrepareReceiver : virtual UiEventReceiver {
    virtual void OnDragPrepare(PointerState& info) = 0;
};
struct DragStartReceiver : virtual UiEventReceiver {
    virtual void OnDragStart(PointerState& info) = 0;
};
struct DragMoveReceiver : virtual UiEventReceiver {
    virtual void OnDragMove(PointerState& info) = 0;
};
struct DragEndReceiver : virtual UiEventReceiver {
    virtual void OnDragEnd(PointerState& info) = 0;
};
struct DropReceiver : virtual UiEventReceiver {
    virtual void OnDropReceived(PointerState& info) = 0;
};
struct SelectionGainReceiver : virtual UiEventReceiver {
    virtual void OnSelectionGained(UiEventInfo& info) = 0;
};
struct SelectionLossReceiver : virtual UiEventReceiver {
    virtual void OnSelectionLost(UiEventInfo& info) = 0;
};

// Sending an event to objects.
namespace UiDispatch {

// Whether a component answers H and may be called (active and enabled).
template <class H>
H* AsReceiver(Component* c) {
    if (!c->activeAndEnabled()) return nullptr;
    return dynamic_cast<H*>(c);
}

template <class H>
bool HasReceiver(const SceneObject& go) {
    for (auto& c : go.components())
        if (AsReceiver<H>(c.get())) return true;
    return false;
}

// Calls every handler of H on the object; true when there was one.
template <class H, class F>
bool SendTo(SceneObject* go, F&& fn) {
    if (!go) return false;
    Ref<SceneObject> keep(go);
    bool any = false;
    // A handler may add components or destroy the object: index, and re-check.
    for (size_t i = 0; keep && i < go->components().size(); ++i)
        if (H* h = AsReceiver<H>(go->components()[i].get())) {
            any = true;
            fn(*h);
        }
    return any;
}

// The first object from go up the parents that answers H.
template <class H>
SceneObject* FindReceiver(SceneObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (HasReceiver<H>(t->sceneObject())) return &t->sceneObject();
    return nullptr;
}

// Sends to the first object up the parents that answers; returns it.
template <class H, class F>
SceneObject* SendUpward(SceneObject* go, F&& fn) {
    SceneObject* target = FindReceiver<H>(go);
    if (target) SendTo<H>(target, fn);
    return target;
}

}  // namespace UiDispatch

}  // namespace zelto
