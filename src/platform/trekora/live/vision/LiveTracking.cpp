#include "trekora/live/vision/LiveTracking.h"

#include <memory>

#include <opencv2/aruco.hpp>

#include "trekora/live/FrameSource.h"
#include "trekora/live/LiveSource.h"

namespace trekora {

CodetagImage MarkerImage(int id) {
    const auto dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_50);
    cv::Mat cells;
    cv::aruco::drawMarker(dictionary, id, 6, cells, 1);
    CodetagImage image;
    image.Width = cells.cols;
    image.Height = cells.rows;
    image.Pixels.reserve(size_t(cells.total()) * 4);
    for (int y = 0; y < cells.rows; ++y)
        for (int x = 0; x < cells.cols; ++x) {
            const uint8_t v = cells.at<uint8_t>(y, x);
            image.Pixels.insert(image.Pixels.end(), {v, v, v, 255});
        }
    return image;
}

StatusInfo MarkerQuality(const MarkerDetection& d) {
    if (d.motion > d.side / 3) return StatusInfo::EXCESSIVE_MOTION;
    if (d.fitError > 1.0) return StatusInfo::INSUFFICIENT_FEATURES;
    return StatusInfo::NORMAL;
}

LiveFeed& StartLiveTracking(zelto::Engine& engine, const LiveTrackingOptions& options) {
    LiveFeedOptions feedOptions;
    feedOptions.markerIds = kMarkerIdCount;
    for (int id = 0; id < kMarkerIdCount; ++id) feedOptions.markerImages.push_back(MarkerImage(id));
    LiveFeed& feed = StartLiveFeed(engine, std::move(feedOptions));
    LiveSource* live = LiveSource::Find(engine);
    if (!live || feed.markerTarget().empty()) return feed;  // no markers to look for
    MarkerTracker::Options o = options.markers;
    o.markerSize = feed.markerSize() > 0 ? feed.markerSize() : options.markerSize;
    auto tracker = std::make_shared<MarkerTracker>(live->calibration(), o);
    feed.AddTracker([tracker](const LiveFrame& frame, LiveFeed& f) {
        for (const MarkerDetection& d : tracker->Process(frame.gray.data(), frame.width, frame.height)) {
            LiveObservation seen;
            seen.pose.rotation = d.rotation;
            seen.pose.translation = d.translation;
            seen.quality = MarkerQuality(d);
            f.ObserveMarker(d.id, seen);
        }
    });
    return feed;
}

}  // namespace trekora
