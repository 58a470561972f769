#pragma once
// EventSystem: the current selection and the pointers. Each frame it reads the
// touches (or the mouse when there are none), casts each pointer into the UI,
// and sends enter, exit, down, up, click, begin drag, drag, end drag and drop
// to the handlers of the objects under it. Every finger has its own pointer
// data, so several can press and drag at once.

#include <memory>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/ui/EventData.h"

namespace zelto {

class EventSystem : public Behaviour {
public:
    static constexpr int MOUSE_POINTER_ID = -1;
    // Presses on the same object within this many seconds count as one multi-click.
    static constexpr float MULTI_CLICK_TIME = 0.3f;

    Ref<GameObject> firstSelectedGameObject;
    int pixelDragThreshold = 10;

    ~EventSystem() override;

    // The most recently enabled event system.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return mSelected.get(); }
    // Deselects the old selection, then selects the new one (none clears it).
    void SetSelectedGameObject(GameObject* selected);
    bool alreadySelecting() const { return mSelecting; }

    // Every graphic under the pointer's position, front-most first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
    // Whether the pointer (a finger id, or the mouse) is over a UI object now.
    bool IsPointerOverGameObject(int pointerId = MOUSE_POINTER_ID) const;
    // The data of a pointer that is down or tracked, or null.
    PointerEventData* GetPointerData(int pointerId) const;

    // One pointer's state for this frame; the per-frame step feeds these from input.
    struct PointerInput {
        int pointerId = 0;
        Vector2 position;
        bool pressed = false;   // went down this frame
        bool released = false;  // went up this frame
    };
    void ProcessPointer(const PointerInput& input);

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    PointerEventData& GetOrCreate(int id, bool& created);
    void Remove(int id);
    void ProcessPress(PointerEventData& d, bool pressed, bool released, GameObject* current);
    void ProcessDrag(PointerEventData& d);
    void HandlePointerExitAndEnter(PointerEventData& d, GameObject* newEnter);

    Ref<GameObject> mSelected;
    bool mSelecting = false;
    std::vector<std::unique_ptr<PointerEventData>> mPointers;  // live pointers
    std::vector<std::unique_ptr<PointerEventData>> mFree;      // kept for reuse
    std::vector<RaycastResult> mResults;
    std::vector<Ref<GameObject>> mScratch;
    std::vector<int> mSeen;
};

}  // namespace zelto
