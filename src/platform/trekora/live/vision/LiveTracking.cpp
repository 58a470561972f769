/*
 * Feeds the live camera frames to the marker and image-target trackers and hands what they see
 * back to the feed as observations. StartLiveTracking creates the feed, and AddImageTargets then
 * adds to it. Both read the calibration from the engine's LiveSource and add no tracker without
 * one. Each tracker lives in a callback that runs it on a frame's grey picture and converts its
 * detections.
 */
#include "trekora/live/vision/LiveTracking.h"

#include <functional>
#include <memory>
#include <set>

#include <opencv2/aruco.hpp>

#include "trekora/live/FrameSource.h"
#include "trekora/live/LiveSource.h"

namespace trekora {

CodetagImage MarkerImage(int id) {
    const auto dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_50);
    cv::Mat cells;
    // Four inner cells plus a one-cell border on both sides make 6, so each cell comes out as
    // exactly one pixel.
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
    // Motion is tested first, so a fast marker with a poor fit reports motion. With a side of 60
    // pixels, a motion of 20 still passes and 21 does not.
    if (d.motion > d.side / 3) return StatusInfo::EXCESSIVE_MOTION;
    if (d.fitError > 1.0) return StatusInfo::INSUFFICIENT_FEATURES;
    return StatusInfo::NORMAL;
}

LiveFeed& StartLiveTracking(zelto::Engine& engine, const LiveTrackingOptions& options) {
    LiveFeedOptions feedOptions;
    feedOptions.markerIds = kMarkerIdCount;
    // Pushed in ID order, so an image's index is its marker's ID.
    for (int id = 0; id < kMarkerIdCount; ++id) feedOptions.markerImages.push_back(MarkerImage(id));
    LiveFeed& feed = StartLiveFeed(engine, std::move(feedOptions));
    LiveSource* live = LiveSource::Find(engine);
    if (!live || feed.markerTarget().empty()) return feed;  // no markers to look for
    MarkerTracker::Options o = options.markers;
    // Replaces any size set in `options.markers`. Pose distances scale with it: twice the true
    // size puts the marker twice as far away.
    o.markerSize = feed.markerSize() > 0 ? feed.markerSize() : options.markerSize;
    // Shared with the callback, so the tracks kept between frames outlive this function.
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

std::optional<LiveObservation> ImageTargetObservation(const ImageTargetDetection& d) {
    if (d.status.Status == Status::NO_POSE) return std::nullopt;
    LiveObservation seen;
    seen.pose.rotation = d.rotation;
    seen.pose.translation = d.translation;
    seen.quality = d.status.Status == Status::LIMITED ? d.status.StatusInfo : StatusInfo::NORMAL;
    return seen;
}

std::optional<std::string> AddImageTargets(zelto::Engine& engine, LiveFeed& feed,
                                           const std::filesystem::path& database) {
    LiveSource* live = LiveSource::Find(engine);
    // An empty result means no error, not that a tracker was added.
    if (!live || !feed.session()) return std::nullopt;
    std::set<std::string, std::less<>> wanted;
    for (const SessionTarget& t : feed.session()->targets)
        if (t.kind == ObserverKind::Image) wanted.insert(t.name);
    if (wanted.empty()) return std::nullopt;  // nothing to look for
    ImageTargetDatabase all;
    try {
        all = ImageTargetDatabase::Load(database);
    } catch (const zelto::LoadError& e) {
        return std::string(e.what());
    }
    // Only what the header names: a target nobody observes costs a search for nothing.
    ImageTargetDatabase used;
    // Detections index this subset, not the file: if only the third target is wanted, its index is
    // 0. Observations therefore go by name.
    for (auto& t : all.targets)
        if (wanted.count(t.name)) used.targets.push_back(std::move(t));
    if (used.targets.empty()) return std::nullopt;
    auto tracker = std::make_shared<ImageTargetTracker>(live->calibration(), std::move(used));
    feed.AddTracker([tracker](const LiveFrame& frame, LiveFeed& f) {
        for (const ImageTargetDetection& d : tracker->Process(frame.gray.data(), frame.width, frame.height))
            if (auto seen = ImageTargetObservation(d)) f.ObserveTarget(d.name, *seen);
    });
    return std::nullopt;
}

}  // namespace trekora
