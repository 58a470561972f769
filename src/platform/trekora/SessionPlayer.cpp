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

bool SessionPlayer::finished() const {
    return mSession && !mLoop && mNext >= mSession->entries.size() && mClock >= mSession->duration;
}

const TargetStatus* SessionPlayer::StatusOf(std::string_view target) const {
    if (!mSession) return nullptr;
    int slot = mSession->TargetSlot(target);
    return slot < 0 ? nullptr : &mState[static_cast<size_t>(slot)].status;
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

void SessionPlayer::Load(std::shared_ptr<const Session> session) {
    Unload();
    mSession = std::move(session);
    if (!mSession) return;
    mLoop = mSession->loop;
    mPaused = false;
    mBound.resize(mSession->slotCount());
    mClones.resize(mSession->appearances.size());
    ResetState();
    mBindingsDirty = true;
}

void SessionPlayer::Unload() {
    for (auto& clone : mClones)
        if (CodetagBehaviour* c = clone.get()) mEngine->engine().Destroy(&c->sceneObject());
    mSession.reset();
    mState.assign(1, {});
    mBound.clear();
    mInView.clear();
    mClones.clear();
    mClock = 0;
    mNext = 0;
    mHasCameraPose = false;
    mIllumination = {};
    mBindingsDirty = true;
}

void SessionPlayer::ResetState() {
    mState.assign(mSession ? mSession->slotCount() : 1, {});
    mInView.assign(mSession ? mSession->appearances.size() : 0, 0);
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
    if (first) {
        ApplyUpTo(mClock, true);
        PushAll();
        return;
    }
    if (mPaused) return;
    mClock += dt;
    const double duration = mSession->duration;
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
    ApplyUpTo(mClock, false);
    if (!mEngine->IsRunning()) return;  // the first step after the start pushes everything
    if (mBindingsDirty) Rebind();
    for (uint32_t a = 0; a < mInView.size(); ++a) {
        if (mInView[a]) BringIntoView(a);
        else if (mClones[a]) TakeOutOfView(a);
    }
    PushAll();
}

void SessionPlayer::ApplyUpTo(double time, bool report) {
    const auto& entries = mSession->entries;
    const auto& ops = mSession->ops;
    while (mNext < entries.size() && entries[mNext].time <= time + TIME_EPSILON) {
        const SessionEntry& e = entries[mNext++];
        for (uint32_t k = 0; k < e.opCount; ++k) Apply(ops[e.firstOp + k], report);
    }
}

void SessionPlayer::Apply(const SessionOp& op, bool report) {
    switch (op.kind) {
        case SessionOp::Kind::Observe: {
            SlotState& s = mState[op.index];
            if (op.hasStatus) s.status.Status = op.status;
            if (op.hasInfo) s.status.StatusInfo = op.info;
            if (op.hasPose) {
                s.pose = op.pose;
                s.hasPose = true;
            }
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
            mState[mSession->appearances[op.index].slot] = {};
            if (report) BringIntoView(op.index);
            break;
        }
        case SessionOp::Kind::Disappear: {
            mInView[op.index] = 0;
            uint32_t slot = mSession->appearances[op.index].slot;
            mState[slot] = {};
            if (report) {
                PushSlot(slot);
                TakeOutOfView(op.index);
            }
            break;
        }
        case SessionOp::Kind::Extension:
            // Moments, not state: a seek does not raise them again.
            if (report) mEngine->OnSessionEvent.Invoke(mSession->extensions[op.index]);
            break;
        case SessionOp::Kind::VirtualButton:
            // A moment as well; the buttons keep their own held state.
            if (report) PressButtons(mSession->buttonEvents[op.index]);
            break;
    }
}

void SessionPlayer::PressButtons(const VirtualButtonEvent& event) {
    // Looked up when they are needed: presses are rare, and buttons come and go with scenes.
    for (VirtualButton* button : mEngine->engine().FindAll<VirtualButton>())
        if (button->Name == event.button) button->ReportPressed(event.pressed);
}

void SessionPlayer::PushAll() {
    for (uint32_t slot = 0; slot < mState.size(); ++slot) PushSlot(slot);
    PushCamera();
    mEngine->world().SetIllumination(mIllumination);
}

void SessionPlayer::PushSlot(uint32_t slot) {
    if (slot >= mBound.size()) return;
    // By index: a status handler may bring observers into the list's slot.
    for (size_t i = 0; i < mBound[slot].size(); ++i) {
        Observer* o = mBound[slot][i].get();
        if (o && o->activeAndEnabled()) PushTo(o, mState[slot]);
    }
}

void SessionPlayer::PushTo(Observer* observer, const SlotState& state) {
    if (state.hasPose) observer->ApplyPose(state.pose.position, state.pose.rotation);
    observer->ReportStatus(state.status);
}

void SessionPlayer::PushCamera() {
    if (!mHasCameraPose) return;
    if (ArCameraBehaviour* camera = mEngine->arCamera())
        camera->transform().SetPose(mCameraPose.position, mCameraPose.rotation);
}

void SessionPlayer::Sync(Observer* observer) {
    if (!mSession || !observer->activeAndEnabled()) return;
    if (mBindingsDirty) Rebind();
    int slot = SlotOf(*observer);
    if (slot >= 0) PushTo(observer, mState[static_cast<size_t>(slot)]);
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
    mBindingsDirty = false;
    for (auto& list : mBound) list.clear();
    if (!mSession) return;
    for (const auto& ref : mEngine->observers()) {
        Observer* o = ref.get();
        if (!o) continue;
        int slot = SlotOf(*o);
        if (slot >= 0) mBound[static_cast<size_t>(slot)].emplace_back(o);
    }
    // Instances in view whose clone went with a scene get a clone in the new one.
    for (uint32_t a = 0; a < mInView.size(); ++a)
        if (mInView[a] && !mClones[a]) BringIntoView(a);
}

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
    clone->sceneObject().SetName(original->sceneObject().name() + " " + appearance.key);
    mClones[a] = clone;
    mBound[appearance.slot].assign(1, zelto::Ref<Observer>(clone));
    if (clone->activeAndEnabled()) PushTo(clone, mState[appearance.slot]);
}

void SessionPlayer::TakeOutOfView(uint32_t a) {
    CodetagBehaviour* clone = mClones[a].get();
    mClones[a].reset();
    const uint32_t slot = mSession->appearances[a].slot;
    mBound[slot].clear();
    if (!clone) return;
    clone->ReportStatus(TargetStatus::NotObserved());
    clone->mInstanceSlot = CodetagBehaviour::GONE;
    mEngine->engine().Destroy(&clone->sceneObject());
}

}  // namespace trekora
