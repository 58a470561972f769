#pragma once
// EventSystem: the current selection and the pointers. Each frame it reads the
// touches (or the mouse when there are none), casts each pointer into the UI,
// and sends enter, exit, down, up, click, begin drag, drag, end drag and drop
// to the handlers of the objects under it. Every finger has its own pointer
// data, so several can press and drag at once.

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/ui/EventData.h"

namespace zelto {

class EventSystem : public SwitchableComponent {
public:
    static constexpr int MOUSE_POINTER_KEY = -1;
    // Presses on the same object within this many seconds count as one multi-click.
    static constexpr float MULTI_CLICK_TIME = 0.3f;

    Ref<SceneObject> initialSelection;
    int dragStartDistance = 10;

    // The engine's most recently enabled event system.
    static EventSystem* current(Engine& engine);

    SceneObject* selection() const { return mSelected.get(); }
    // Deselects the old selection, then selects the new one (none clears it).
    void SetSelection(SceneObject* selected);
    bool isSelecting() const { return mSelecting; }

    // Every graphic under the pointer's position, front-most first.
    void FindHits(const PointerState& info, std::vector<UiHit>& results);
    // Whether the pointer (a finger id, or the mouse) is over a UI object now.
    bool IsPointerOverUi(int pointerKey = MOUSE_POINTER_KEY) const;
    // The data of a pointer that is down or tracked, or null.
    PointerState* FindPointer(int pointerKey) const;

    // One pointer's state for this frame; the per-frame step feeds these from input.
    struct PointerInput {
        int pointerKey = 0;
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
    PointerState& GetOrCreate(int id, bool& created);
    void Remove(int id);
    void TrackPress(PointerState& d, bool pressed, bool released, SceneObject* current);
    void TrackDrag(PointerState& d);
    void UpdateHover(PointerState& d, SceneObject* newEnter);

    Ref<SceneObject> mSelected;
    bool mSelecting = false;
    std::vector<std::unique_ptr<PointerState>> mPointers;  // live pointers, in order; null where one ended
    std::unordered_map<int, size_t> mIndex;                 // pointer key -> place in mPointers
    size_t mHoles = 0;
    std::vector<std::unique_ptr<PointerState>> mFree;      // kept for reuse
    std::vector<UiHit> mResults;
    std::vector<Ref<SceneObject>> mScratch;
    std::unordered_set<int> mSeen;
};

}  // namespace zelto
