#include "trekora/live/vision/MarkerTracker.h"

#include <algorithm>
#include <cmath>

#include <opencv2/aruco.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace trekora {

namespace {
// Two poses whose corner fits differ by less than this factor are ambiguous.
constexpr double kAmbiguityRatio = 2.0;
// Markers larger than this (pixels a side) are searched for in a scaled-down window.
constexpr double kSearchSide = 64.0;
// Cells a side, the black border included.
constexpr int kCells = 6;
// The whole frame is searched in a copy at most this wide.
constexpr double kFullWidth = 640.0;
// A guess that may be off by anything: edges are looked for as far as a cell.
constexpr double kAnywhere = 1e9;
// Samples across an edge, at most.
constexpr int kProfile = 48;

using Corners = std::array<cv::Point2d, 4>;

// Grey level at a point, pixel centres at whole coordinates; false outside the picture.
inline bool Sample(const cv::Mat& img, double x, double y, double& out) {
    if (x < 0 || y < 0 || x > img.cols - 1.001 || y > img.rows - 1.001) return false;
    const int x0 = int(x), y0 = int(y);
    const double fx = x - x0, fy = y - y0;
    const uint8_t* r0 = img.ptr<uint8_t>(y0) + x0;
    const uint8_t* r1 = r0 + img.step[0];
    out = (1 - fy) * ((1 - fx) * r0[0] + fx * r0[1]) + fy * ((1 - fx) * r1[0] + fx * r1[1]);
    return true;
}

// The same for a point known to be in the picture, in whole numbers (1/256
// of a pixel, 1/256 of a grey level): the edge fit's inner loop.
inline int SampleInside(const uint8_t* data, size_t stride, double x, double y) {
    const int xi = int(x * 256), yi = int(y * 256);
    const int fx = xi & 255, fy = yi & 255;
    const uint8_t* r0 = data + size_t(yi >> 8) * stride + size_t(xi >> 8);
    const uint8_t* r1 = r0 + stride;
    return (r0[0] * (256 - fx) + r0[1] * fx) * (256 - fy) + (r1[0] * (256 - fx) + r1[1] * fx) * fy;
}

struct Line {
    cv::Point2d point, direction;  // through `point`, unit `direction`
};

bool Intersect(const Line& a, const Line& b, cv::Point2d& out) {
    const double det = a.direction.x * b.direction.y - a.direction.y * b.direction.x;
    if (std::abs(det) < 1e-6) return false;
    const cv::Point2d d = b.point - a.point;
    const double t = (d.x * b.direction.y - d.y * b.direction.x) / det;
    out = a.point + t * a.direction;
    return true;
}

// Least squares line through points (the principal direction); the root mean square distance.
bool FitLine(const std::vector<cv::Point2d>& pts, Line& line, double& rms) {
    if (pts.size() < 3) return false;
    cv::Point2d c(0, 0);
    for (const auto& p : pts) c += p;
    c *= 1.0 / double(pts.size());
    double sxx = 0, sxy = 0, syy = 0;
    for (const auto& p : pts) {
        const cv::Point2d d = p - c;
        sxx += d.x * d.x;
        sxy += d.x * d.y;
        syy += d.y * d.y;
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    line = {c, {std::cos(angle), std::sin(angle)}};
    double sum = 0;
    for (const auto& p : pts) {
        const cv::Point2d d = p - c;
        const double dist = d.x * line.direction.y - d.y * line.direction.x;
        sum += dist * dist;
    }
    rms = std::sqrt(sum / double(pts.size()));
    return true;
}

double ShortestSide(const Corners& c) {
    double side = 1e18;
    for (size_t i = 0; i < 4; ++i) side = std::min(side, cv::norm(c[i] - c[(i + 1) % 4]));
    return side;
}

}  // namespace

struct MarkerTracker::Impl {
    cv::Ptr<cv::aruco::Dictionary> dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_50);
    cv::Ptr<cv::aruco::DetectorParameters> full = cv::aruco::DetectorParameters::create();
    cv::Ptr<cv::aruco::DetectorParameters> local = cv::aruco::DetectorParameters::create();
    cv::Matx33d camera;
    cv::Mat distortion;
    std::vector<cv::Point3d> object;
    // Each ID's inner cells, row by row, 1 for white.
    std::vector<std::array<uint8_t, 16>> bits;
    // Scratch, kept between frames.
    cv::Mat window;
    std::vector<int> ids;
    std::vector<std::vector<cv::Point2f>> corners, rejected;
    std::vector<cv::Point2d> edge;
    std::array<std::vector<cv::Point2d>, 4> edges;

    // Corners from the square's edges near `guess`; the fit's root mean square.
    // `uncertain`: how far (pixels) the guess may be off.
    bool FitEdges(const cv::Mat& img, const Corners& guess, double uncertain, Corners& out, double& rms);
    // Whether the square at these corners shows this ID's cells.
    bool Verify(const cv::Mat& img, const Corners& c, int id) const;
};

bool MarkerTracker::Impl::FitEdges(const cv::Mat& img, const Corners& guess, double uncertain, Corners& out,
                                   double& rms) {
    const double side = ShortestSide(guess);
    if (side < 8) return false;
    // As far as the guess may be off and the blur's width beyond, but within
    // a cell's width of the guess: a step further in is between cells.
    const double reach = std::min(uncertain + 3, std::clamp(side / 8, 2.0, 10.0));
    const int samples = std::clamp(int(side / 3), 6, 32);
    std::array<Line, 4> lines;
    double sumSquares = 0;
    size_t used = 0;
    for (size_t e = 0; e < 4; ++e) {
        const cv::Point2d a = guess[e], b = guess[(e + 1) % 4];
        const double length = cv::norm(b - a);
        const cv::Point2d d = (b - a) * (1.0 / length);
        const cv::Point2d n(d.y, -d.x);  // outwards: the corners go clockwise on the picture
        std::vector<cv::Point2d>& pts = edges[e];
        pts.clear();
        // Steps of about a pixel from `reach` inside to `reach` outside.
        const int steps = std::min(kProfile, int(std::ceil(reach)) * 2 + 1);
        const double step = 2 * reach / (steps - 1);
        for (int k = 0; k < samples; ++k) {
            const double t = 0.12 + 0.76 * (k + 0.5) / samples;
            const cv::Point2d p = a + t * (b - a);
            double v[kProfile];
            // Both ends in the picture: every step between is.
            if (!Sample(img, p.x - reach * n.x, p.y - reach * n.y, v[0]) ||
                !Sample(img, p.x + reach * n.x, p.y + reach * n.y, v[steps - 1]))
                continue;
            for (int s = 1; s + 1 < steps; ++s) {
                const double off = -reach + s * step;
                v[s] = SampleInside(img.data, img.step[0], p.x + off * n.x, p.y + off * n.y) * (1.0 / 65536);
            }
            // The strongest dark-to-light step going outwards...
            int at = -1;
            double best = 0;
            for (int s = 0; s + 2 < steps; ++s)
                if (v[s + 2] - v[s] > best) {
                    best = v[s + 2] - v[s];
                    at = s + 1;
                }
            if (at < 0 || best < 8) continue;
            // ...placed where the grey crosses halfway between the black and
            // the white beside it: for any even blur that is the edge itself.
            const int gap = int(std::ceil(1.5 / step));
            double dark = 0, light = 0;
            int nDark = 0, nLight = 0;
            for (int s = 0; s <= at - gap; ++s, ++nDark) dark += v[s];
            for (int s = at + gap; s < steps; ++s, ++nLight) light += v[s];
            double off;
            if (nDark >= 2 && nLight >= 2) {
                const double mid = 0.5 * (dark / nDark + light / nLight);
                int c = -1;
                for (int s = std::max(0, at - gap); s < std::min(steps - 1, at + gap); ++s)
                    if (v[s] <= mid && v[s + 1] > mid && (c < 0 || std::abs(s - at) < std::abs(c - at))) c = s;
                if (c < 0) continue;
                off = -reach + (c + (mid - v[c]) / (v[c + 1] - v[c])) * step;
            } else {
                off = -reach + at * step;
            }
            pts.push_back(p + off * n);
        }
        if (int(pts.size()) < std::max(3, samples * 6 / 10)) return false;
        double lineRms;
        if (!FitLine(pts, lines[e], lineRms)) return false;
        // Once more without the steps that are not on the edge (a cell, an occluder).
        const double keep = std::max(0.5, 2.5 * lineRms);
        edge.clear();
        for (const auto& q : pts) {
            const cv::Point2d r = q - lines[e].point;
            if (std::abs(r.x * lines[e].direction.y - r.y * lines[e].direction.x) <= keep) edge.push_back(q);
        }
        if (int(edge.size()) < std::max(3, samples / 2) || !FitLine(edge, lines[e], lineRms)) return false;
        sumSquares += lineRms * lineRms * double(edge.size());
        used += edge.size();
    }
    for (size_t i = 0; i < 4; ++i) {
        if (!Intersect(lines[(i + 3) % 4], lines[i], out[i])) return false;
        if (cv::norm(out[i] - guess[i]) > reach * 1.5 + 1) return false;
    }
    rms = std::sqrt(sumSquares / double(used));
    return true;
}

bool MarkerTracker::Impl::Verify(const cv::Mat& img, const Corners& c, int id) const {
    const cv::Point2f from[4] = {{0, 0}, {float(kCells), 0}, {float(kCells), float(kCells)}, {0, float(kCells)}};
    const cv::Point2f to[4] = {cv::Point2f(c[0]), cv::Point2f(c[1]), cv::Point2f(c[2]), cv::Point2f(c[3])};
    const cv::Matx33d h = cv::getPerspectiveTransform(from, to);
    double v[kCells * kCells];
    double lo = 1e9, hi = -1e9;
    for (int r = 0; r < kCells; ++r)
        for (int col = 0; col < kCells; ++col) {
            const cv::Vec3d p = h * cv::Vec3d(col + 0.5, r + 0.5, 1);
            double value;
            if (!Sample(img, p[0] / p[2], p[1] / p[2], value)) return false;
            v[r * kCells + col] = value;
            lo = std::min(lo, value);
            hi = std::max(hi, value);
        }
    if (hi - lo < 30) return false;  // no contrast: not a marker
    const double threshold = (lo + hi) / 2;
    int wrong = 0;
    for (int r = 0; r < kCells; ++r)
        for (int col = 0; col < kCells; ++col) {
            const bool white = v[r * kCells + col] > threshold;
            const bool border = r == 0 || col == 0 || r == kCells - 1 || col == kCells - 1;
            const bool expected = border ? false : bits[size_t(id)][size_t((r - 1) * 4 + col - 1)] != 0;
            wrong += white != expected;
        }
    return wrong <= 1;
}

MarkerTracker::MarkerTracker(const CameraCalibration& c, Options options)
    : mImpl(std::make_unique<Impl>()), mOptions(options) {
    Impl& m = *mImpl;
    m.camera = cv::Matx33d(c.fx, 0, c.cx, 0, c.fy, c.cy, 0, 0, 1);
    m.distortion = cv::Mat(1, 5, CV_64F);
    for (int i = 0; i < 5; ++i) m.distortion.at<double>(i) = c.distortion[size_t(i)];
    const double h = options.markerSize / 2;
    m.object = {{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
    // The edge fit places the corners; aruco only has to find the squares.
    m.full->cornerRefinementMethod = cv::aruco::CORNER_REFINE_NONE;
    m.local->cornerRefinementMethod = cv::aruco::CORNER_REFINE_NONE;
    // Two threshold passes instead of three over the whole frame.
    m.full->adaptiveThreshWinSizeMin = 5;
    m.full->adaptiveThreshWinSizeMax = 15;
    m.full->adaptiveThreshWinSizeStep = 10;
    // Around a marker its square fills most of the window: only large candidates count.
    const double window = 1 + 2 * options.searchMargin;
    m.local->minMarkerPerimeterRate = 4.0 / window * 0.5;
    m.local->maxMarkerPerimeterRate = 4.0;
    // One threshold pass instead of three: the window holds one marker, of a known size.
    m.local->adaptiveThreshWinSizeMin = 13;
    m.local->adaptiveThreshWinSizeMax = 13;
    m.bits.resize(size_t(m.dictionary->bytesList.rows));
    for (int id = 0; id < m.dictionary->bytesList.rows; ++id) {
        const cv::Mat b = cv::aruco::Dictionary::getBitsFromByteList(m.dictionary->bytesList.rowRange(id, id + 1), 4);
        for (int i = 0; i < 16; ++i) m.bits[size_t(id)][size_t(i)] = b.at<uint8_t>(i / 4, i % 4);
    }
}

MarkerTracker::~MarkerTracker() = default;

const std::vector<MarkerDetection>& MarkerTracker::Process(const uint8_t* gray, int width, int height) {
    Impl& m = *mImpl;
    const cv::Mat frame(height, width, CV_8U, const_cast<uint8_t*>(gray));
    ++mFrames;
    // The whole frame while nothing is known, while a marker is lost (it
    // may come back anywhere) and periodically (new markers).
    bool full = mTracks.empty() || ++mSinceFull >= mOptions.fullSearchEvery;
    for (const Track& t : mTracks) full = full || t.missed > 0;

    struct Found {
        int id;
        Corners corners;
        double fitError;
    };
    std::vector<Found> found;
    // Steady state: each marker by its edges where it is expected, else by aruco around its last corners.
    for (const Track& track : mTracks) {
        if (full || track.missed > 0) break;
        const MarkerDetection& last = track.last;
        Corners guess, fitted;
        for (size_t i = 0; i < 4; ++i)
            guess[i] = {last.corners[i][0] + track.velocity[i][0], last.corners[i][1] + track.velocity[i][1]};
        double rms = 0;
        // Where its speed takes it, else where it was (it stopped or turned back).
        bool tracked = m.FitEdges(frame, guess, kAnywhere, fitted, rms) && m.Verify(frame, fitted, last.id);
        if (!tracked && (track.velocity[0][0] != 0 || track.velocity[0][1] != 0)) {
            for (size_t i = 0; i < 4; ++i) guess[i] = {last.corners[i][0], last.corners[i][1]};
            tracked = m.FitEdges(frame, guess, kAnywhere, fitted, rms) && m.Verify(frame, fitted, last.id);
        }
        if (tracked) {
            found.push_back({last.id, fitted, rms});
            ++mEdgeTracked;
            continue;
        }
        ++mWindowSearches;
        double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18, side = 0;
        for (size_t i = 0; i < 4; ++i) {
            const auto& a = last.corners[i];
            const auto& b = last.corners[(i + 1) % 4];
            minX = std::min(minX, a[0]);
            maxX = std::max(maxX, a[0]);
            minY = std::min(minY, a[1]);
            maxY = std::max(maxY, a[1]);
            side = std::max(side, std::hypot(a[0] - b[0], a[1] - b[1]));
        }
        const double margin = side * mOptions.searchMargin;
        const cv::Rect window = cv::Rect(cv::Point(int(std::floor(minX - margin)), int(std::floor(minY - margin))),
                                         cv::Point(int(std::ceil(maxX + margin)), int(std::ceil(maxY + margin)))) &
                                cv::Rect(0, 0, width, height);
        bool seen = false;
        if (window.width > 8 && window.height > 8) {
            // A large marker is found as well in a smaller copy of its window.
            const double scale = std::min(1.0, kSearchSide / side);
            if (scale < 1) cv::resize(frame(window), m.window, cv::Size(), scale, scale, cv::INTER_AREA);
            else m.window = frame(window);
            cv::aruco::detectMarkers(m.window, m.dictionary, m.corners, m.ids, m.local, m.rejected);
            for (size_t i = 0; i < m.ids.size() && !seen; ++i) {
                if (m.ids[i] != last.id) continue;
                Corners c;
                // Pixel centres sit at whole coordinates in both pictures.
                for (size_t k = 0; k < 4; ++k)
                    c[k] = {(m.corners[i][k].x + 0.5) / scale - 0.5 + window.x,
                            (m.corners[i][k].y + 0.5) / scale - 0.5 + window.y};
                double fit = 0;
                if (m.FitEdges(frame, c, kAnywhere, fitted, fit)) c = fitted;
                found.push_back({last.id, c, fit});
                seen = true;
            }
        }
        if (!seen) full = true;  // lost where it was: look everywhere this very frame
    }
    if (full) {
        found.clear();
        mSinceFull = 0;
        ++mFullSearches;
        // In a copy at most kFullWidth wide: squares are found as well there,
        // and their corners are fitted in the frame itself.
        const double scale = std::min(1.0, kFullWidth / double(std::max(width, height)));
        if (scale < 1) cv::resize(frame, m.window, cv::Size(), scale, scale, cv::INTER_AREA);
        else m.window = frame;
        cv::aruco::detectMarkers(m.window, m.dictionary, m.corners, m.ids, m.full, m.rejected);
        for (size_t i = 0; i < m.ids.size(); ++i) {
            Corners c, fitted;
            for (size_t k = 0; k < 4; ++k)
                c[k] = {(m.corners[i][k].x + 0.5) / scale - 0.5, (m.corners[i][k].y + 0.5) / scale - 0.5};
            double fit = 0;
            if (m.FitEdges(frame, c, kAnywhere, fitted, fit)) c = fitted;
            found.push_back({m.ids[i], c, fit});
        }
    }

    mFound.clear();
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.id < b.id; });
    std::vector<cv::Point2d> corners(4);
    for (const Found& f : found) {
        if (!mFound.empty() && mFound.back().id == f.id) continue;  // a marker printed twice: the first copy
        for (size_t k = 0; k < 4; ++k) corners[k] = f.corners[k];
        // A square seen nearly face-on has two poses that fit its corners
        // almost equally (mirror tilts): take the better fit unless the two
        // are that close, then the one nearer the marker's last rotation.
        std::vector<cv::Mat> rvecs, tvecs;
        cv::Mat errors;
        const int solutions = cv::solvePnPGeneric(m.object, corners, m.camera, m.distortion, rvecs, tvecs, false,
                                                  cv::SOLVEPNP_IPPE_SQUARE, cv::noArray(), cv::noArray(), errors);
        if (solutions <= 0) continue;
        int pick = 0;
        const Track* last = nullptr;
        for (const Track& t : mTracks)
            if (t.last.id == f.id) last = &t;
        if (solutions > 1 && last && errors.total() >= 2 &&
            errors.at<double>(1) < errors.at<double>(0) * kAmbiguityRatio) {
            cv::Matx33d before;
            for (int i = 0; i < 9; ++i) before.val[i] = last->last.rotation[size_t(i)];
            double best = 1e18;
            for (int k = 0; k < 2; ++k) {
                cv::Matx33d rk;
                cv::Rodrigues(rvecs[size_t(k)], rk);
                const double turn = std::acos(std::clamp((cv::trace(rk * before.t()) - 1) / 2, -1.0, 1.0));
                if (turn < best) {
                    best = turn;
                    pick = k;
                }
            }
        }
        cv::Matx33d r;
        cv::Rodrigues(rvecs[size_t(pick)], r);
        MarkerDetection d;
        d.id = f.id;
        double moved = 0;
        for (size_t i = 0; i < 4; ++i) {
            d.corners[i] = {f.corners[i].x, f.corners[i].y};
            if (last) moved += std::hypot(f.corners[i].x - last->last.corners[i][0], f.corners[i].y - last->last.corners[i][1]);
        }
        for (int i = 0; i < 9; ++i) d.rotation[size_t(i)] = r.val[i];
        for (int i = 0; i < 3; ++i) d.translation[size_t(i)] = tvecs[size_t(pick)].at<double>(i);
        d.side = ShortestSide(f.corners);
        d.motion = last && last->missed == 0 ? moved / 4 : 0;
        d.fitError = f.fitError;
        mFound.push_back(d);
    }

    // Known markers: those found now (with their corners' speed), and the lost ones for a while.
    std::vector<Track> tracks;
    for (const MarkerDetection& d : mFound) {
        Track t{d, {}, 0};
        for (const Track& old : mTracks)
            if (old.last.id == d.id && old.missed == 0)
                for (size_t i = 0; i < 4; ++i)
                    t.velocity[i] = {d.corners[i][0] - old.last.corners[i][0], d.corners[i][1] - old.last.corners[i][1]};
        tracks.push_back(t);
    }
    for (const Track& t : mTracks) {
        const bool now = std::any_of(mFound.begin(), mFound.end(), [&](const auto& d) { return d.id == t.last.id; });
        if (!now && t.missed + 1 < mOptions.forgetAfter) tracks.push_back({t.last, {}, t.missed + 1});
    }
    mTracks.swap(tracks);
    return mFound;
}

}  // namespace trekora
