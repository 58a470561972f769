#pragma once
// Dragging a picture as an icon, and dropping it on a target that takes it.
//
// DragMe: each pointer that drags the object gets its own icon (a copy of the
// picture on top of the canvas, letting pointer hits through to the targets
// under it), following the pointer on the UI surface under it (or on the
// canvas plane) until the drag ends. The icons go with the drags: also when
// the object is disabled or destroyed mid-drag.
//
// DropMe: highlights its container while a draggable picture hovers over it
// and takes the picture when it is dropped. Without its container image it
// takes no drops at all.

#include <map>
#include <memory>

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/ui/EventHandlers.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RectTransform.h"

class DragMe : public zelto::SwitchableComponent,
               public zelto::DragStartReceiver,
               public zelto::DragMoveReceiver,
               public zelto::DragEndReceiver {
public:
    bool dragOnSurfaces = true;

    // The first component T on the object, else on its nearest ancestor that has one.
    template <class T>
    static T* FindInParents(zelto::SceneObject* go) {
        for (zelto::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
            if (T* found = t->sceneObject().FindComponent<T>()) return found;
        return nullptr;
    }

    void OnDragStart(zelto::PointerState& data) override;
    void OnDragMove(zelto::PointerState& data) override;
    void OnDragEnd(zelto::PointerState& data) override;
    void OnDisable() override;
    void OnDestroy() override;

    // The icon of a pointer's drag, or null.
    zelto::SceneObject* IconOf(int pointer) const;
    size_t dragCount() const { return m_DraggingIcons.size(); }

private:
    void SetDraggedPosition(zelto::PointerState& data);
    void DropAllIcons();

    std::map<int, zelto::Ref<zelto::SceneObject>> m_DraggingIcons;
    std::map<int, zelto::Ref<zelto::RectTransform>> m_DraggingPlanes;
};

class DropMe : public zelto::SwitchableComponent,
               public zelto::DropReceiver,
               public zelto::HoverStartReceiver,
               public zelto::HoverEndReceiver {
public:
    zelto::Ref<zelto::Image> containerImage;
    zelto::Ref<zelto::Image> receivingImage;
    zelto::Color highlightColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    void OnEnable() override;
    void OnDropReceived(zelto::PointerState& data) override;
    void OnHoverStart(zelto::PointerState& data) override;
    void OnHoverEnd(zelto::PointerState& data) override;

    zelto::Color normal() const { return normalColor; }

private:
    std::shared_ptr<zelto::Sprite> GetDropSprite(zelto::PointerState& data) const;

    zelto::Color normalColor = zelto::Color::white();
};
