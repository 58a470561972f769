#pragma once
// The live feed: what the live trackers see in a frame, turned into the
// session player's own operations and applied at the player's clock. A live
// run plays a session made in memory (MakeLiveSession): the header of the
// session the run was given (its device, camera and targets) and one Codetag
// appearance per marker ID, with an empty timeline. Everything after the
// player's operations (observers, status events, Codetag clones, the device
// pose, the AR camera, the image-target limit, the session recorder) is the
// same code for live runs and played sessions.
//
// Trackers report, during the AR step of a fresh frame, each thing they
// found in it with its pose in the camera's frame; Commit then decides every
// status and pose (docs/live-tracking.md has the rules):
//
//   feed.ObserveMarker(7, {pose, StatusInfo::NORMAL});         // a Codetag by marker ID
//   feed.ObserveTarget("Astronaut", {pose, StatusInfo::NORMAL}); // a header target by name
//   feed.Commit();
//
// The world's origin is the frame of the first target tracked; the device's
// pose (and the AR camera's) is the camera's pose in that world, known while
// a target with a known place in the world is tracked.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "trekora/ArTypes.h"
#include "trekora/CodetagBehaviour.h"
#include "trekora/Session.h"
#include "trekora/TargetStatus.h"
#include "zelto/Engine.h"

namespace trekora {

struct LiveFrame;

// A rigid pose as the trackers compute it: the target's frame (x right along
// the print, y up the print, z out of it; origin at its centre) in the
// camera's (x right, y down, z forward). Rotation row by row; metres.
struct CameraPose {
    std::array<double, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<double, 3> translation{};
};

// One thing found in a frame. `quality` is the tracker's word on the fit:
// NORMAL, EXCESSIVE_MOTION (it moved fast: the pose is blurred) or
// INSUFFICIENT_FEATURES (the pose fits its evidence poorly).
struct LiveObservation {
    CameraPose pose;
    StatusInfo quality = StatusInfo::NORMAL;
};

// The engine's convention (left-handed, y up, z forward; a target's print in
// its x-z plane, facing its y axis, the print's top along z) from the
// trackers' pose of a target in the camera.
Pose EnginePoseInCamera(const CameraPose& pose);

struct LiveFeedOptions {
    // The session whose header the live session takes (null: an empty header).
    std::shared_ptr<const Session> base;
    // Marker IDs 0 .. markerIds - 1 are Codetag instances of the header's
    // first codetag target; their instance images, by ID, where known.
    int markerIds = 50;
    std::vector<std::optional<CodetagImage>> markerImages;
};

// The session of a live run: the base's header, one appearance per marker
// ID ("marker-ID") of the first codetag target, no timeline.
std::shared_ptr<const Session> MakeLiveSession(const LiveFeedOptions& options, std::string name);

class LiveFeed {
public:
    LiveFeed(zelto::Engine& engine, std::shared_ptr<const Session> session, int markerIds);
    ~LiveFeed();
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;

    static LiveFeed* Find(zelto::Engine& engine) { return engine.Get<LiveFeed>(); }

    const std::shared_ptr<const Session>& session() const { return mSession; }
    // The codetag target markers are instances of, or empty when the header has none.
    const std::string& markerTarget() const { return mMarkerTarget; }
    // Its printed side (metres), 0 when the header gives none.
    double markerSize() const { return mMarkerSize; }

    // --- during a frame ---
    // A target of the header, by name; false (and ignored) for another name.
    bool ObserveTarget(std::string_view name, const LiveObservation& seen);
    // A coded marker by ID; false (and ignored) outside the IDs or without a codetag target.
    bool ObserveMarker(int id, const LiveObservation& seen);
    // The frame is done: statuses, poses and appearances go to the player.
    void Commit();

    // Trackers run on each fresh frame of the engine's live source, in the
    // order added, before the commit.
    using Tracker = std::function<void(const LiveFrame& frame, LiveFeed& feed)>;
    void AddTracker(Tracker tracker) { mTrackers.push_back(std::move(tracker)); }

    // The AR step (ArEngine's tracking step): runs the trackers on a fresh frame and commits.
    void Step();

    int64_t commits() const { return mCommits; }
    // What the last commit saw (header names and marker keys, in name
    // order), and a count that moves whenever that changes.
    const std::vector<std::string>& seen() const { return mSeen; }
    int64_t seenChanges() const { return mSeenChanges; }
    bool hasWorld() const { return mHasWorld; }

private:
    struct Rigid {
        std::array<double, 9> r{1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::array<double, 3> t{};
    };
    struct Thing {
        std::string name;     // a header target's, or the appearance key
        uint32_t slot = 0;
        int appearance = -1;  // markers: their appearance
        bool inView = false;  // markers: appeared
        bool seen = false;    // this frame
        LiveObservation observation;
        bool placed = false;  // has a pose in the world
        int64_t placedOrder = 0;
        Rigid world;          // the thing's frame in the world, engine convention
    };
    static Rigid Compose(const Rigid& a, const Rigid& b);
    static Rigid Inverse(const Rigid& a);
    static Pose ToPose(const Rigid& a);
    static Rigid FromPose(const Pose& p);
    void Send(Thing& thing, const TargetStatus& status, const Pose* pose);

    zelto::Engine* mEngine;
    std::shared_ptr<const Session> mSession;
    std::vector<Tracker> mTrackers;
    std::vector<Thing> mThings;  // header targets, then markers by ID
    std::vector<size_t> mByName;  // indices of mThings in the order the recorder writes observers
    size_t mFirstMarker = 0;
    int mMarkerIds = 0;
    std::string mMarkerTarget;
    double mMarkerSize = 0;
    bool mHasWorld = false;
    bool mEverTracked = false;
    Rigid mCamera;  // the camera in the world, engine convention
    bool mCameraKnown = false;
    Thing mDevice;
    int64_t mCommits = 0;
    int64_t mPlacements = 0;
    std::vector<std::string> mSeen, mSeenNow;
    std::vector<Rigid> mInCamera;  // scratch of Commit: each thing seen, in the camera
    int64_t mSeenChanges = 0;
};

// Starts the live feed on the engine: the live session from the session the
// AR engine would play (or plays), played from now on in place of it (the
// engine is initialized anew when it already was), and the feed stepping at
// each AR step. Call after trekora::Install and StartLive.
LiveFeed& StartLiveFeed(zelto::Engine& engine, LiveFeedOptions options);

}  // namespace trekora
