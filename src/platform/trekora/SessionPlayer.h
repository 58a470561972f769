#pragma once
// Plays a recorded session against game time. At each AR step the player
// applies every timeline entry up to its clock: it moves the observers'
// objects and the AR camera, raises status events (only for a status or
// status info that changed), brings Codetag instances into view and out of
// it, and updates the world's illumination. Its clock starts at 0 when the
// engine first starts with the session and advances by the scaled frame time
// while the engine runs and the player is not paused.
//
// Detected planes are state like statuses: the world holds the planes in view.
// An anchor whose name the session does not record follows the device's own
// status: its tracking is only as good as the device's.
//
// Seek rebuilds the state at a time from the start of the timeline and then
// reports only what differs from what the observers hold, so seeking (and
// looping, which seeks to the start) raises no flicker of lost and found.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "trekora/ArTypes.h"
#include "trekora/Session.h"
#include "trekora/TargetStatus.h"
#include "zelto/Object.h"

namespace trekora {

class ArEngine;
class Observer;
class CodetagBehaviour;

class SessionPlayer {
public:
    explicit SessionPlayer(ArEngine& engine) : mEngine(&engine) {}

    const Session* session() const { return mSession.get(); }
    std::shared_ptr<const Session> sharedSession() const { return mSession; }

    double time() const { return mClock; }
    double duration() const { return mSession ? mSession->duration : 0.0; }
    // True once the clock passed the end of a session that does not loop.
    bool finished() const;

    bool paused() const { return mPaused; }
    void Pause() { mPaused = true; }
    void Resume() { mPaused = false; }
    bool loop() const { return mLoop; }
    void SetLoop(bool loop) { mLoop = loop; }
    // Jumps to a time (clamped to the session) and reports what changed.
    void Seek(double time);

    // The session's current view of a target (by header name), or null.
    const TargetStatus* StatusOf(std::string_view target) const;
    const TargetStatus& deviceStatus() const { return mState[0].status; }

    // --- what the cloud recognition service sees ---
    // The database targets in view now (empty before the session says).
    const std::vector<CloudSearchResult>& cloudView() const;
    // The oldest error code the session reported and nobody took yet.
    bool TakeCloudInitError(int& code);
    bool TakeCloudUpdateError(int& code);

    // --- what the player holds now, for the session recorder ---
    // Per slot (Session's numbering): the recorded status and the last pose, before the image limit.
    size_t slotCount() const { return mState.size(); }
    const TargetStatus& SlotStatus(uint32_t slot) const { return mState[slot].status; }
    bool SlotPose(uint32_t slot, Pose& pose) const {
        pose = mState[slot].pose;
        return mState[slot].hasPose;
    }
    bool CameraPose(Pose& pose) const {
        pose = mCameraPose;
        return mHasCameraPose;
    }
    const LightEstimate& illumination() const { return mIllumination; }
    // Per plane name of the session.
    bool PlaneInView(size_t plane, Pose& pose, zelto::Vector2& extent) const {
        if (plane >= mPlanes.size()) return false;
        pose = mPlanes[plane].pose;
        extent = mPlanes[plane].extent;
        return mPlanes[plane].inView;
    }
    // Per Codetag appearance of the session.
    bool AppearanceInView(uint32_t appearance) const {
        return appearance < mInView.size() && mInView[appearance] != 0;
    }

    // --- driven by the engine ---
    void Load(std::shared_ptr<const Session> session);
    void Unload();
    // One AR step while the engine runs; `first` on the step that started it.
    void Step(double dt, bool first);
    // Observers came or went: bind them to slots again at the next step.
    void MarkUnbound() { mBindingsDirty = true; }
    // An observer came (back) into use: give it the current state.
    void Sync(Observer* observer);
    // The world's limit of tracked images changed: admit or drop image targets.
    void ImageLimitChanged();
    // Applies one operation now, as if the timeline held it at the current
    // clock: the live feed drives the observers through here, so live runs
    // and played sessions share every step after it.
    void ApplyLive(const SessionOp& op);

private:
    struct SlotState {
        TargetStatus status;
        Pose pose;
        bool hasPose = false;
    };
    void ResetState();
    // Applies one operation to the state; with `report`, to the observers too.
    void Apply(const SessionOp& op, bool report);
    void PushAll();
    void PressButtons(const VirtualButtonEvent& event);
    void PushSlot(uint32_t slot);
    void PushTo(Observer* observer, const SlotState& state);
    void PushCamera();
    void PushPlanes();
    void Rebind();
    void BringIntoView(uint32_t appearance);
    void TakeOutOfView(uint32_t appearance);
    CodetagBehaviour* FindTemplate(uint32_t targetSlot) const;
    void ApplyUpTo(double time, bool report);
    int SlotOf(const Observer& observer) const;
    bool FollowsDevice(const Observer& observer) const;
    // What observers of a slot are told: an image target without a tracking
    // place reports no pose, whatever the recording holds.
    SlotState Effective(uint32_t slot) const;
    // Gives tracking places to image targets in view, up to the world's limit:
    // those holding one keep it, waiting ones get freed places in slot order,
    // and a lowered limit drops the latest comers. With `report` the slots
    // whose place changed are pushed.
    void Readmit(bool report);

    ArEngine* mEngine;
    std::shared_ptr<const Session> mSession;
    double mClock = 0;
    size_t mNext = 0;  // next entry to apply
    bool mPaused = false;
    bool mLoop = false;
    bool mBindingsDirty = true;

    std::vector<SlotState> mState;                          // per slot
    std::vector<std::vector<zelto::Ref<Observer>>> mBound;  // per slot
    std::vector<zelto::Ref<Observer>> mDeviceFollowers;     // anchors the session does not record
    struct PlaneState {
        bool inView = false;
        Pose pose;
        zelto::Vector2 extent = zelto::Vector2::zero();
    };
    std::vector<PlaneState> mPlanes;  // per plane name
    std::vector<uint8_t> mInView;                            // per appearance
    std::vector<zelto::Ref<CodetagBehaviour>> mClones;       // per appearance
    std::vector<uint8_t> mIsImageSlot;  // per slot: images and Codetag instances
    std::vector<uint32_t> mImageSlots;  // those slots, in order
    std::vector<uint8_t> mAdmitted;     // per slot: holds a tracking place
    std::vector<uint32_t> mHolders;     // slots holding a place, oldest first
    std::vector<uint32_t> mChanged;     // scratch of Readmit
    std::vector<uint32_t> mPushing;     // the slots Readmit pushes
    int mReadmitDepth = 0;
    int mCloudView = -1;  // the cloud observation giving the view, or -1
    std::vector<int> mCloudInitErrors;
    std::vector<int> mCloudUpdateErrors;
    Pose mCameraPose;
    bool mHasCameraPose = false;
    LightEstimate mIllumination;
};

}  // namespace trekora
