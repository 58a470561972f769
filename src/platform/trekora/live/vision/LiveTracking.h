#pragma once
// Live tracking on the engine's live source: the live feed (LiveFeed.h) with
// the coded-marker tracker on every fresh frame. The marker's printed side is
// the header's codetag target's (printedSize), else `markerSize`.
//
//   if (auto error = trekora::StartLive(engine, live)) return Fail(3, *error);
//   trekora::StartLiveTracking(engine, {});
//
// Image targets join with AddImageTargets: the targets of a feature database
// (docs/target-database-format.md) that the header names as image targets,
// reported through LiveFeed::ObserveTarget by that name.

#include <filesystem>
#include <optional>
#include <string>

#include "trekora/live/LiveFeed.h"
#include "trekora/live/vision/ImageTargetTracker.h"
#include "trekora/live/vision/MarkerTracker.h"
#include "zelto/Engine.h"

namespace trekora {

struct LiveTrackingOptions {
    double markerSize = 0.1;  // metres, when the header does not say
    MarkerTracker::Options markers;
};

// The instance image of a marker of the dictionary: its cells, black and
// white, one pixel a cell with the border (6 x 6 RGBA).
CodetagImage MarkerImage(int id);

// What a marker's fit says of its pose: EXCESSIVE_MOTION when its corners
// moved more than a third of its side since the last frame, INSUFFICIENT_FEATURES
// when they fit its square worse than a pixel (root mean square), else NORMAL.
StatusInfo MarkerQuality(const MarkerDetection& detection);

// Needs StartLive first; the feed and the marker tracker on its calibration.
LiveFeed& StartLiveTracking(zelto::Engine& engine, const LiveTrackingOptions& options);

// The image-target tracker on the feed, for the database's targets that the
// live session's header has as image targets. Nothing is added when the
// header has none of them. The cause when the database cannot be read
// (naming the file).
std::optional<std::string> AddImageTargets(zelto::Engine& engine, LiveFeed& feed,
                                           const std::filesystem::path& database);

// What the image-target tracker says of a target, as the feed takes it: no
// observation while it has no pose, else its pose and the tracking quality
// (NORMAL, or the status info of a LIMITED status).
std::optional<LiveObservation> ImageTargetObservation(const ImageTargetDetection& detection);

}  // namespace trekora
