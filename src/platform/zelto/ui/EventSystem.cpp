#include "zelto/ui/EventSystem.h"

#include <algorithm>

#include "zelto/Engine.h"
#include "zelto/Input.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/EventHandlers.h"
#include "zelto/ui/UiWalker.h"

namespace zelto {

namespace {
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> s;
    return s;
}

GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* ta = &a->transform(); ta; ta = ta->parent())
        for (Transform* tb = &b->transform(); tb; tb = tb->parent())
            if (ta == tb) return &ta->gameObject();
    return nullptr;
}
}  // namespace

GameObject* BaseEventData::selectedObject() const {
    return mSystem ? mSystem->currentSelectedGameObject() : nullptr;
}

EventSystem::~EventSystem() { std::erase(Systems(), this); }

EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().back(); }

void EventSystem::OnEnable() {
    std::erase(Systems(), this);
    Systems().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(Systems(), this);
    // Pointers end with the system: exits go out, nothing stays pressed.
    for (auto& p : mPointers) HandlePointerExitAndEnter(*p, nullptr);
    for (auto& p : mPointers) mFree.push_back(std::move(p));
    mPointers.clear();
}

void EventSystem::OnStart() {
    if (GameObject* first = firstSelectedGameObject.get()) SetSelectedGameObject(first);
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
    if (mSelecting) return;  // a select handler that selects again is ignored, as in the engine
    if (selected == mSelected.get()) return;
    mSelecting = true;
    BaseEventData data(this);
    ExecuteEvents::Execute<IDeselectHandler>(mSelected.get(), [&](IDeselectHandler& h) { h.OnDeselect(data); });
    mSelected = selected;
    ExecuteEvents::Execute<ISelectHandler>(selected, [&](ISelectHandler& h) { h.OnSelect(data); });
    mSelecting = false;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    results.clear();
    UiWalker::Raycast(eventData.position, results);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    PointerEventData* d = GetPointerData(pointerId);
    return d && d->pointerEnter() != nullptr;
}

PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    for (auto& p : mPointers)
        if (p->pointerId == pointerId) return p.get();
    return nullptr;
}

PointerEventData& EventSystem::GetOrCreate(int id, bool& created) {
    created = false;
    if (PointerEventData* d = GetPointerData(id)) return *d;
    created = true;
    std::unique_ptr<PointerEventData> d;
    if (!mFree.empty()) {
        d = std::move(mFree.back());
        mFree.pop_back();
        *d = PointerEventData(this);
    } else {
        d = std::make_unique<PointerEventData>(this);
    }
    d->pointerId = id;
    mPointers.push_back(std::move(d));
    return *mPointers.back();
}

void EventSystem::Remove(int id) {
    for (size_t i = 0; i < mPointers.size(); ++i)
        if (mPointers[i]->pointerId == id) {
            mFree.push_back(std::move(mPointers[i]));
            mPointers.erase(mPointers.begin() + long(i));
            return;
        }
}

void EventSystem::HandlePointerExitAndEnter(PointerEventData& d, GameObject* newEnter) {
    if (!newEnter || !d.pointerEnter()) {
        // Copy first: an exit handler may move the pointer's hover list.
        mScratch = d.hovered;
        d.hovered.clear();
        for (auto& h : mScratch)
            ExecuteEvents::Execute<IPointerExitHandler>(h.get(), [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
        if (!newEnter) {
            d.SetPointerEnter(nullptr);
            return;
        }
    }
    if (d.pointerEnter() == newEnter) return;
    GameObject* common = FindCommonRoot(d.pointerEnter(), newEnter);
    if (GameObject* old = d.pointerEnter()) {
        for (Transform* t = &old->transform(); t; t = t->parent()) {
            if (common && &common->transform() == t) break;
            GameObject* go = &t->gameObject();
            ExecuteEvents::Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
            std::erase_if(d.hovered, [&](const Ref<GameObject>& r) { return r.get() == go; });
        }
    }
    d.SetPointerEnter(newEnter);
    for (Transform* t = &newEnter->transform(); t && &t->gameObject() != common; t = t->parent()) {
        GameObject* go = &t->gameObject();
        ExecuteEvents::Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
        d.hovered.push_back(go);
    }
}

void EventSystem::ProcessPress(PointerEventData& d, bool pressed, bool released, GameObject* current) {
    if (pressed) {
        d.eligibleForClick = true;
        d.delta = Vector2::zero();
        d.dragging = false;
        d.useDragThreshold = true;
        d.pressPosition = d.position;
        d.pointerPressRaycast = d.pointerCurrentRaycast;
        // Pressing elsewhere than on the selection deselects it.
        if (ExecuteEvents::GetEventHandler<ISelectHandler>(current) != mSelected.get()) SetSelectedGameObject(nullptr);
        if (d.pointerEnter() != current) HandlePointerExitAndEnter(d, current);
        GameObject* newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            current, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
        if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
        double now = engine().time().unscaledTime();
        if (newPressed && newPressed == d.lastPress()) {
            d.clickCount = now - d.clickTime < MULTI_CLICK_TIME ? d.clickCount + 1 : 1;
        } else {
            d.clickCount = 1;
        }
        d.clickTime = now;
        d.SetPointerPress(newPressed);
        d.SetRawPointerPress(current);
        d.SetPointerDrag(ExecuteEvents::GetEventHandler<IDragHandler>(current));
        if (GameObject* drag = d.pointerDrag())
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(
                drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
    }
    if (released) {
        ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
        if (d.pointerPress() && d.pointerPress() == clickHandler && d.eligibleForClick) {
            ExecuteEvents::Execute<IPointerClickHandler>(d.pointerPress(),
                                                         [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        } else if (d.pointerDrag() && d.dragging) {
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(current, [&](IDropHandler& h) { h.OnDrop(d); });
        }
        d.eligibleForClick = false;
        d.SetPointerPress(nullptr);
        d.SetRawPointerPress(nullptr);
        if (d.pointerDrag() && d.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(d.pointerDrag(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        d.dragging = false;
        d.SetPointerDrag(nullptr);
    }
}

void EventSystem::ProcessDrag(PointerEventData& d) {
    if (!d.IsPointerMoving() || !d.pointerDrag()) return;
    if (!d.dragging) {
        float t = float(pixelDragThreshold);
        if (!d.useDragThreshold || (d.pressPosition - d.position).sqrMagnitude() >= t * t) {
            ExecuteEvents::Execute<IBeginDragHandler>(d.pointerDrag(), [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            d.dragging = true;
        }
    }
    if (d.dragging) {
        if (d.pointerPress() != d.pointerDrag()) {
            ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.SetPointerPress(nullptr);
            d.SetRawPointerPress(nullptr);
        }
        ExecuteEvents::Execute<IDragHandler>(d.pointerDrag(), [&](IDragHandler& h) { h.OnDrag(d); });
    }
}

void EventSystem::ProcessPointer(const PointerInput& in) {
    bool created = false;
    PointerEventData& d = GetOrCreate(in.pointerId, created);
    d.Reset();
    d.delta = created ? Vector2::zero() : in.position - d.position;
    d.position = in.position;
    d.button = PointerEventData::InputButton::Left;
    RaycastAll(d, mResults);
    if (!mResults.empty()) d.pointerCurrentRaycast = mResults.front();
    else d.pointerCurrentRaycast.Clear();
    GameObject* current = d.pointerCurrentRaycast.gameObject.get();
    ProcessPress(d, in.pressed, in.released, current);
    if (!in.released) {
        HandlePointerExitAndEnter(d, current);
        ProcessDrag(d);
    } else if (in.pointerId != MOUSE_POINTER_ID) {
        // A lifted finger leaves everything it was over.
        HandlePointerExitAndEnter(d, nullptr);
        Remove(in.pointerId);
    }
}

void EventSystem::OnUpdate() {
    Input& input = Input::Current();
    if (input.touchCount() > 0) {
        mSeen.clear();
        for (const Touch& t : input.touches()) {
            PointerInput p;
            p.pointerId = t.fingerId;
            p.position = t.position;
            p.pressed = t.phase == TouchPhase::Began;
            p.released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            mSeen.push_back(t.fingerId);
            ProcessPointer(p);
        }
        // A finger that vanished without ending is lifted where it was last.
        for (size_t i = mPointers.size(); i-- > 0;) {
            PointerEventData& d = *mPointers[i];
            if (d.pointerId == MOUSE_POINTER_ID || std::find(mSeen.begin(), mSeen.end(), d.pointerId) != mSeen.end())
                continue;
            ProcessPointer({d.pointerId, d.position, false, true});
        }
        return;
    }
    bool down = input.GetMouseButtonDown(0), up = input.GetMouseButtonUp(0), held = input.GetMouseButton(0);
    // On a touch device the mouse only counts while its button is used.
    if (!input.touchSupported() || down || up || held) {
        Vector3 m = input.mousePosition();
        ProcessPointer({MOUSE_POINTER_ID, {m.x, m.y}, down, up});
    }
}

ZELTO_COMPONENT(EventSystem, "EventSystem") {
    t.Field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject);
    t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
    t.Operation("SetSelectedGameObject", &EventSystem::SetSelectedGameObject);
}

}  // namespace zelto
