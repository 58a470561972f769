/*
 * Lets a UI element be dragged as a temporary icon and its sprite be dropped onto a target image.
 * DragMe keeps one icon and one plane per pointer, so several fingers can drag at once, and both
 * entries go when that drag ends. DropMe does not use the icon: it finds the dragged object
 * through the pointer state and reads the sprite from that object's own Image. The source element
 * itself is never moved.
 */
#include "uidemos/DragAndDrop.h"

#include "zelto/Engine.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/ScreenRects.h"

ZELTO_COMPONENT(DragMe, "DragMe") { t.Field("dragOnSurfaces", &DragMe::dragOnSurfaces); }

ZELTO_COMPONENT(DropMe, "DropMe") {
    t.Field("containerImage", &DropMe::containerImage);
    t.Field("receivingImage", &DropMe::receivingImage);
    t.Field("highlightColor", &DropMe::highlightColor);
}

// ---------------------------------------------------------------------------
// DragMe
// ---------------------------------------------------------------------------

zelto::SceneObject* DragMe::IconOf(int pointer) const {
    // Null means either that the pointer has no drag or that its icon no longer exists; callers
    // treat both alike.
    auto it = m_DraggingIcons.find(pointer);
    return it == m_DraggingIcons.end() ? nullptr : it->second.get();
}

void DragMe::OnDragStart(zelto::PointerState& data) {
    zelto::Canvas* canvas = FindInParents<zelto::Canvas>(&sceneObject());
    // Without a canvas above it no icon is made, and the later move and end calls then find
    // nothing to act on.
    if (!canvas) return;
    const int id = data.pointerKey;
    // A drag that starts again on the same pointer replaces its icon.
    if (zelto::SceneObject* old = IconOf(id)) engine().Destroy(old);

    zelto::SceneObject* icon = engine().CreateSceneObject("icon", nullptr, std::make_unique<zelto::RectTransform>());
    m_DraggingIcons[id] = zelto::Ref<zelto::SceneObject>(icon);
    icon->layer = canvas->sceneObject().layer;
    icon->transform().SetParent(&canvas->transform(), false);
    // Being the last sibling draws the icon over the canvas's other children.
    icon->transform().MoveToLast();

    auto* image = icon->Attach<zelto::Image>();
    auto* group = icon->Attach<zelto::CanvasGroup>();
    // The icon sits under the pointer, so it must not block input, or it would hide the drop
    // target beneath it.
    group->blocksInput = false;
    if (const auto* own = FindComponent<zelto::Image>()) image->sprite = own->sprite;
    // Sizing comes after the sprite is assigned, because the size is taken from the picture.
    image->SizeToPicture();

    auto* canvasRect = dynamic_cast<zelto::RectTransform*>(&canvas->transform());
    auto* ownRect = dynamic_cast<zelto::RectTransform*>(&transform());
    // This is only the starting plane; with dragOnSurfaces set, SetDraggedPosition replaces it by
    // whatever rect lies under the pointer.
    m_DraggingPlanes[id] = zelto::Ref<zelto::RectTransform>(dragOnSurfaces && ownRect ? ownRect : canvasRect);
    // Places the icon at once, so it does not wait for the first move event.
    SetDraggedPosition(data);
}

void DragMe::OnDragMove(zelto::PointerState& data) {
    if (IconOf(data.pointerKey)) SetDraggedPosition(data);
}

void DragMe::SetDraggedPosition(zelto::PointerState& data) {
    const int id = data.pointerKey;
    zelto::SceneObject* icon = IconOf(id);
    if (!icon) return;
    if (dragOnSurfaces) {
        zelto::SceneObject* under = data.currentHit.sceneObject.get();
        // When the pointer is over nothing, or over an object without a RectTransform, the last
        // plane stays in use.
        if (auto* rect = under ? dynamic_cast<zelto::RectTransform*>(&under->transform()) : nullptr)
            m_DraggingPlanes[id] = zelto::Ref<zelto::RectTransform>(rect);
    }
    const zelto::RectTransform* plane = m_DraggingPlanes[id].get();
    if (!plane) return;
    zelto::Vector3 world;
    // A point that misses the plane leaves the icon where it is.
    if (!zelto::ScreenRects::ScreenToRectPlane(*plane, data.position, data.pressCamera(), world)) return;
    icon->transform().SetPosition(world);
    // Taking the plane's rotation keeps the icon flat against a tilted surface.
    icon->transform().SetRotation(plane->rotation());
}

void DragMe::OnDragEnd(zelto::PointerState& data) {
    const int id = data.pointerKey;
    if (zelto::SceneObject* icon = IconOf(id)) engine().Destroy(icon);
    // The entries are erased even if the icon is already gone, so a reused pointer key starts
    // fresh.
    m_DraggingIcons.erase(id);
    m_DraggingPlanes.erase(id);
}

void DragMe::DropAllIcons() {
    for (auto& [id, icon] : m_DraggingIcons)
        if (zelto::SceneObject* o = icon.get()) engine().Destroy(o);
    // The maps are emptied, so a second call, such as OnDestroy after OnDisable, finds nothing
    // left to destroy.
    m_DraggingIcons.clear();
    m_DraggingPlanes.clear();
}

// The icons live on the canvas, not under this object: without this they would stay behind.
void DragMe::OnDisable() { DropAllIcons(); }
void DragMe::OnDestroy() { DropAllIcons(); }

// ---------------------------------------------------------------------------
// DropMe
// ---------------------------------------------------------------------------

void DropMe::OnEnable() {
    // Remembers the resting colour that a drop or the end of a hover puts back.
    if (const zelto::Image* container = containerImage.get()) normalColor = container->color;
}

std::shared_ptr<zelto::Sprite> DropMe::GetDropSprite(zelto::PointerState& data) const {
    zelto::SceneObject* dragged = data.dragTarget();
    // Only objects with a DragMe count, so dragging something else, such as a scroll area, neither
    // highlights nor fills the target.
    if (!dragged || !dragged->FindComponent<DragMe>()) return nullptr;
    const zelto::Image* image = dragged->FindComponent<zelto::Image>();
    return image ? image->sprite : nullptr;
}

void DropMe::OnDropReceived(zelto::PointerState& data) {
    zelto::Image* container = containerImage.get();
    // Without its container the target is not set up: it takes no drop.
    if (!container) return;
    // The highlight is removed first, so it also goes when the drop carries no usable sprite.
    container->color = normalColor;
    zelto::Image* receiving = receivingImage.get();
    if (!receiving) return;
    // The sprite is set as an override, and the receiving image keeps its picture when there is
    // none to give.
    if (auto sprite = GetDropSprite(data)) receiving->SetOverridePicture(std::move(sprite));
}

void DropMe::OnHoverStart(zelto::PointerState& data) {
    zelto::Image* container = containerImage.get();
    // Uses the same test as the drop, so the target lights up only for a drag that has a sprite to
    // offer.
    if (container && GetDropSprite(data)) container->color = highlightColor;
}

void DropMe::OnHoverEnd(zelto::PointerState&) {
    if (zelto::Image* container = containerImage.get()) container->color = normalColor;
}
