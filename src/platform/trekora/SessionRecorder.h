#pragma once
// The session recorder: records what the AR engine observes, frame by frame,
// into the session format the player reads (docs/session-format.md), so that
// playing the recording back reproduces the statuses, poses, device pose,
// camera, detected planes, Codetag markers, illumination and the moments of
// other kinds (button presses...) exactly, at the same clock times.
//
// Recordings are stored in RECORDINGS_FOLDER under the app's persistent data
// folder, one file per recording ("recording-1.json", ...). A recording is
// written to a temporary file beside its final name and renamed when it is
// complete (zelto::AtomicFile), so a killed process never leaves a
// half-written recording under a name playback would open.
//
// Statuses follow the engine's numbering (RecordingStatus). Each start and
// stop raises its event with the status; cleaning the storage and sharing
// raise theirs with a success flag. A write that fails (the disk is full)
// stops the recording: when the free space runs below MinimumFreeSpace the
// recording is ended there, whole and shorter; a write that fails outright
// leaves no recording at all. Never half of one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "trekora/ArTypes.h"
#include "trekora/TargetStatus.h"
#include "zelto/Component.h"
#include "zelto/Engine.h"
#include "zelto/Event.h"
#include "zelto/Screen.h"
#include "zelto/Storage.h"

namespace trekora {

struct SessionExtension;

// The engine's own numbering.
enum class RecordingStatus : int {
    INITIALIZED = 1,
    RUNNING = 2,
    COMPLETED = 3,
    SOURCES_NOT_AVAILABLE = 4,
    STORAGE_LOCATION_NOT_FOUND = 5,
    SOURCE_OPERATION_ERROR = 6,
    INSUFFICIENT_FREE_SPACE = 7,
    ORIENTATION_NOT_SUPPORTED = 8,
    ANOTHER_RECORDING_RUNNING = 9,
    EDITOR_PLAY_MODE_NOT_SUPPORTED = 10,
};

class SessionRecorder : public zelto::SwitchableComponent {
public:
    static constexpr const char* RECORDINGS_FOLDER = "TrekoraRecordings";

    // Free bytes below which a recording does not start, and a running one is ended.
    double MinimumFreeSpace = 1024.0 * 1024.0;

    zelto::Event<int> OnRecordingStarted;
    zelto::Event<int> OnRecordingStopped;
    zelto::Event<bool> OnStorageCleaned;
    zelto::Event<bool> OnShareRequested;

    // --- the operations the buttons call ---
    void StartRecording();
    void StopRecording();
    // Shares the last saved recording through the desktop's file opener.
    void ShareRecording();
    // Deletes every stored recording, except the one being written.
    void CleanStorage();

    RecordingStatus status() const { return mStatus; }
    int statusValue() const { return static_cast<int>(mStatus); }
    bool recording() const { return mStatus == RecordingStatus::RUNNING; }
    // The folder recordings are stored in (under the persistent data folder).
    std::filesystem::path storageFolder() const;
    // The last recording saved, empty before one.
    const std::filesystem::path& lastRecording() const { return mLast; }
    // The file being written while recording (its final name).
    std::filesystem::path currentRecording() const { return mFile.isOpen() ? mFile.target() : std::filesystem::path(); }

    // Tests and tools: how free space is asked (default zelto::FreeSpace).
    using FreeSpaceQuery = std::function<std::optional<uint64_t>(const std::filesystem::path&)>;
    void SetFreeSpaceQuery(FreeSpaceQuery query) { mFreeSpace = std::move(query); }

    void OnDisable() override;
    void OnDestroy() override;

private:
    RecordingStatus Begin();
    void Sample();
    // Writes the entry being built, when it holds anything; false stops the recording.
    bool Flush();
    void Finish(RecordingStatus status);
    bool WriteOrStop(const std::string& text);
    void Unhook();
    bool EnoughRoom() const;

    RecordingStatus mStatus = RecordingStatus::INITIALIZED;
    zelto::AtomicFile mFile;
    std::filesystem::path mLast;
    FreeSpaceQuery mFreeSpace;
    zelto::Engine::HookId mHook = 0;
    zelto::ListenerId mEventListener = 0;
    zelto::ListenerId mStopListener = 0;
    bool mFirstSample = true;
    double mClock = 0;
    size_t mEntries = 0;
    zelto::ScreenOrientation mOrientation = zelto::ScreenOrientation::Portrait;

    // What the recording holds so far, to write only what changed.
    struct SlotMemo {
        bool written = false;
        TargetStatus status;
        bool hasPose = false;
        Pose pose;
    };
    std::vector<SlotMemo> mSlots;
    std::vector<uint8_t> mPlanes;       // per plane of the session: in view in the recording
    std::vector<Pose> mPlanePoses;
    std::vector<zelto::Vector2> mPlaneExtents;
    std::vector<uint8_t> mAppeared;     // per appearance: in view in the recording
    bool mCameraWritten = false;
    Pose mCamera;
    bool mLightWritten = false;
    LightEstimate mLight;
    const void* mSession = nullptr;     // the session the memo is of
    std::string mPendingMoments;        // extension members of this frame, as JSON text
    std::vector<std::pair<std::string, std::string>> mMoments;
};

}  // namespace trekora
