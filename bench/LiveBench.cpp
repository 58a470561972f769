// Coded-marker tracking on 1280 x 720 frames with four markers (a generated
// sequence, drawn in memory), side by side in one run: our steady-state
// tracker, OpenCV's aruco detector with its default parameters, and with
// its fast mode tuned (aruco3 detection, minimum marker length ratio 0.1).
// The limit: ours at most half the tuned fast mode's time per frame. The
// frames are visited back and forth, so each follows its neighbour.

#include <benchmark/benchmark.h>

#include <opencv2/aruco.hpp>
#include <opencv2/core/utility.hpp>

#include <vector>

#include "Figures.h"
#include "sequence/SyntheticSequence.h"
#include "trekora/live/vision/MarkerTracker.h"

namespace {

using namespace benchsupport;
using namespace korvamo::sequence;

struct Frames {
    std::vector<cv::Mat> pictures;
    std::vector<size_t> order;  // 0, 1, ... n-1, n-2, ... 1: neighbours only
    trekora::CameraCalibration calibration;
};

const Frames& FourMarkers() {
    static const Frames frames = [] {
        Frames f;
        SequencePlan s;
        s.width = 1280;
        s.height = 720;
        s.frames = 30;
        s.focal = 1000;
        s.distance = 0.8;
        s.occluder = false;
        s.markers = {{0, 0.1, -0.075, 0.075}, {1, 0.1, 0.075, 0.075}, {2, 0.1, -0.075, -0.075}, {3, 0.1, 0.075, -0.075}};
        for (int i = 0; i < s.frames; ++i) f.pictures.push_back(DrawFrame(s, TruthAt(s, i)));
        for (size_t i = 0; i < f.pictures.size(); ++i) f.order.push_back(i);
        for (size_t i = f.pictures.size() - 2; i > 0; --i) f.order.push_back(i);
        f.calibration.width = s.width;
        f.calibration.height = s.height;
        f.calibration.fx = f.calibration.fy = s.focal;
        f.calibration.cx = s.width / 2.0;
        f.calibration.cy = s.height / 2.0;
        return f;
    }();
    return frames;
}

// Work as MeasurePaired wants it: n frames of OpenCV's detector with these parameters.
auto OpenCvDetector(cv::Ptr<cv::aruco::DetectorParameters> parameters, size_t& at, size_t& markers) {
    auto dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_50);
    return Timed([parameters, dictionary, &at, &markers] {
        const Frames& f = FourMarkers();
        std::vector<int> ids;
        std::vector<std::vector<cv::Point2f>> corners;
        cv::aruco::detectMarkers(f.pictures[f.order[at++ % f.order.size()]], dictionary, corners, ids, parameters);
        markers += ids.size();
    });
}

void BM_MarkerTracking(benchmark::State& state) {
    cv::setNumThreads(1);  // one core for all three, as the app gives its AR step
    const Frames& f = FourMarkers();
    trekora::MarkerTracker tracker(f.calibration, {0.1, 30, 0.75});
    size_t at = 0, found = 0;
    const auto step = [&] {
        const cv::Mat& picture = f.pictures[f.order[at++ % f.order.size()]];
        found += tracker.Process(picture.data, picture.cols, picture.rows).size();
    };
    step();  // the first frame is a whole-frame search
    const auto start = Clock::now();
    for (auto _ : state) step();
    const double us = Micros(Clock::now() - start) / double(state.iterations());

    auto fast = cv::aruco::DetectorParameters::create();
    fast->useAruco3Detection = true;
    fast->minMarkerLengthRatioOriginalImg = 0.1f;
    size_t fastAt = 0, fastFound = 0, defaultAt = 0, defaultFound = 0;
    const int64_t n = state.iterations();
    const Paired tuned = MeasurePaired(n, Timed(step), OpenCvDetector(fast, fastAt, fastFound));
    const Paired plain = MeasurePaired(n, Timed(step), OpenCvDetector(cv::aruco::DetectorParameters::create(),
                                                                      defaultAt, defaultFound));
    ReportRatioLimit(state, us, tuned, 0.5);
    state.counters["default_us"] = plain.baselineUs;
    state.counters["default_ratio"] = plain.ratio();
    state.counters["markers_per_frame"] = double(found) / double(at);
    state.counters["fast_markers_per_frame"] = double(fastFound) / double(fastAt);
    state.counters["default_markers_per_frame"] = double(defaultFound) / double(defaultAt);
    state.counters["full_searches_share"] = double(tracker.fullSearches()) / double(tracker.frames());
    state.counters["edge_tracked_share"] = double(tracker.edgeTracked()) / double(found);
}
BENCHMARK(BM_MarkerTracking)->Unit(benchmark::kMicrosecond);

}  // namespace
