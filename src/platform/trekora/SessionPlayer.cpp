/*
 * Replays a compiled timeline into per-slot state and passes that state on to scene observers, the
 * AR camera and the world. Step and Seek move the clock, ApplyUpTo runs the due entries, and Apply
 * changes the state and, when asked to report, pushes the change out. Recorded state in mState is
 * kept apart from what observers are told: Effective hides image slots to which Readmit gave no
 * tracking place. Pushing goes through mBound, which Rebind fills from the engine's observers, so
 * a pending rebind has to run before anything is pushed. Codetag appearances also get a cloned
 * scene object while they are in view.
 */
#include "trekora/SessionPlayer.h"

#include <algorithm>
#include <cmath>

#include "trekora/AnchorBehaviour.h"
#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "trekora/CodetagBehaviour.h"
#include "trekora/Observer.h"
#include "trekora/VirtualButton.h"
#include "zelto/Engine.h"
#include "zelto/Duplicate.h"
#include "zelto/Log.h"
#include "zelto/Text.h"

namespace trekora {

namespace {
// Frame times are floats; an entry due "now" must not slip a frame on rounding.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

// Needs both the last entry applied and the clock at the duration, since a header may give a
// duration longer than its last entry's time.
bool SessionPlayer::finished() const {
    return mSession && !mLoop && mNext >= mSession->entries.size() && mClock >= mSession->duration;
}

// Gives the recorded status, before the image limit. The pointer goes into mState, which Load,
// Seek and Unload refill, so callers should not keep it.
const TargetStatus* SessionPlayer::StatusOf(std::string_view target) const {
    if (!mSession) return nullptr;
    int slot = mSession->TargetSlot(target);
    return slot < 0 ? nullptr : &mState[static_cast<size_t>(slot)].status;
}

const std::vector<CloudSearchResult>& SessionPlayer::cloudView() const {
    static const std::vector<CloudSearchResult> NONE;
    if (!mSession || mCloudView < 0) return NONE;
    return mSession->cloud[static_cast<size_t>(mCloudView)].inView;
}

namespace {
// Takes codes in the order they were queued. On an empty queue it returns false and leaves `code`
// untouched.
bool TakeFirst(std::vector<int>& codes, int& code) {
    if (codes.empty()) return false;
    code = codes.front();
    codes.erase(codes.begin());
    return true;
}
}  // namespace

bool SessionPlayer::TakeCloudInitError(int& code) { return TakeFirst(mCloudInitErrors, code); }
bool SessionPlayer::TakeCloudUpdateError(int& code) { return TakeFirst(mCloudUpdateErrors, code); }

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

void SessionPlayer::Load(std::shared_ptr<const Session> session) {
    // Comes first because it destroys the clones of the previous session and sets the clock to 0,
    // which nothing below does. Loading null therefore just unloads.
    Unload();
    mSession = std::move(session);
    if (!mSession) return;
    mLoop = mSession->loop;
    mPaused = false;
    mBound.resize(mSession->slotCount());
    mClones.resize(mSession->appearances.size());
    mIsImageSlot.assign(mSession->slotCount(), 0);
    mImageSlots.clear();
    // Starts at 1 because TargetOfSlot subtracts one from the slot and has no target for the
    // device.
    for (uint32_t slot = 1; slot < mSession->slotCount(); ++slot) {
        // Slots past the header's targets are Codetag appearances and share the image limit. With
        // 3 targets and 2 appearances the slots are 0 to 5, and 4 and 5 count as images; the size
        // test comes first so that TargetOfSlot is not asked for them.
        const bool image = slot > mSession->targets.size() || mSession->TargetOfSlot(slot).kind == ObserverKind::Image;
        mIsImageSlot[slot] = image ? 1 : 0;
        if (image) mImageSlots.push_back(slot);
    }
    // Room for every image slot, so admissions do not allocate while playing.
    mHolders.reserve(mImageSlots.size());
    mChanged.reserve(mImageSlots.size());
    mPushing.reserve(mImageSlots.size());
    ResetState();
    mBindingsDirty = true;
}

void SessionPlayer::Unload() {
    for (auto& clone : mClones)
        if (CodetagBehaviour* c = clone.get()) mEngine->engine().Destroy(&c->sceneObject());
    mSession.reset();
    // One slot stays even without a session, because deviceStatus() reads mState[0]
    // unconditionally.
    mState.assign(1, {});
    mBound.clear();
    mDeviceFollowers.clear();
    // mPlanes has one element per plane name, so unloading a session that names no planes leaves
    // the world's planes alone.
    if (!mPlanes.empty()) mEngine->world().ClearPlanes();
    mPlanes.clear();
    mInView.clear();
    mClones.clear();
    mIsImageSlot.clear();
    mImageSlots.clear();
    mAdmitted.assign(1, 0);
    mHolders.clear();
    mCloudView = -1;
    mCloudInitErrors.clear();
    mCloudUpdateErrors.clear();
    mClock = 0;
    mNext = 0;
    mHasCameraPose = false;
    mIllumination = {};
    mBindingsDirty = true;
}

// Clears what a replay rebuilds and rewinds to the first entry. The clock, the clones, the
// bindings and the error codes not yet taken stay: Seek compares the old clones with the rebuilt
// mInView to keep those still in view.
void SessionPlayer::ResetState() {
    mState.assign(mSession ? mSession->slotCount() : 1, {});
    mAdmitted.assign(mState.size(), 0);
    mHolders.clear();
    mCloudView = -1;
    mInView.assign(mSession ? mSession->appearances.size() : 0, 0);
    mPlanes.assign(mSession ? mSession->planeNames.size() : 0, {});
    mNext = 0;
    mHasCameraPose = false;
    mIllumination = {};
}

// ---------------------------------------------------------------------------
// Playing
// ---------------------------------------------------------------------------

void SessionPlayer::Step(double dt, bool first) {
    if (!mSession) return;
    if (mBindingsDirty) Rebind();
    // The starting step does not add dt, so entries at time 0 apply at clock 0. It pushes
    // everything because a Seek made while the engine stood still changed the state without
    // telling the observers.
    if (first) {
        ApplyUpTo(mClock, true);
        PushAll();
        return;
    }
    if (mPaused) return;
    mClock += dt;
    const double duration = mSession->duration;
    // With a duration of 10 and a clock of 10.25, the entries up to 10 are applied with reports,
    // so events near the end are still raised, and then playback seeks to 0.25. The test for a
    // positive duration also keeps fmod from dividing by zero.
    if (mLoop && duration > 0 && mClock > duration + TIME_EPSILON) {
        ApplyUpTo(duration, true);
        Seek(std::fmod(mClock, duration));
        return;
    }
    ApplyUpTo(mClock, true);
}

void SessionPlayer::Seek(double time) {
    if (!mSession) return;
    mClock = std::clamp(time, 0.0, mSession->duration);
    ResetState();
    // Replayed silently, so observers do not hear of the states in between, only of the final one
    // through PushAll.
    ApplyUpTo(mClock, false);
    if (!mEngine->IsRunning()) return;  // the first step after the start pushes everything
    if (mBindingsDirty) Rebind();
    // Clones have to match the new mInView before PushAll. An appearance in view both before and
    // after the jump keeps its clone, as BringIntoView returns early for it.
    for (uint32_t a = 0; a < mInView.size(); ++a) {
        if (mInView[a]) BringIntoView(a);
        else if (mClones[a]) TakeOutOfView(a);
    }
    PushAll();
}

void SessionPlayer::ApplyUpTo(double time, bool report) {
    const auto& entries = mSession->entries;
    const auto& ops = mSession->ops;
    // Stops at the first entry that is not due, which relies on entries being in time order. A
    // clock of 1.9999998 still takes an entry at 2.0, as the tolerance raises the limit to
    // 2.0000008.
    while (mNext < entries.size() && entries[mNext].time <= time + TIME_EPSILON) {
        const SessionEntry& e = entries[mNext++];
        for (uint32_t k = 0; k < e.opCount; ++k) Apply(ops[e.firstOp + k], report);
    }
}

void SessionPlayer::Apply(const SessionOp& op, bool report) {
    switch (op.kind) {
        case SessionOp::Kind::Observe: {
            SlotState& s = mState[op.index];
            // Parts the operation does not carry keep their earlier values, so an entry may change
            // the pose alone.
            if (op.hasStatus) s.status.Status = op.status;
            if (op.hasInfo) s.status.StatusInfo = op.info;
            if (op.hasPose) {
                s.pose = op.pose;
                s.hasPose = true;
            }
            // Must run before the push: PushSlot asks Effective, which would still hide a target
            // that has only now earned a tracking place.
            if (mIsImageSlot[op.index]) Readmit(report);
            if (report) PushSlot(op.index);
            break;
        }
        case SessionOp::Kind::Camera:
            mCameraPose = op.pose;
            mHasCameraPose = true;
            if (report) PushCamera();
            break;
        case SessionOp::Kind::Illumination:
            mIllumination = mSession->illuminations[op.index];
            if (report) mEngine->world().SetIllumination(mIllumination);
            break;
        case SessionOp::Kind::Appear: {
            mInView[op.index] = 1;
            // Each appearance starts from an empty state, so nothing of an earlier time in view
            // carries over.
            mState[mSession->appearances[op.index].slot] = {};
            Readmit(report);
            if (report) BringIntoView(op.index);
            break;
        }
        case SessionOp::Kind::Disappear: {
            mInView[op.index] = 0;
            uint32_t slot = mSession->appearances[op.index].slot;
            mState[slot] = {};
            Readmit(report);
            if (report) {
                // Pushed while the clone is still bound, since TakeOutOfView empties the slot's
                // list. The cleared state has no pose, so the object stays where it was last seen.
                PushSlot(slot);
                TakeOutOfView(op.index);
            }
            break;
        }
        case SessionOp::Kind::Cloud: {
            const CloudObservation& c = mSession->cloud[op.index];
            // Only an observation with a view replaces the current one; one that carries just an
            // error leaves the earlier view standing.
            if (c.hasView) mCloudView = static_cast<int>(op.index);
            // Errors are moments, as extensions are.
            if (report && c.initError != 0) mCloudInitErrors.push_back(c.initError);
            if (report && c.updateError != 0) mCloudUpdateErrors.push_back(c.updateError);
            break;
        }
        case SessionOp::Kind::Extension:
            // Moments, not state: a seek does not raise them again.
            if (report) mEngine->OnSessionEvent.Invoke(mSession->extensions[op.index]);
            break;
        case SessionOp::Kind::Plane: {
            const SessionPlaneChange& change = mSession->planeChanges[op.index];
            PlaneState& plane = mPlanes[change.plane];
            // Any change that is not a removal puts the plane in view. Pose and extent survive a
            // removal, so a plane that returns without them takes its last ones.
            plane.inView = !change.remove;
            if (change.hasPose) plane.pose = change.pose;
            if (change.hasExtent) plane.extent = change.extent;
            if (!report) break;
            if (plane.inView)
                mEngine->world().SetPlane({mSession->planeNames[change.plane], plane.pose, plane.extent});
            else
                mEngine->world().RemovePlane(mSession->planeNames[change.plane]);
            break;
        }
        case SessionOp::Kind::VirtualButton:
            // A moment as well; the buttons keep their own held state.
            if (report) PressButtons(mSession->buttonEvents[op.index]);
            break;
    }
}

void SessionPlayer::PushPlanes() {
    World& world = mEngine->world();
    // Cleared first so that planes which were in view before a seek, but are not at the new time,
    // disappear from the world.
    world.ClearPlanes();
    for (size_t i = 0; i < mPlanes.size(); ++i)
        if (mPlanes[i].inView) world.SetPlane({mSession->planeNames[i], mPlanes[i].pose, mPlanes[i].extent});
}

void SessionPlayer::PressButtons(const VirtualButtonEvent& event) {
    // Looked up when they are needed: presses are rare, and buttons come and go with scenes.
    for (VirtualButton* button : mEngine->engine().FindAll<VirtualButton>())
        if (button->Name == event.button) button->ReportPressed(event.pressed);
}

void SessionPlayer::PushAll() {
    // Slot 0 goes first, so the device's status reaches observers before that of the targets.
    for (uint32_t slot = 0; slot < mState.size(); ++slot) PushSlot(slot);
    PushCamera();
    mEngine->world().SetIllumination(mIllumination);
    PushPlanes();
}

void SessionPlayer::PushSlot(uint32_t slot) {
    // Without a session mBound is empty while mState still has its device slot, so the sizes can
    // differ.
    if (slot >= mBound.size()) return;
    // Anchors that follow the device hear first, so that the device's own
    // status handlers see the anchors as they now are.
    if (slot == Session::DEVICE_SLOT)
        for (size_t i = 0; i < mDeviceFollowers.size(); ++i) {
            Observer* o = mDeviceFollowers[i].get();
            if (o && o->activeAndEnabled()) o->ReportStatus(mState[slot].status);
        }
    // By index: a status handler may bring observers into the list's slot.
    for (size_t i = 0; i < mBound[slot].size(); ++i) {
        Observer* o = mBound[slot][i].get();
        // Inactive observers are passed over here; Sync gives them the current state when they
        // come back into use.
        if (o && o->activeAndEnabled()) PushTo(o, Effective(slot));
    }
}

SessionPlayer::SlotState SessionPlayer::Effective(uint32_t slot) const {
    // An empty state has no pose either, so a target without a place is not moved.
    if (slot < mIsImageSlot.size() && mIsImageSlot[slot] && !mAdmitted[slot]) return {};
    return mState[slot];
}

// The operation's index has to be valid for the current session's slots and lists, as Apply does
// not check it.
void SessionPlayer::ApplyLive(const SessionOp& op) {
    if (!mSession) return;
    if (mBindingsDirty) Rebind();
    Apply(op, true);
}

void SessionPlayer::ImageLimitChanged() {
    // While the engine is stopped only the places are updated; the push in the starting step tells
    // the observers.
    if (mSession) Readmit(mEngine->IsRunning());
}

// Works in three passes: free the places of lost targets, drop the newest holders above the limit,
// then fill free places in slot order. With limit 2 and slots 1, 2 and 3 tracked, 1 and 2 hold
// places; when 1 is lost, 3 gets its place. Lowering the limit to 1 then drops 3, the later comer.
void SessionPlayer::Readmit(bool report) {
    // A negative limit counts as 0; cast directly to size_t it would become a huge number.
    const size_t limit = static_cast<size_t>(std::max(0, mEngine->world().maxImageTargets()));
    mChanged.clear();
    // These slots are not added to mChanged: the Observe or Disappear operation that lost the pose
    // pushes its own slot afterwards.
    std::erase_if(mHolders, [this](uint32_t slot) {
        if (mState[slot].status.Status != Status::NO_POSE) return false;
        mAdmitted[slot] = 0;
        return true;
    });
    while (mHolders.size() > limit) {
        const uint32_t slot = mHolders.back();
        mHolders.pop_back();
        mAdmitted[slot] = 0;
        mChanged.push_back(slot);
    }
    for (uint32_t slot : mImageSlots) {
        if (mHolders.size() >= limit) break;
        if (mAdmitted[slot] || mState[slot].status.Status == Status::NO_POSE) continue;
        mAdmitted[slot] = 1;
        mHolders.push_back(slot);
        mChanged.push_back(slot);
    }
    if (!report || mChanged.empty()) return;
    // Pushed from a copy: a status handler may change the limit again, which
    // runs this anew (then with a copy of its own).
    if (mReadmitDepth > 0) {
        // A nested call needs its own list, because the outer call is still looping over mPushing
        // and assigning to it would break that loop.
        const std::vector<uint32_t> changed(mChanged);
        for (uint32_t slot : changed) PushSlot(slot);
        return;
    }
    mPushing.assign(mChanged.begin(), mChanged.end());
    ++mReadmitDepth;
    for (uint32_t slot : mPushing) PushSlot(slot);
    --mReadmitDepth;
}

void SessionPlayer::PushTo(Observer* observer, const SlotState& state) {
    // The pose goes first, so that status handlers find the object already in its new place.
    if (state.hasPose) observer->ApplyPose(state.pose.position, state.pose.rotation);
    observer->ReportStatus(state.status);
}

void SessionPlayer::PushCamera() {
    // Until the timeline gives a camera pose, the scene's camera stays where it is.
    if (!mHasCameraPose) return;
    if (ArCameraBehaviour* camera = mEngine->arCamera())
        camera->transform().SetPose(mCameraPose.position, mCameraPose.rotation);
}

void SessionPlayer::Sync(Observer* observer) {
    if (!mSession || !observer->activeAndEnabled()) return;
    if (mBindingsDirty) Rebind();
    int slot = SlotOf(*observer);
    if (slot >= 0) PushTo(observer, Effective(static_cast<uint32_t>(slot)));
    else if (FollowsDevice(*observer)) observer->ReportStatus(mState[Session::DEVICE_SLOT].status);
}

// Tests for the name being absent, not for SlotOf failing. An anchor named like a recorded target
// of another kind therefore gets no reports at all, rather than the device's.
bool SessionPlayer::FollowsDevice(const Observer& observer) const {
    return observer.kind() == ObserverKind::Anchor && !observer.TargetName.empty() &&
           mSession->TargetSlot(observer.TargetName) < 0;
}

// ---------------------------------------------------------------------------
// Binding observers to slots
// ---------------------------------------------------------------------------

int SessionPlayer::SlotOf(const Observer& observer) const {
    const ObserverKind kind = observer.kind();
    if (kind == ObserverKind::DevicePose) return static_cast<int>(Session::DEVICE_SLOT);
    if (kind == ObserverKind::Codetag) {
        // Templates are not observed themselves; their clones are.
        int32_t slot = static_cast<const CodetagBehaviour&>(observer).mInstanceSlot;
        return slot >= 0 ? slot : -1;
    }
    if (observer.TargetName.empty()) return -1;
    int slot = mSession->TargetSlot(observer.TargetName);
    if (slot < 0) return -1;
    const SessionTarget& target = mSession->TargetOfSlot(static_cast<uint32_t>(slot));
    if (target.kind != kind) {
        auto& o = const_cast<Observer&>(observer);
        // SlotOf runs again on each rebind, so the flag on the observer limits the warning to one
        // per observer.
        if (!o.mKindWarned) {
            o.mKindWarned = true;
            zelto::Log::Warning(zelto::Format(
                "The {0} target observer '{1}' on '{2}' gets no reports: the session {3} records '{1}' as a {4} target.",
                ToString(kind), observer.TargetName, observer.sceneObject().name(), mSession->fileName(),
                ToString(target.kind)));
        }
        return -1;
    }
    return slot;
}

void SessionPlayer::Rebind() {
    // Cleared before the work, so that a MarkUnbound arriving while clones are made below is kept
    // for the next step.
    mBindingsDirty = false;
    for (auto& list : mBound) list.clear();
    mDeviceFollowers.clear();
    if (!mSession) return;
    for (const auto& ref : mEngine->observers()) {
        Observer* o = ref.get();
        if (!o) continue;
        int slot = SlotOf(*o);
        if (slot >= 0) mBound[static_cast<size_t>(slot)].emplace_back(o);
        else if (FollowsDevice(*o)) mDeviceFollowers.emplace_back(o);
    }
    // Instances in view whose clone went with a scene get a clone in the new one.
    for (uint32_t a = 0; a < mInView.size(); ++a)
        if (mInView[a] && !mClones[a]) BringIntoView(a);
}

// Prefers a template that is active in the scene and otherwise takes the first inactive one.
// Clones are skipped, or an instance could be copied from another instance; null means the scene
// has no usable template.
CodetagBehaviour* SessionPlayer::FindTemplate(uint32_t targetSlot) const {
    const std::string& name = mSession->TargetOfSlot(targetSlot).name;
    CodetagBehaviour* fallback = nullptr;
    for (const auto& ref : mEngine->observers()) {
        auto* c = dynamic_cast<CodetagBehaviour*>(ref.get());
        if (!c || c->isInstance() || c->TargetName != name || c->sceneObject().destroyRequested()) continue;
        if (c->sceneObject().activeInTree()) return c;
        if (!fallback) fallback = c;
    }
    return fallback;
}

void SessionPlayer::BringIntoView(uint32_t a) {
    if (mClones[a]) return;
    const CodetagAppearance& appearance = mSession->appearances[a];
    CodetagBehaviour* original = FindTemplate(appearance.target);
    if (!original) return;  // no template in the scene: the instance is followed without an object
    CodetagBehaviour* clone = zelto::Duplicate(*original);
    if (!clone) return;
    clone->mInstanceSlot = static_cast<int32_t>(appearance.slot);
    clone->InstanceId = appearance.id;
    clone->InstanceImage = appearance.image;
    // The printed marker's size is the recording's, where it gives one.
    const zelto::Vector2 printed = mSession->TargetOfSlot(appearance.target).printedSize;
    // Both sides must be positive, otherwise the clone keeps its own size: a recorded 0.05 by 0 is
    // ignored.
    if (printed.x > 0 && printed.y > 0) clone->PrintedSize = printed;
    clone->sceneObject().SetName(original->sceneObject().name() + " " + appearance.key);
    mClones[a] = clone;
    // Bound at once instead of at the next Rebind, so that pushes later in the same step already
    // reach the clone.
    mBound[appearance.slot].assign(1, zelto::Ref<Observer>(clone));
    if (clone->activeAndEnabled()) PushTo(clone, Effective(appearance.slot));
}

void SessionPlayer::TakeOutOfView(uint32_t a) {
    CodetagBehaviour* clone = mClones[a].get();
    mClones[a].reset();
    const uint32_t slot = mSession->appearances[a].slot;
    mBound[slot].clear();
    if (!clone) return;
    // Reported directly, so a clone that is inactive, and was passed over by PushSlot, is told as
    // well. By now the player has dropped its own references to it.
    clone->ReportStatus(TargetStatus::NotObserved());
    // The old slot number has to go before the destroy: a Rebind that still found the clone among
    // the observers would bind it to that slot again.
    clone->mInstanceSlot = CodetagBehaviour::GONE;
    mEngine->engine().Destroy(&clone->sceneObject());
}

}  // namespace trekora
