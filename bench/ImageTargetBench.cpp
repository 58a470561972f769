// Image-target tracking on 1280 x 720 frames (a generated sequence, drawn in
// memory) with two of the database's four targets in view: how often they
// are found where at least 30 % of them is visible and how far their poses
// are from the truth, over one pass from a fresh tracker; then the
// steady-state time per frame on one thread, frames visited back and forth
// so that each follows its neighbour, against the 5 ms budget.

#include <benchmark/benchmark.h>

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Figures.h"
#include "sequence/SyntheticSequence.h"
#include "sequence/TargetPictures.h"
#include "trekora/live/vision/ImageTargetTracker.h"

namespace {

using namespace benchsupport;
using namespace korvamo::sequence;

constexpr double kBudgetUs = 5000;

struct Frames {
    std::vector<cv::Mat> pictures;
    std::vector<FrameTruth> truth;
    std::vector<size_t> order;  // 0, 1, ... n-1, n-2, ... 1: neighbours only
    trekora::CameraCalibration calibration;
};

const Frames& TwoTargets() {
    static const Frames frames = [] {
        Frames f;
        SequencePlan s;
        s.width = 1280;
        s.height = 720;
        s.frames = 60;
        s.focal = 1000;
        s.distance = 0.6;
        s.markers.clear();
        for (const auto& [name, x] : {std::pair<std::string, double>{"Astronaut", -0.14}, {"Oxygen", 0.14}}) {
            ImageTargetPlan t;
            t.name = name;
            t.picture = DrawTargetPicture(name);
            t.x = x;
            s.targets.push_back(t);
        }
        for (int i = 0; i < s.frames; ++i) {
            f.truth.push_back(TruthAt(s, i));
            f.pictures.push_back(DrawFrame(s, f.truth.back()));
        }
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

const trekora::ImageTargetDatabase& Mission() {
    static const auto db = trekora::ImageTargetDatabase::Load(std::string(KORVAMO_SOURCE_DIR) +
                                                              "/assets/targets/mission.targets");
    return db;
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[size_t(q * double(v.size() - 1))];
}

void BM_ImageTargetTracking(benchmark::State& state) {
    cv::setNumThreads(1);  // one core, as the app gives its AR step
    const Frames& f = TwoTargets();

    // Accuracy: one pass in order from a fresh tracker.
    int expected = 0, found = 0;
    std::vector<double> rotation, translation;
    {
        trekora::ImageTargetTracker tracker(f.calibration, Mission());
        for (size_t i = 0; i < f.pictures.size(); ++i) {
            const auto& out = tracker.Process(f.pictures[i].data, f.pictures[i].cols, f.pictures[i].rows);
            for (const ImageTargetTruth& t : f.truth[i].targets) {
                if (t.visibleFraction < 0.3) continue;
                ++expected;
                const auto d = std::find_if(out.begin(), out.end(), [&](const auto& o) { return o.name == t.name; });
                if (d == out.end() || d->status.Status == trekora::Status::NO_POSE) continue;
                ++found;
                cv::Matx33d r;
                for (int k = 0; k < 9; ++k) r.val[k] = d->rotation[size_t(k)];
                const double c = std::clamp((cv::trace(r * t.rotation.t()) - 1) / 2, -1.0, 1.0);
                rotation.push_back(std::acos(c) * 180 / 3.14159265358979323846);
                const cv::Vec3d tr(d->translation[0], d->translation[1], d->translation[2]);
                translation.push_back(100 * cv::norm(tr - t.translation) / cv::norm(t.translation));
            }
        }
    }

    // Steady state: the targets found, then frame after frame.
    trekora::ImageTargetTracker tracker(f.calibration, Mission());
    size_t at = 0, posed = 0, steps = 0;
    const auto step = [&] {
        const cv::Mat& picture = f.pictures[f.order[at++ % f.order.size()]];
        for (const auto& o : tracker.Process(picture.data, picture.cols, picture.rows))
            posed += o.status.Status != trekora::Status::NO_POSE;
        ++steps;
    };
    step();
    const int64_t searchesBefore = tracker.searches();
    const auto start = Clock::now();
    for (auto _ : state) step();
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    ReportBudget(state, us, kBudgetUs);
    state.counters["detection_rate"] = expected ? double(found) / expected : 0;
    state.counters["rotation_median_deg"] = Quantile(rotation, 0.5);
    state.counters["rotation_p90_deg"] = Quantile(rotation, 0.9);
    state.counters["rotation_worst_deg"] = Quantile(rotation, 1.0);
    state.counters["translation_median_pct"] = Quantile(translation, 0.5);
    state.counters["translation_worst_pct"] = Quantile(translation, 1.0);
    state.counters["targets_per_frame"] = double(posed) / double(steps);
    state.counters["search_share"] =
        double(tracker.searches() - searchesBefore) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ImageTargetTracking)->Unit(benchmark::kMicrosecond);

}  // namespace
