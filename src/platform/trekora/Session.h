#pragma once
// A recorded AR session: a header (format version, device facts, camera, the
// targets with their kinds and measures) and a timeline of timed
// observations. docs/session-format.md describes the file.
//
// Loading checks the whole file first; a bad file throws SessionError with a
// message naming the file and the place ("demo.json:52:7: timeline[14]:
// ..."), and nothing of it is used.
//
// The loaded timeline is compiled for playback: entries in time order, each a
// run of operations on numbered slots. Slot 0 is the device, slots 1..N the
// header's targets, and every Codetag appearance has a slot of its own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "trekora/ArTypes.h"
#include "trekora/CameraDevice.h"
#include "trekora/CloudTypes.h"
#include "trekora/CodetagBehaviour.h"
#include "trekora/Observer.h"
#include "trekora/TargetStatus.h"
#include "zelto/Math.h"

namespace trekora {

struct SessionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr const char* SESSION_FORMAT = "trekora-session";
inline constexpr int SESSION_VERSION = 1;

struct SessionDevice {
    std::string model;
    std::string platform;
    FusionProvider fusionProvider = FusionProvider::TREKORA_FUSION;
    InitError initError = InitError::NONE;
    bool anchorsSupported = true;
    bool staticMode = true;  // accepts static mode
    CameraDevice::Abilities camera;
};

struct SessionCamera {
    int width = 1280;
    int height = 720;
    float fieldOfView = 60.0f;
};

// A target of the header: its name, kind and the measures of its kind.
struct SessionTarget {
    std::string name;
    ObserverKind kind = ObserverKind::Image;
    float width = 0, height = 0;                             // image
    float bottomDiameter = 0, topDiameter = 0, sideLength = 0;  // cylinder
    zelto::Vector3 size = zelto::Vector3::zero();             // multi
    int guideViews = 0;                                      // model
    Bounds boundingBox;                                      // model, area
    zelto::Vector2 printedSize = zelto::Vector2::zero();      // codetag
};

// A Codetag instance coming into view.
struct CodetagAppearance {
    std::string key;      // the timeline's name for the instance
    uint32_t target = 0;  // slot of its template target
    uint32_t slot = 0;    // its own slot
    CodetagInstanceId id;
    std::optional<CodetagImage> image;
};

// A virtual button seen pressed or released ("virtualButtons" entries).
struct VirtualButtonEvent {
    std::string button;  // the button's name
    bool pressed = false;
};

// An entry kind that another part of the layer handles (hit tests, cloud
// results, virtual buttons, recorder states...), kept as written.
struct SessionExtension {
    std::string kind;
    nlohmann::json payload;
};

// A detected plane appearing, changing or going: `plane` numbers the
// session's plane names (Session::planeNames). A missing part keeps its value.
struct SessionPlaneChange {
    uint32_t plane = 0;
    bool remove = false;
    bool hasPose = false;
    bool hasExtent = false;
    Pose pose;
    zelto::Vector2 extent = zelto::Vector2::zero();
};

struct SessionOp {
    enum class Kind : uint8_t { Observe, Camera, Illumination, Appear, Disappear, Extension, Plane, Cloud, VirtualButton };
    Kind kind = Kind::Observe;
    bool hasStatus = false;
    bool hasInfo = false;
    bool hasPose = false;
    Status status = Status::NO_POSE;
    StatusInfo info = StatusInfo::NOT_OBSERVED;
    // Observe: the slot; Appear/Disappear: the appearance; Illumination,
    // Extension, Plane, Cloud and VirtualButton: the index in their list.
    uint32_t index = 0;
    Pose pose;
};

struct SessionEntry {
    double time = 0;
    uint32_t firstOp = 0;
    uint32_t opCount = 0;
};

// Keys of timeline entries that other parts of the layer handle; the AR
// engine keeps the list its parts registered (ArEngine::RegisterEntryKind).
using EntryKinds = std::vector<std::string>;

class Session {
public:
    // A timeline may hold entries of the `kinds` besides the built-in ones;
    // the player raises them through ArEngine::OnSessionEvent.
    static std::shared_ptr<const Session> Load(const std::filesystem::path& file, const EntryKinds& kinds = {});
    static std::shared_ptr<const Session> Parse(std::string_view text, std::string fileName,
                                                const EntryKinds& kinds = {});

    const std::string& fileName() const { return mFileName; }
    // A session made in memory (a live run's) names its source here.
    void SetFileName(std::string name) { mFileName = std::move(name); }

    // --- header ---
    int version = SESSION_VERSION;
    double duration = 0;  // the header's, or the last entry's time
    bool loop = false;
    SessionDevice device;
    SessionCamera camera;
    std::vector<SessionTarget> targets;

    // --- compiled timeline ---
    std::vector<SessionEntry> entries;
    std::vector<SessionOp> ops;
    std::vector<CodetagAppearance> appearances;
    std::vector<LightEstimate> illuminations;
    std::vector<SessionExtension> extensions;
    std::vector<std::string> planeNames;  // every plane the timeline names, in order of first mention
    std::vector<SessionPlaneChange> planeChanges;
    std::vector<CloudObservation> cloud;
    std::vector<VirtualButtonEvent> buttonEvents;

    static constexpr uint32_t DEVICE_SLOT = 0;
    size_t slotCount() const { return 1 + targets.size() + appearances.size(); }
    // Slot of a header target, or -1.
    int TargetSlot(std::string_view name) const;
    const SessionTarget& TargetOfSlot(uint32_t slot) const { return targets[slot - 1]; }

private:
    friend class SessionParser;
    std::string mFileName;
};

}  // namespace trekora
