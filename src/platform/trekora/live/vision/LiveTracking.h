#pragma once
// Live tracking on the engine's live source: the live feed (LiveFeed.h) with
// the coded-marker tracker on every fresh frame. The marker's printed side is
// the header's codetag target's (printedSize), else `markerSize`.
//
//   if (auto error = trekora::StartLive(engine, live)) return Fail(3, *error);
//   trekora::StartLiveTracking(engine, {});
//
// Other trackers (image targets) join with LiveFeed::AddTracker, reporting
// through LiveFeed::ObserveTarget by the header target's name.

#include "trekora/live/LiveFeed.h"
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

}  // namespace trekora
