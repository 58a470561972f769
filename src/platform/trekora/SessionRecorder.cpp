/*
 * Turns the played AR session into a timeline of JSON entries holding only what changed since the
 * entry before. StartRecording runs Begin, which checks the conditions, opens the file, writes the
 * header, resets the memos and hooks Sample into each frame's AR phase. Sample compares the
 * player's state with those memos and appends the differences, plus the moments gathered by an
 * event listener. Every ending goes through Finish, which closes the JSON, or through WriteOrStop
 * when a write fails; both unhook, set the status and only then raise the event. An engine-wide
 * lock allows one running recorder.
 */
#include "trekora/SessionRecorder.h"

#include <cerrno>
#include <cmath>
#include <nlohmann/json.hpp>

#include "trekora/ArEngine.h"
#include "trekora/CameraDevice.h"
#include "trekora/Observer.h"
#include "trekora/Session.h"
#include "zelto/Application.h"
#include "zelto/Log.h"
#include "zelto/Screen.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

namespace {

using nlohmann::json;

// Seven numbers, position first and the rotation's w last. dump() prints doubles with enough
// digits to read back the same value, so a pose survives the trip through text.
json PoseJson(const Pose& p) {
    return json::array({p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z,
                        p.rotation.w});
}

// Compares exactly, without a tolerance: skipping tiny changes would make playback differ from
// what was observed. A rotation and its negated twin count as different, and a NaN never equals
// itself, so such a pose is written every frame.
bool SamePose(const Pose& a, const Pose& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z &&
           a.rotation.w == b.rotation.w;
}

json TargetJson(const SessionTarget& t) {
    json j = {{"name", t.name}, {"kind", std::string(ToString(t.kind))}};
    auto box = [](const Bounds& b) {
        return json{{"center", {b.center.x, b.center.y, b.center.z}}, {"size", {b.size.x, b.size.y, b.size.z}}};
    };
    switch (t.kind) {
        case ObserverKind::Image:
            j["width"] = t.width;
            j["height"] = t.height;
            break;
        case ObserverKind::Cylinder:
            j["bottomDiameter"] = t.bottomDiameter;
            j["topDiameter"] = t.topDiameter;
            j["sideLength"] = t.sideLength;
            break;
        case ObserverKind::Multi: j["size"] = {t.size.x, t.size.y, t.size.z}; break;
        case ObserverKind::Model:
            j["guideViews"] = t.guideViews;
            j["boundingBox"] = box(t.boundingBox);
            break;
        case ObserverKind::Area: j["boundingBox"] = box(t.boundingBox); break;
        case ObserverKind::Codetag: j["printedSize"] = {t.printedSize.x, t.printedSize.y}; break;
        default: break;
    }
    return j;
}

// The header of the played session, so the recording names the same targets and device.
json HeaderJson(const Session* s) {
    json h = {{"format", SESSION_FORMAT}, {"version", SESSION_VERSION}};
    if (!s) return h;
    // Begins as an array because an untouched json value is null: a device with no focus modes
    // gives [] here.
    json focus = json::array();
    for (FocusMode m : s->device.camera.focusModes) focus.push_back(std::string(ToString(m)));
    h["device"] = {{"model", s->device.model},
                   {"platform", s->device.platform},
                   {"fusionProvider", std::string(ToString(s->device.fusionProvider))},
                   {"initError", static_cast<int>(s->device.initError)},
                   {"anchorsSupported", s->device.anchorsSupported},
                   {"staticMode", s->device.staticMode},
                   {"flash", s->device.camera.flash},
                   {"focusModes", focus}};
    h["camera"] = {{"recommendedFrameRate", s->device.camera.recommendedFrameRate},
                   {"width", s->camera.width},
                   {"height", s->camera.height},
                   {"fieldOfView", s->camera.fieldOfView}};
    json targets = json::array();
    for (const SessionTarget& t : s->targets) targets.push_back(TargetJson(t));
    h["targets"] = targets;
    return h;
}

json IdJson(const CodetagInstanceId& id) {
    switch (id.DataType) {
        case CodetagDataType::BYTES: return {{"type", "bytes"}, {"value", id.HexText()}};
        case CodetagDataType::STRING: return {{"type", "string"}, {"value", id.TextValue}};
        default: return {{"type", "numeric"}, {"value", std::to_string(id.NumberValue)}};
    }
}

// The one recorder that may write at a time in an engine.
struct RecordingLock {
    zelto::Ref<SessionRecorder> holder;
};
// Kept by type in the engine and made on first use, so recorders of one engine share it and
// another engine has its own.
RecordingLock& LockOf(zelto::Engine& engine) {
    if (auto* lock = engine.Get<RecordingLock>()) return *lock;
    return engine.Set(std::make_shared<RecordingLock>());
}

}  // namespace

// Names the folder without creating it; Begin does that. An empty path means the application has
// no data folder, and callers must test for it before building file names, or they would get
// relative paths.
std::filesystem::path SessionRecorder::storageFolder() const {
    const std::string data = zelto::Application::Of(engine()).appDataFolder();
    if (data.empty()) return {};
    return std::filesystem::path(data) / RECORDINGS_FOLDER;
}

// With the default minimum of 1048576, exactly 1048576 free bytes pass and 1048575 do not. Begin
// asks once, then Sample asks before each entry.
bool SessionRecorder::EnoughRoom() const {
    const auto query = mFreeSpace ? mFreeSpace : FreeSpaceQuery(&zelto::FreeSpace);
    const auto free = query(storageFolder());
    // A file system that cannot say is taken at its word when writes fail.
    return !free || static_cast<double>(*free) >= MinimumFreeSpace;
}

// Returns RUNNING but leaves mStatus to StartRecording, so the hook and listeners set up here stay
// idle until that is stored. Every refusal comes before the lock, memos and clock are touched, so
// a failed start needs no undoing beyond abandoning the file.
RecordingStatus SessionRecorder::Begin() {
    ArEngine& ar = ArEngine::Of(engine());
    zelto::Application& app = zelto::Application::Of(engine());
    if (app.inEditor()) return RecordingStatus::EDITOR_PLAY_MODE_NOT_SUPPORTED;
    RecordingLock& lock = LockOf(engine());
    if (recording() || (lock.holder && lock.holder.get() != this && lock.holder->recording()))
        return RecordingStatus::ANOTHER_RECORDING_RUNNING;
    if (!ar.IsRunning() || !ar.player().session()) return RecordingStatus::SOURCES_NOT_AVAILABLE;
    const auto orientation = zelto::Screen::Of(engine()).orientation();
    if (orientation == zelto::ScreenOrientation::AutoRotation) return RecordingStatus::ORIENTATION_NOT_SUPPORTED;

    const std::filesystem::path folder = storageFolder();
    if (folder.empty()) return RecordingStatus::STORAGE_LOCATION_NOT_FOUND;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        zelto::Log::Error("SessionRecorder: cannot make the storage folder " + folder.string());
        return RecordingStatus::STORAGE_LOCATION_NOT_FOUND;
    }
    if (!EnoughRoom()) return RecordingStatus::INSUFFICIENT_FREE_SPACE;

    // The first free number: earlier recordings are never overwritten.
    std::filesystem::path file;
    // With recording-1 and recording-3 present this picks recording-2, so numbers tell nothing
    // about age. An error from exists() counts as a free name and is left for Open to report.
    for (int n = 1;; ++n) {
        file = folder / ("recording-" + std::to_string(n) + ".json");
        if (!std::filesystem::exists(file, ec)) break;
    }
    if (!mFile.Open(file)) {
        zelto::Log::Error("SessionRecorder: cannot write in " + folder.string() + ": " +
                          std::string(std::strerror(mFile.error())));
        return mFile.error() == ENOSPC ? RecordingStatus::INSUFFICIENT_FREE_SPACE
                                       : RecordingStatus::STORAGE_LOCATION_NOT_FOUND;
    }
    const Session* session = ar.player().session();
    // The timeline array and the outer object stay open here; Sample appends entries and Finish
    // writes the closing brackets.
    const std::string head = "{\"header\":" + HeaderJson(session).dump() + ",\n\"timeline\":[";
    if (!mFile.Write(head)) {
        const int error = mFile.error();
        mFile.Abandon();
        return error == ENOSPC ? RecordingStatus::INSUFFICIENT_FREE_SPACE : RecordingStatus::SOURCE_OPERATION_ERROR;
    }
    zelto::Log::Info("SessionRecorder: recording into " + file.string());
    lock.holder = zelto::Ref<SessionRecorder>(this);
    mOrientation = orientation;
    mSession = session;
    // Every memo starts blank and is sized by this session, since Sample indexes them by its
    // slots, planes and appearances. Old memos would suppress values that the new file does not
    // hold yet.
    mSlots.assign(session->slotCount(), {});
    mPlanes.assign(session->planeNames.size(), 0);
    mPlanePoses.assign(session->planeNames.size(), {});
    mPlaneExtents.assign(session->planeNames.size(), zelto::Vector2::zero());
    mAppeared.assign(session->appearances.size(), 0);
    mCameraWritten = mLightWritten = false;
    mFirstSample = true;
    mClock = 0;
    mEntries = 0;
    mMoments.clear();
    // After the engine's own AR step: what it observed this frame is then in place.
    mHook = engine().AddHook(zelto::FramePhase::AR, [this] { Sample(); });
    mEventListener = ar.OnSessionEvent.Subscribe([this](const SessionExtension& e) {
        if (recording()) mMoments.emplace_back(e.kind, e.payload.dump());
    });
    // Sample merely returns once the engine is not running, so this listener is what ends the file
    // then. Finish still saves what was recorded, under this status.
    mStopListener = ar.OnStopped.Subscribe([this] {
        if (recording()) Finish(RecordingStatus::SOURCES_NOT_AVAILABLE);
    });
    return RecordingStatus::RUNNING;
}

// The event carries the result even when the start is refused: starting a running recorder again
// raises 9 while its status stays 2. If another recorder holds the lock, this one's status does
// become 9.
void SessionRecorder::StartRecording() {
    const RecordingStatus result = Begin();
    // A refused start leaves the one that runs alone.
    if (result != RecordingStatus::ANOTHER_RECORDING_RUNNING || !recording()) mStatus = result;
    OnRecordingStarted.Invoke(static_cast<int>(result));
}

void SessionRecorder::StopRecording() {
    // Nothing to stop still raises the event, with the status as it stands: 1 before any start, 3
    // after a completed one.
    if (!recording()) {
        OnRecordingStopped.Invoke(statusValue());
        return;
    }
    Finish(RecordingStatus::COMPLETED);
}

// Runs once per frame after the AR step. Each part is compared with its memo, and memo and entry
// are changed together, so the memos mirror what the file holds. A frame without changes writes
// nothing, yet its time still counts in mClock.
void SessionRecorder::Sample() {
    if (!recording()) return;
    ArEngine& ar = ArEngine::Of(engine());
    const SessionPlayer& player = ar.player();
    const Session* session = player.session();
    if (!ar.IsRunning() || !session) return;
    if (session != mSession) {
        // Another session came in: what this one recorded no longer matches it.
        Finish(RecordingStatus::SOURCE_OPERATION_ERROR);
        return;
    }
    if (zelto::Screen::Of(engine()).orientation() != mOrientation) {
        Finish(RecordingStatus::ORIENTATION_NOT_SUPPORTED);
        return;
    }
    // The same clock as the player's: 0 on the first frame, then each frame's scaled time.
    if (mFirstSample) mFirstSample = false;
    else mClock += engine().time().frameTime();

    // State of the world first, then the statuses, so that status handlers see the world as it now is.
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    json observers = json::object();
    json appear = json::array(), disappear = json::array();
    // Codetag markers coming into view and leaving it, before their observations.
    for (uint32_t a = 0; a < mAppeared.size(); ++a) {
        const bool inView = player.AppearanceInView(a);
        if (inView == (mAppeared[a] != 0)) continue;
        const CodetagAppearance& app = session->appearances[a];
        mAppeared[a] = inView;
        mSlots[app.slot] = {};
        if (!inView) {
            disappear.push_back(app.key);
            continue;
        }
        json j = {{"instance", app.key},
                  {"target", session->TargetOfSlot(app.target).name},
                  {"id", IdJson(app.id)}};
        if (app.image) {
            json pixels = json::array();
            for (uint8_t b : app.image->Pixels) pixels.push_back(b);
            j["image"] = {{"width", app.image->Width}, {"height", app.image->Height}, {"pixels", pixels}};
        }
        appear.push_back(j);
        // An appearance starts from nothing: its state is written in full.
    }
    if (!appear.empty() || !disappear.empty()) {
        json c = json::object();
        if (!appear.empty()) c["appear"] = appear;
        if (!disappear.empty()) c["disappear"] = disappear;
        entry["codetags"] = c;
    }
    json device;
    // Slot 0 is the device, the next ones are the targets, the rest the appearances. With 3
    // targets, slots 1 to 3 are targets and slot 4 is appearance 4 - 1 - 3 = 0.
    for (uint32_t slot = 0; slot < mSlots.size() && slot < player.slotCount(); ++slot) {
        if (slot > session->targets.size()) {
            const uint32_t a = slot - 1 - static_cast<uint32_t>(session->targets.size());
            if (!mAppeared[a]) continue;
        }
        SlotMemo& memo = mSlots[slot];
        const TargetStatus& status = player.SlotStatus(slot);
        Pose pose;
        const bool hasPose = player.SlotPose(slot, pose);
        // A target's state before any observation is the format's default.
        const bool initial = !memo.written && status.Status == Status::NO_POSE &&
                             status.StatusInfo == StatusInfo::NOT_OBSERVED && !hasPose;
        // Left unwritten until the first real change; after that, a return to this same state is
        // written, because the memo then says written.
        if (initial) continue;
        json obs = json::object();
        if (!memo.written || status.Status != memo.status.Status) obs["status"] = std::string(ToString(status.Status));
        if (!memo.written || status.StatusInfo != memo.status.StatusInfo)
            obs["info"] = std::string(ToString(status.StatusInfo));
        // Without a pose nothing is put in, and the memo keeps the last one, so a pose that comes
        // back unchanged is not written again.
        if (hasPose && (!memo.hasPose || !SamePose(pose, memo.pose))) obs["pose"] = PoseJson(pose);
        if (obs.empty()) continue;
        memo.written = true;
        memo.status = status;
        if (hasPose) {
            memo.hasPose = true;
            memo.pose = pose;
        }
        if (slot == Session::DEVICE_SLOT) device = obs;
        else if (slot <= session->targets.size()) observers[session->TargetOfSlot(slot).name] = obs;
        else observers[session->appearances[slot - 1 - session->targets.size()].key] = obs;
    }
    Pose camera;
    if (player.CameraPose(camera) && (!mCameraWritten || !SamePose(camera, mCamera))) {
        entry["camera"] = PoseJson(camera);
        mCamera = camera;
        mCameraWritten = true;
    }
    const LightEstimate& light = player.illumination();
    // Before the first write an estimate with no values is skipped, since there is nothing to take
    // back. Later any difference counts: losing both values writes null, and a change to one value
    // writes the whole object again.
    if (!mLightWritten ? (light.ambientIntensity || light.colorTemperature) : !(light == mLight)) {
        if (!light.ambientIntensity && !light.colorTemperature) {
            entry["illumination"] = nullptr;
        } else {
            json l = json::object();
            if (light.ambientIntensity) l["ambientIntensity"] = *light.ambientIntensity;
            if (light.colorTemperature) l["colorTemperature"] = *light.colorTemperature;
            entry["illumination"] = l;
        }
        mLight = light;
        mLightWritten = true;
    }
    json planes = json::object();
    for (size_t i = 0; i < mPlanes.size(); ++i) {
        Pose pose;
        zelto::Vector2 extent;
        const bool inView = player.PlaneInView(i, pose, extent);
        // Out of view is written once, as null, and clearing the flag makes the plane's return
        // write pose and extent in full.
        if (!inView) {
            if (mPlanes[i]) planes[session->planeNames[i]] = nullptr;
            mPlanes[i] = 0;
            continue;
        }
        json p = json::object();
        if (!mPlanes[i] || !SamePose(pose, mPlanePoses[i])) p["pose"] = PoseJson(pose);
        if (!mPlanes[i] || extent.x != mPlaneExtents[i].x || extent.y != mPlaneExtents[i].y)
            p["extent"] = {extent.x, extent.y};
        if (p.empty()) continue;
        planes[session->planeNames[i]] = p;
        mPlanes[i] = 1;
        mPlanePoses[i] = pose;
        mPlaneExtents[i] = extent;
    }
    if (!planes.empty()) entry["planes"] = planes;
    // Added last because ordered_json keeps the order of insertion, where json would sort by name
    // and put device before planes.
    if (!device.is_null()) entry["device"] = device;
    if (!observers.empty()) entry["observers"] = observers;

    std::string text;
    if (!entry.empty() || !mMoments.empty()) {
        text = entry.dump();
        // Moments (the kinds other parts handle) come after the state, as the player raised them.
        for (const auto& [kind, payload] : mMoments) {
            // Drops the closing brace so that members can be appended. An empty entry {} leaves
            // one character, so its first moment takes no comma: a kind "tap" with payload 1 gives
            // {"tap":1}, and the time put in front makes it {"t":0.5,"tap":1}.
            text.pop_back();
            text += (text.size() > 1 ? "," : "") + json(kind).dump() + ":" + payload + "}";
        }
        mMoments.clear();
        text.insert(1, "\"t\":" + json(mClock).dump() + (text.size() > 2 ? "," : ""));
        text.insert(0, mEntries == 0 ? "\n" : ",\n");
    }
    if (text.empty()) return;
    // Ended whole while there is room for the end; a write that fails leaves nothing.
    if (!EnoughRoom()) {
        Finish(RecordingStatus::INSUFFICIENT_FREE_SPACE);
        return;
    }
    if (WriteOrStop(text)) ++mEntries;
}

// On failure the recording is already over when this returns: file abandoned, hook and lock
// released, event raised. Callers must then return without touching the recording's state, as a
// handler may have started a new one.
bool SessionRecorder::WriteOrStop(const std::string& text) {
    if (mFile.Write(text)) return true;
    const RecordingStatus status = mFile.error() == ENOSPC ? RecordingStatus::INSUFFICIENT_FREE_SPACE
                                                           : RecordingStatus::SOURCE_OPERATION_ERROR;
    zelto::Log::Error("SessionRecorder: writing " + mFile.tempPath().string() + " failed: " +
                      std::string(std::strerror(mFile.error())) + "; the recording is dropped");
    mFile.Abandon();
    Unhook();
    mStatus = status;
    OnRecordingStopped.Invoke(static_cast<int>(status));
    return false;
}

// The status tells why the recording ends, and saving is tried whatever it is. At 12.5 seconds the
// tail is {"t":12.5} followed by the brackets that close the timeline and the outer object.
void SessionRecorder::Finish(RecordingStatus status) {
    if (!recording()) return;
    // The last entry marks how long the recording ran.
    const std::string tail = std::string(mEntries == 0 ? "\n" : ",\n") + "{\"t\":" + json(mClock).dump() + "}\n]}\n";
    if (!WriteOrStop(tail)) return;
    const std::filesystem::path target = mFile.target();
    if (!mFile.Commit()) {
        zelto::Log::Error("SessionRecorder: saving " + target.string() + " failed: " +
                          std::string(std::strerror(mFile.error())));
        // A failed save replaces only COMPLETED; a recording that ended for another reason keeps
        // reporting that one.
        if (status == RecordingStatus::COMPLETED)
            status = mFile.error() == ENOSPC ? RecordingStatus::INSUFFICIENT_FREE_SPACE
                                             : RecordingStatus::SOURCE_OPERATION_ERROR;
    } else {
        mLast = target;
        zelto::Log::Info("SessionRecorder: saved " + target.string());
    }
    Unhook();
    mStatus = status;
    OnRecordingStopped.Invoke(static_cast<int>(status));
}

// Can be called twice: the ids are zeroed, and the lock is given up only if this recorder holds
// it, so a refused recorder does not free another's.
void SessionRecorder::Unhook() {
    if (mHook) engine().RemoveHook(mHook);
    mHook = 0;
    if (ArEngine* ar = ArEngine::Find(engine())) {
        if (mEventListener) ar->OnSessionEvent.Unsubscribe(mEventListener);
        if (mStopListener) ar->OnStopped.Unsubscribe(mStopListener);
    }
    mEventListener = mStopListener = 0;
    RecordingLock& lock = LockOf(engine());
    if (lock.holder.get() == this) lock.holder = {};
}

// mLast is set by a successful Finish of this object, so files from an earlier run are not
// offered. Before one, ShareFile is not called and the event says false.
void SessionRecorder::ShareRecording() {
    const bool ok = !mLast.empty() && zelto::Application::Of(engine()).ShareFile(mLast);
    if (ok) zelto::Log::Info("SessionRecorder: shared " + mLast.string());
    else zelto::Log::Error("SessionRecorder: no saved recording could be shared");
    OnShareRequested.Invoke(ok);
}

// A missing folder counts as success with nothing to delete, while an unknown location fails.
void SessionRecorder::CleanStorage() {
    const std::filesystem::path folder = storageFolder();
    bool ok = !folder.empty();
    std::error_code ec;
    if (ok && std::filesystem::is_directory(folder, ec)) {
        // The recording being written stays, whichever recorder of the engine writes it.
        const SessionRecorder* writer = LockOf(engine()).holder.get();
        const std::filesystem::path keep =
            writer && writer->mFile.isOpen() ? writer->mFile.tempPath() : std::filesystem::path();
        // Collected first, since deleting while a directory_iterator runs leaves it unspecified
        // which entries it still shows.
        std::vector<std::filesystem::path> doomed;
        for (const auto& item : std::filesystem::directory_iterator(folder, ec))
            if (item.path() != keep) doomed.push_back(item.path());
        if (ec) ok = false;
        for (const auto& p : doomed) {
            std::filesystem::remove_all(p, ec);
            if (ec) {
                zelto::Log::Error("SessionRecorder: cannot delete " + p.string() + ": " + ec.message());
                ok = false;
            }
        }
        if (ok) mLast.clear();
    }
    OnStorageCleaned.Invoke(ok);
}

void SessionRecorder::OnDisable() {
    // Whatever was recorded is kept, whole.
    if (recording()) Finish(RecordingStatus::COMPLETED);
}

void SessionRecorder::OnDestroy() {
    if (recording()) Finish(RecordingStatus::COMPLETED);
    Unhook();
}

}  // namespace trekora

using trekora::SessionRecorder;

// The names in quotes are separate from the C++ ones, so renaming a member leaves them as they
// are.
ZELTO_COMPONENT(SessionRecorder, "SessionRecorder") {
    t.Field("MinimumFreeSpace", &SessionRecorder::MinimumFreeSpace);
    t.Field("OnRecordingStarted", &SessionRecorder::OnRecordingStarted);
    t.Field("OnRecordingStopped", &SessionRecorder::OnRecordingStopped);
    t.Field("OnStorageCleaned", &SessionRecorder::OnStorageCleaned);
    t.Field("OnShareRequested", &SessionRecorder::OnShareRequested);
    t.Operation("StartRecording", &SessionRecorder::StartRecording);
    t.Operation("StopRecording", &SessionRecorder::StopRecording);
    t.Operation("ShareRecording", &SessionRecorder::ShareRecording);
    t.Operation("CleanStorage", &SessionRecorder::CleanStorage);
}
