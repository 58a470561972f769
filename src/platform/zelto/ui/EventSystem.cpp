/*
 * Turns touches or the mouse into hover, press, tap, drag and drop calls on UI objects, and keeps
 * the current selection. OnUpdate feeds one PointerInput per pointer to ProcessPointer, which
 * finds the front-most hit, then runs TrackPress before UpdateHover and TrackDrag. What a pointer
 * is over, pressing or dragging lives in its PointerState between frames. Ended states are
 * recycled through mFree, and mIndex has to match the places in mPointers.
 */
#include "zelto/ui/EventSystem.h"

#include <algorithm>

#include "zelto/EnabledList.h"
#include "zelto/Engine.h"
#include "zelto/Input.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/EventHandlers.h"
#include "zelto/ui/UiWalker.h"

namespace zelto {

namespace {
// The walk from a starts at a itself, so when one object is an ancestor of the other, that object
// is the result. Null means separate trees or a missing object.
SceneObject* SharedAncestor(SceneObject* a, SceneObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* ta = &a->transform(); ta; ta = ta->parent())
        for (Transform* tb = &b->transform(); tb; tb = tb->parent())
            if (ta == tb) return &ta->sceneObject();
    return nullptr;
}
}  // namespace

SceneObject* UiEventInfo::selection() const {
    return mSystem ? mSystem->selection() : nullptr;
}

EventSystem* EventSystem::current(Engine& engine) {
    const auto& systems = EnabledList<EventSystem>::Of(engine).items();
    return systems.empty() ? nullptr : systems.back();
}

// The back of the list is what current() returns, so enabling a system again makes it the current
// one.
void EventSystem::OnEnable() { EnabledList<EventSystem>::Of(engine()).MoveToBack(this); }

void EventSystem::OnDisable() {
    // Taken off the list first, so exit handlers that ask for the current system no longer get
    // this one.
    EnabledList<EventSystem>::Of(engine()).Remove(this);
    // Pointers end with the system: exits go out, nothing stays pressed.
    for (auto& p : mPointers)
        if (p) UpdateHover(*p, nullptr);
    for (auto& p : mPointers)
        if (p) mFree.push_back(std::move(p));
    mPointers.clear();
    mIndex.clear();
    mHoles = 0;
}

void EventSystem::OnStart() {
    if (SceneObject* first = initialSelection.get()) SetSelection(first);
}

void EventSystem::SetSelection(SceneObject* selected) {
    if (mSelecting) return;  // a select handler that selects again is ignored: no endless back and forth
    if (selected == mSelected.get()) return;
    mSelecting = true;
    UiEventInfo data(this);
    UiDispatch::SendTo<SelectionLossReceiver>(mSelected.get(), [&](SelectionLossReceiver& h) { h.OnSelectionLost(data); });
    // Changed between the two calls: a loss handler still reads the old object from selection(), a
    // gain handler reads the new one.
    mSelected = selected;
    UiDispatch::SendTo<SelectionGainReceiver>(selected, [&](SelectionGainReceiver& h) { h.OnSelectionGained(data); });
    mSelecting = false;
}

void EventSystem::FindHits(const PointerState& info, std::vector<UiHit>& results) {
    results.clear();
    UiWalker::Raycast(engine(), info.position, results);
}

bool EventSystem::IsPointerOverUi(int pointerKey) const {
    PointerState* d = FindPointer(pointerKey);
    return d && d->hoverObject() != nullptr;
}

PointerState* EventSystem::FindPointer(int pointerKey) const {
    auto it = mIndex.find(pointerKey);
    return it == mIndex.end() ? nullptr : mPointers[it->second].get();
}

PointerState& EventSystem::GetOrCreate(int id, bool& created) {
    created = false;
    if (PointerState* d = FindPointer(id)) return *d;
    created = true;
    std::unique_ptr<PointerState> d;
    // A recycled state is overwritten with a fresh one, so no hover, press target or click streak
    // carries over from the pointer that used it before.
    if (!mFree.empty()) {
        d = std::move(mFree.back());
        mFree.pop_back();
        *d = PointerState(this);
    } else {
        d = std::make_unique<PointerState>(this);
    }
    d->pointerKey = id;
    mIndex[id] = mPointers.size();
    mPointers.push_back(std::move(d));
    return *mPointers.back();
}

void EventSystem::Remove(int id) {
    auto it = mIndex.find(id);
    if (it == mIndex.end()) return;
    // The place is left empty and the list closed up once half of it is
    // empty, so that many fingers ending together cost what they number.
    mFree.push_back(std::move(mPointers[it->second]));
    // The state itself lives on in mFree, so a reference still held further up the call stack
    // stays valid.
    mIndex.erase(it);
    // With 4 places, the first two removals leave holes (2 and 4 are not above 4); the third gives
    // 6 and closes the list. Places shift then, so the index is rebuilt.
    if (++mHoles * 2 <= mPointers.size()) return;
    std::erase(mPointers, nullptr);
    for (size_t i = 0; i < mPointers.size(); ++i) mIndex[mPointers[i]->pointerKey] = i;
    mHoles = 0;
}

void EventSystem::UpdateHover(PointerState& d, SceneObject* newEnter) {
    // With nothing entered, or no hover object to compare with, there is no shared ancestor to
    // stop at, so the whole chain gets its exits.
    if (!newEnter || !d.hoverObject()) {
        // Copy first: an exit handler may move the pointer's hover list.
        mScratch = d.hoverChain;
        d.hoverChain.clear();
        for (auto& h : mScratch)
            UiDispatch::SendTo<HoverEndReceiver>(h.get(), [&](HoverEndReceiver& x) { x.OnHoverEnd(d); });
        if (!newEnter) {
            d.SetHoverObject(nullptr);
            return;
        }
    }
    if (d.hoverObject() == newEnter) return;
    SceneObject* common = SharedAncestor(d.hoverObject(), newEnter);
    if (SceneObject* old = d.hoverObject()) {
        for (Transform* t = &old->transform(); t; t = t->parent()) {
            // An ancestor of both objects is neither left nor entered. Moving from A to B under
            // the same panel sends an exit to A and an enter to B, and the panel stays in the
            // hover chain.
            if (common && &common->transform() == t) break;
            SceneObject* go = &t->sceneObject();
            UiDispatch::SendTo<HoverEndReceiver>(go, [&](HoverEndReceiver& x) { x.OnHoverEnd(d); });
            std::erase_if(d.hoverChain, [&](const Ref<SceneObject>& r) { return r.get() == go; });
        }
    }
    // Set after the exits and before the enters, so exit handlers still see the old hover object
    // and enter handlers the new one.
    d.SetHoverObject(newEnter);
    for (Transform* t = &newEnter->transform(); t && &t->sceneObject() != common; t = t->parent()) {
        SceneObject* go = &t->sceneObject();
        UiDispatch::SendTo<HoverStartReceiver>(go, [&](HoverStartReceiver& x) { x.OnHoverStart(d); });
        d.hoverChain.push_back(go);
    }
}

void EventSystem::TrackPress(PointerState& d, bool pressed, bool released, SceneObject* current) {
    if (pressed) {
        d.clickPending = true;
        d.delta = Vector2::zero();
        d.dragging = false;
        d.needsDragDistance = true;
        d.pressPoint = d.position;
        d.pressHit = d.currentHit;
        // Pressing elsewhere than on the selection deselects it.
        if (UiDispatch::FindReceiver<SelectionGainReceiver>(current) != mSelected.get()) SetSelection(nullptr);
        // ProcessPointer updates the hover only after this method, so it is done here to let an
        // object get its enter before its press.
        if (d.hoverObject() != current) UpdateHover(d, current);
        SceneObject* newPressed = UiDispatch::SendUpward<PressReceiver>(
            current, [&](PressReceiver& h) { h.OnPress(d); });
        // An object that answers taps but not presses still has to become the press target,
        // because the release compares against it.
        if (!newPressed) newPressed = UiDispatch::FindReceiver<TapReceiver>(current);
        double now = engine().time().unscaledGameTime();
        // Must come before SetPressTarget, which overwrites the last press target. Time runs from
        // press to press: presses on one object at 1.0, 1.2 and 1.6 seconds give streaks of 1, 2
        // and 1, as the last gap of 0.4 exceeds 0.3.
        if (newPressed && newPressed == d.lastPressTarget()) {
            d.clickStreak = now - d.lastClickTime < MULTI_CLICK_TIME ? d.clickStreak + 1 : 1;
        } else {
            d.clickStreak = 1;
        }
        d.lastClickTime = now;
        d.SetPressTarget(newPressed);
        d.SetPressOrigin(current);
        d.SetDragTarget(UiDispatch::FindReceiver<DragMoveReceiver>(current));
        if (SceneObject* drag = d.dragTarget())
            UiDispatch::SendTo<DragPrepareReceiver>(
                drag, [&](DragPrepareReceiver& h) { h.OnDragPrepare(d); });
    }
    if (released) {
        // Goes to the object that took the press, even if the pointer has since moved off it.
        UiDispatch::SendTo<ReleaseReceiver>(d.pressTarget(), [&](ReleaseReceiver& h) { h.OnRelease(d); });
        SceneObject* clickHandler = UiDispatch::FindReceiver<TapReceiver>(current);
        // A tap needs the press target itself to be the nearest tap receiver under the pointer
        // now. A child that answers only presses therefore keeps its parent from being tapped.
        if (d.pressTarget() && d.pressTarget() == clickHandler && d.clickPending) {
            UiDispatch::SendTo<TapReceiver>(d.pressTarget(),
                                                         [&](TapReceiver& h) { h.OnTap(d); });
        } else if (d.dragTarget() && d.dragging) {
            UiDispatch::SendUpward<DropReceiver>(current, [&](DropReceiver& h) { h.OnDropReceived(d); });
        }
        d.clickPending = false;
        d.SetPressTarget(nullptr);
        d.SetPressOrigin(nullptr);
        // Sent after the drop, with the press target already cleared but the drag target and
        // dragging flag still set for the handler.
        if (d.dragTarget() && d.dragging)
            UiDispatch::SendTo<DragEndReceiver>(d.dragTarget(), [&](DragEndReceiver& h) { h.OnDragEnd(d); });
        d.dragging = false;
        d.SetDragTarget(nullptr);
    }
}

void EventSystem::TrackDrag(PointerState& d) {
    // A pointer that stays still sends no drag calls, even in the middle of a drag.
    if (!d.IsMoving() || !d.dragTarget()) return;
    if (!d.dragging) {
        // Squares are compared to avoid a root. With the default of 10, a move of (6, 8) from the
        // press point gives 100 and starts the drag. Distance counts from the press point, so slow
        // movement adds up over frames.
        float t = float(dragStartDistance);
        if (!d.needsDragDistance || (d.pressPoint - d.position).lengthSquared() >= t * t) {
            UiDispatch::SendTo<DragStartReceiver>(d.dragTarget(), [&](DragStartReceiver& h) { h.OnDragStart(d); });
            d.dragging = true;
        }
    }
    if (d.dragging) {
        // The drag takes over from a different press target, such as a button inside a dragged
        // list: the button gets its release now and no tap later.
        if (d.pressTarget() != d.dragTarget()) {
            UiDispatch::SendTo<ReleaseReceiver>(d.pressTarget(), [&](ReleaseReceiver& h) { h.OnRelease(d); });
            d.clickPending = false;
            d.SetPressTarget(nullptr);
            d.SetPressOrigin(nullptr);
        }
        UiDispatch::SendTo<DragMoveReceiver>(d.dragTarget(), [&](DragMoveReceiver& h) { h.OnDragMove(d); });
    }
}

void EventSystem::ProcessPointer(const PointerInput& in) {
    bool created = false;
    PointerState& d = GetOrCreate(in.pointerKey, created);
    d.Reset();
    // Needs the previous position, so it comes before the assignment below. A new pointer has no
    // previous position and starts with no movement.
    d.delta = created ? Vector2::zero() : in.position - d.position;
    d.position = in.position;
    d.button = PointerState::ButtonSide::Left;
    FindHits(d, mResults);
    if (!mResults.empty()) d.currentHit = mResults.front();
    else d.currentHit.Clear();
    SceneObject* current = d.currentHit.sceneObject.get();
    TrackPress(d, in.pressed, in.released, current);
    if (!in.released) {
        UpdateHover(d, current);
        TrackDrag(d);
    } else if (in.pointerKey != MOUSE_POINTER_KEY) {
        // A lifted finger leaves everything it was over.
        UpdateHover(d, nullptr);
        Remove(in.pointerKey);
    }
}

void EventSystem::OnUpdate() {
    Input& input = Input::Of(engine());
    // While a finger is down the mouse is not read at all; this branch returns before reaching it.
    if (input.fingerCount() > 0) {
        mSeen.clear();
        for (const Touch& t : input.touches()) {
            PointerInput p;
            p.pointerKey = t.finger;
            p.position = t.position;
            p.pressed = t.phase == FingerPhase::Down;
            p.released = t.phase == FingerPhase::Lifted || t.phase == FingerPhase::Cancelled;
            mSeen.insert(t.finger);
            ProcessPointer(p);
        }
        // A finger that vanished without ending is lifted where it was last.
        for (size_t i = mPointers.size(); i-- > 0;) {
            // Lifting a finger may close up the list during the loop. Going backwards, unvisited
            // pointers only move to lower places and are still reached; visited ones met again are
            // skipped as seen.
            if (i >= mPointers.size() || !mPointers[i]) continue;
            PointerState& d = *mPointers[i];
            // The mouse is never in mSeen, so without this test it would be released on each frame
            // with touches.
            if (d.pointerKey == MOUSE_POINTER_KEY || mSeen.count(d.pointerKey)) continue;
            ProcessPointer({d.pointerKey, d.position, false, true});
        }
        return;
    }
    bool down = input.PointerWentDown(0), up = input.PointerWentUp(0), held = input.PointerHeld(0);
    // On a touch device the mouse only counts while its button is used.
    if (!input.hasTouch() || down || up || held) {
        Vector3 m = input.pointerPosition();
        ProcessPointer({MOUSE_POINTER_KEY, {m.x, m.y}, down, up});
    }
}

ZELTO_COMPONENT(EventSystem, "EventSystem") {
    t.Field("initialSelection", &EventSystem::initialSelection);
    t.Field("dragStartDistance", &EventSystem::dragStartDistance);
    t.Operation("SetSelection", &EventSystem::SetSelection);
}

}  // namespace zelto
