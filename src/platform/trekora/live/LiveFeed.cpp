/*
 * Turns what trackers saw in a camera frame into player operations, working out where the camera
 * and each target stand in one shared world. Step advances the live source and, on a fresh frame,
 * runs the trackers; they mark things as seen through ObserveTarget and ObserveMarker, and Commit
 * then solves the poses, applies the operations and clears the marks. World poses, the camera pose
 * and the placement order last from commit to commit, so a target that drops out of view can still
 * be reported while another is tracked. MakeLiveSession and the LiveFeed constructor must agree on
 * slots and marker order, and StartLiveFeed installs both before the first step.
 */
#include "trekora/live/LiveFeed.h"

#include <algorithm>
#include <cmath>

#include "trekora/ArEngine.h"
#include "trekora/live/LiveSource.h"

namespace trekora {

namespace {

// The engine's rotation (column vectors) as a unit quaternion.
zelto::Quaternion QuaternionOf(const std::array<double, 9>& m) {
    // Each branch divides by four times one quaternion component, chosen from the trace or the
    // largest diagonal entry so that the divisor stays well away from zero.
    const double m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5], m20 = m[6], m21 = m[7],
                 m22 = m[8];
    double x, y, z, w;
    const double trace = m00 + m11 + m22;
    if (trace > 0) {
        const double s = 2 * std::sqrt(trace + 1);
        w = s / 4;
        x = (m21 - m12) / s;
        y = (m02 - m20) / s;
        z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        // A half turn about x has the diagonal 1, -1, -1: the trace is -1, so this branch runs, s
        // is 4, x becomes 1 and w becomes 0. The branch above would have taken the square root of
        // zero and divided by it.
        const double s = 2 * std::sqrt(1 + m00 - m11 - m22);
        w = (m21 - m12) / s;
        x = s / 4;
        y = (m01 + m10) / s;
        z = (m02 + m20) / s;
    } else if (m11 > m22) {
        const double s = 2 * std::sqrt(1 + m11 - m00 - m22);
        w = (m02 - m20) / s;
        x = (m01 + m10) / s;
        y = s / 4;
        z = (m12 + m21) / s;
    } else {
        const double s = 2 * std::sqrt(1 + m22 - m00 - m11);
        w = (m10 - m01) / s;
        x = (m02 + m20) / s;
        y = (m12 + m21) / s;
        z = s / 4;
    }
    // One sign for one rotation, so equal poses compare equal.
    if (w < 0) x = -x, y = -y, z = -z, w = -w;
    // Normalized in double before narrowing, because the products that built the matrix carry
    // rounding error and MatrixOf assumes unit length.
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    return {float(x / n), float(y / n), float(z / n), float(w / n)};
}

// The inverse of QuaternionOf, row by row. The short form of the formula holds only for a unit
// quaternion.
std::array<double, 9> MatrixOf(const zelto::Quaternion& q) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
            2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
            2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
}

// Exact comparison, with no tolerance: it asks whether a pose would be sent again unchanged, not
// whether two poses are close. q and -q would count as different, hence the sign rule in
// QuaternionOf.
bool SamePose(const Pose& a, const Pose& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z &&
           a.rotation.w == b.rotation.w;
}

}  // namespace

Pose EnginePoseInCamera(const CameraPose& p) {
    // The camera's y points down, the engine's up; the print's normal is the
    // trackers' z and the engine's y. Both flips change handedness, so the
    // result is a proper rotation again.
    const auto& r = p.rotation;
    // Negates the y row, while the loop below swaps the last two columns. An identity rotation
    // gives the rows (1, 0, 0), (0, 0, -1), (0, 1, 0), a quarter turn about x with determinant 1,
    // which QuaternionOf can take.
    const double s[3] = {1, -1, 1};
    std::array<double, 9> e{};
    for (int i = 0; i < 3; ++i) {
        e[size_t(3 * i + 0)] = s[i] * r[size_t(3 * i + 0)];
        e[size_t(3 * i + 1)] = s[i] * r[size_t(3 * i + 2)];
        e[size_t(3 * i + 2)] = s[i] * r[size_t(3 * i + 1)];
    }
    Pose out;
    out.position = {float(p.translation[0]), float(-p.translation[1]), float(p.translation[2])};
    out.rotation = QuaternionOf(e);
    return out;
}

std::shared_ptr<const Session> MakeLiveSession(const LiveFeedOptions& options, std::string name) {
    auto s = options.base ? std::make_shared<Session>(*options.base) : std::make_shared<Session>();
    // The header stays; what the base would have played goes.
    s->duration = 0;
    // Works on a copy, so the base session, which others may share, stays as it was.
    s->loop = false;
    s->entries.clear();
    s->ops.clear();
    s->appearances.clear();
    s->illuminations.clear();
    s->extensions.clear();
    s->planeNames.clear();
    s->planeChanges.clear();
    s->cloud.clear();
    s->buttonEvents.clear();
    s->SetFileName(std::move(name));
    for (size_t k = 0; k < s->targets.size(); ++k) {
        if (s->targets[k].kind != ObserverKind::Codetag) continue;
        for (int id = 0; id < options.markerIds; ++id) {
            CodetagAppearance a;
            a.key = "marker-" + std::to_string(id);
            a.target = uint32_t(k + 1);
            // Target k has slot k + 1 and markers follow on: with 3 targets, marker 0 gets slot 4
            // and marker 7 slot 11.
            a.slot = uint32_t(1 + s->targets.size() + size_t(id));
            a.id.DataType = CodetagDataType::NUMERIC;
            a.id.NumberValue = uint64_t(id);
            // The image list may be shorter than the ID range; IDs past its end simply have no
            // image.
            if (size_t(id) < options.markerImages.size()) a.image = options.markerImages[size_t(id)];
            s->appearances.push_back(std::move(a));
        }
        break;  // markers are instances of the first codetag target
    }
    return s;
}

// Lays out mThings as the header's other targets first and the markers after them, so that marker
// `id` is found at mFirstMarker + id without a search.
LiveFeed::LiveFeed(zelto::Engine& engine, std::shared_ptr<const Session> session, int markerIds)
    : mEngine(&engine), mSession(std::move(session)) {
    const Session& s = *mSession;
    for (size_t k = 0; k < s.targets.size(); ++k) {
        const SessionTarget& t = s.targets[k];
        if (t.kind == ObserverKind::Codetag) {
            if (mMarkerTarget.empty()) {
                mMarkerTarget = t.name;
                mMarkerSize = t.printedSize.x;
            }
            continue;  // observed only through its instances
        }
        Thing thing;
        thing.name = t.name;
        // The slot comes from the position among all targets, codetag ones included, so skipping
        // those leaves no shift in the numbering.
        thing.slot = uint32_t(k + 1);
        mThings.push_back(thing);
    }
    mFirstMarker = mThings.size();
    // Without a codetag target there are no appearances and the count is 0, which makes
    // ObserveMarker refuse every ID.
    mMarkerIds = s.appearances.empty() ? 0 : std::min<int>(markerIds, int(s.appearances.size()));
    // Takes the appearance index to be the marker ID, which holds because MakeLiveSession adds
    // appearances in ID order from 0.
    for (int id = 0; id < mMarkerIds; ++id) {
        const CodetagAppearance& a = s.appearances[size_t(id)];
        Thing thing;
        thing.name = a.key;
        thing.slot = a.slot;
        thing.appearance = id;
        mThings.push_back(thing);
    }
    // The recorder writes observers by name; the same order here gives the
    // same order of status events live and played back.
    for (size_t i = 0; i < mThings.size(); ++i) mByName.push_back(i);
    std::sort(mByName.begin(), mByName.end(), [this](size_t a, size_t b) { return mThings[a].name < mThings[b].name; });
    // The device is a Thing merely so that its status can go through Send like the others.
    mDevice.slot = Session::DEVICE_SLOT;
}

LiveFeed::~LiveFeed() = default;

// Searches the header targets alone, so a marker key or the codetag target's own name gives false.
// A second report in one frame replaces the first.
bool LiveFeed::ObserveTarget(std::string_view name, const LiveObservation& seen) {
    for (size_t i = 0; i < mFirstMarker; ++i)
        if (mThings[i].name == name) {
            mThings[i].seen = true;
            mThings[i].observation = seen;
            return true;
        }
    return false;
}

bool LiveFeed::ObserveMarker(int id, const LiveObservation& seen) {
    if (id < 0 || id >= mMarkerIds) return false;
    Thing& t = mThings[mFirstMarker + size_t(id)];
    t.seen = true;
    t.observation = seen;
    return true;
}

// Applies b first, then a: with a as camera in world and b as thing in camera, the result is the
// thing in the world.
LiveFeed::Rigid LiveFeed::Compose(const Rigid& a, const Rigid& b) {
    Rigid c;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double v = 0;
            for (int k = 0; k < 3; ++k) v += a.r[size_t(3 * i + k)] * b.r[size_t(3 * k + j)];
            c.r[size_t(3 * i + j)] = v;
        }
        double v = a.t[size_t(i)];
        for (int k = 0; k < 3; ++k) v += a.r[size_t(3 * i + k)] * b.t[size_t(k)];
        c.t[size_t(i)] = v;
    }
    return c;
}

// The transpose is the inverse only because r is a pure rotation; the translation becomes
// -(transpose x t). Unrotated, (0, 0, 2) turns into (0, 0, -2).
LiveFeed::Rigid LiveFeed::Inverse(const Rigid& a) {
    Rigid c;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c.r[size_t(3 * i + j)] = a.r[size_t(3 * j + i)];
    for (int i = 0; i < 3; ++i) {
        double v = 0;
        for (int k = 0; k < 3; ++k) v -= c.r[size_t(3 * i + k)] * a.t[size_t(k)];
        c.t[size_t(i)] = v;
    }
    return c;
}

Pose LiveFeed::ToPose(const Rigid& a) {
    Pose p;
    p.position = {float(a.t[0]), float(a.t[1]), float(a.t[2])};
    p.rotation = QuaternionOf(a.r);
    return p;
}

LiveFeed::Rigid LiveFeed::FromPose(const Pose& p) {
    Rigid r;
    r.r = MatrixOf(p.rotation);
    r.t = {p.position.x, p.position.y, p.position.z};
    return r;
}

void LiveFeed::Send(Thing& thing, const TargetStatus& status, const Pose* pose) {
    // Against what the player holds, which a new initialization may have reset.
    SessionPlayer& player = ArEngine::Of(*mEngine).player();
    Pose held;
    // A null pose never counts as a change, so a thing that is not observed is sent once, when its
    // status changes, and then stays quiet.
    const bool hasPose = player.SlotPose(thing.slot, held);
    const bool statusChanged = !(player.SlotStatus(thing.slot) == status);
    const bool poseChanged = pose && (!hasPose || !SamePose(*pose, held));
    if (!statusChanged && !poseChanged) return;
    SessionOp op;
    op.kind = SessionOp::Kind::Observe;
    op.index = thing.slot;
    // Status and info go along even when just the pose moved, so the operation describes the whole
    // observation.
    op.hasStatus = op.hasInfo = true;
    op.status = status.Status;
    op.info = status.StatusInfo;
    if (pose) {
        op.hasPose = true;
        op.pose = *pose;
    }
    player.ApplyLive(op);
}

void LiveFeed::Commit() {
    ++mCommits;
    SessionPlayer& player = ArEngine::Of(*mEngine).player();
    // The marks must still be cleared here, or they would pass for sightings in a later commit.
    if (player.session() != mSession.get()) {
        // Another session plays: nothing of this frame is the player's.
        for (Thing& t : mThings) t.seen = false;
        return;
    }
    std::vector<Rigid>& inCamera = mInCamera;
    // Entries of things not seen keep values from earlier frames; the code below reads an entry
    // only after checking `seen`.
    inCamera.resize(mThings.size());
    Thing* reference = nullptr;  // the oldest placed thing in view
    Thing* firstSeen = nullptr;
    bool anyNormal = false;
    StatusInfo firstQuality = StatusInfo::NORMAL;
    for (size_t i = 0; i < mThings.size(); ++i) {
        Thing& t = mThings[i];
        if (!t.seen) continue;
        inCamera[i] = FromPose(EnginePoseInCamera(t.observation.pose));
        if (!firstSeen) {
            firstSeen = &t;
            firstQuality = t.observation.quality;
        }
        anyNormal = anyNormal || t.observation.quality == StatusInfo::NORMAL;
        // Preferring the earliest placement keeps the world tied to the same thing while it stays
        // in view, whatever else comes and goes.
        if (t.placed && (!reference || t.placedOrder < reference->placedOrder)) reference = &t;
    }
    const bool tracking = firstSeen != nullptr;
    if (tracking) {
        if (!reference) {
            // Nothing in view has a place yet: the first becomes the world's
            // origin, or, once there is a world, is placed where the camera
            // was last known (the camera is taken not to have moved).
            reference = firstSeen;
            const Rigid& seen = inCamera[size_t(reference - mThings.data())];
            // In an existing world this leaves the camera where it was: the line after the block
            // computes mCamera x seen x inverse(seen), which is mCamera again.
            reference->world = mHasWorld ? Compose(mCamera, seen) : Rigid{};
            reference->placed = true;
            reference->placedOrder = mPlacements++;
            mHasWorld = true;
        }
        // A reference at the origin, seen unrotated at (0, 0, 2) in the camera, puts the camera at
        // (0, 0, -2).
        mCamera = Compose(reference->world, Inverse(inCamera[size_t(reference - mThings.data())]));
        mCameraKnown = true;
        mEverTracked = true;
        for (size_t i = 0; i < mThings.size(); ++i) {
            Thing& t = mThings[i];
            if (!t.seen || &t == reference) continue;
            // Placed again from each frame, so a target that is moved also moves in the world; its
            // placedOrder stays that of its first placement. With the camera at (0, 0, -2), a
            // thing at (1, 0, 2) lands at (1, 0, 0).
            t.world = Compose(mCamera, inCamera[i]);
            if (!t.placed) t.placedOrder = mPlacements++;
            t.placed = true;
        }
    }

    // Markers coming into view, and leaving it, first (as a recording has them).
    for (size_t i = mFirstMarker; i < mThings.size(); ++i) {
        Thing& t = mThings[i];
        // Read back from the player rather than remembered, since a new initialization may have
        // reset what has appeared.
        t.inView = player.AppearanceInView(uint32_t(t.appearance));
        if (!t.seen || t.inView) continue;
        t.inView = true;
        SessionOp op;
        op.kind = SessionOp::Kind::Appear;
        op.index = uint32_t(t.appearance);
        player.ApplyLive(op);
    }
    for (size_t i = mFirstMarker; i < mThings.size(); ++i) {
        Thing& t = mThings[i];
        // A marker out of sight stays as long as it has a place and something else is tracked; it
        // disappears once nothing is.
        if (t.seen || !t.inView || (t.placed && tracking)) continue;
        t.inView = false;
        SessionOp op;
        op.kind = SessionOp::Kind::Disappear;
        op.index = uint32_t(t.appearance);
        player.ApplyLive(op);
    }
    // When tracking is lost, mCamera keeps its last value, and this sends nothing unless the
    // player holds another pose.
    if (mCameraKnown) {
        SessionOp op;
        op.kind = SessionOp::Kind::Camera;
        op.hasPose = true;
        op.pose = ToPose(mCamera);
        Pose last;
        if (!player.CameraPose(last) || !SamePose(last, op.pose)) player.ApplyLive(op);
    }
    TargetStatus device;
    // One good fit is enough for TRACKED. Otherwise the device takes the quality of the first
    // thing seen in mThings order, header targets before markers.
    if (tracking) device = anyNormal ? TargetStatus{Status::TRACKED, StatusInfo::NORMAL}
                                     : TargetStatus{Status::LIMITED, firstQuality};
    else device = {Status::LIMITED, mEverTracked ? StatusInfo::RELOCALIZING : StatusInfo::INITIALIZING};
    if (mCameraKnown) {
        const Pose camera = ToPose(mCamera);
        Send(mDevice, device, &camera);
    } else {
        Send(mDevice, device, nullptr);
    }
    for (size_t i : mByName) {
        Thing& t = mThings[i];
        const bool marker = i >= mFirstMarker;
        // A marker that has not appeared, or has just disappeared, gets no status at all.
        if (marker && !t.inView) continue;
        const Pose world = ToPose(t.world);
        if (t.seen) {
            const StatusInfo q = t.observation.quality;
            Send(t, q == StatusInfo::NORMAL ? TargetStatus{Status::TRACKED, StatusInfo::NORMAL}
                                            : TargetStatus{Status::LIMITED, q},
                 &world);
        } else if (t.placed && tracking) {
            // Not seen in this frame, but the camera is still located by something else, so the
            // last world pose is reported.
            Send(t, {Status::EXTENDED_TRACKED, StatusInfo::NORMAL}, &world);
        } else {
            Send(t, TargetStatus::NotObserved(), nullptr);
        }
    }
    mSeenNow.clear();
    for (size_t i : mByName)
        if (mThings[i].seen) mSeenNow.push_back(mThings[i].name);
    // Both lists are in name order, so they differ only when the set of things seen does, not when
    // trackers report in another order.
    if (mSeenNow != mSeen) {
        mSeen.swap(mSeenNow);
        ++mSeenChanges;
    }
    for (Thing& t : mThings) t.seen = false;
}

void LiveFeed::Step() {
    LiveSource* live = LiveSource::Find(*mEngine);
    if (!live) return;
    // Must come before frame() and fresh(), which describe the picture this step took.
    live->Step();
    const LiveFrame* frame = live->frame();
    // Between fresh frames what was seen holds.
    if (!frame || !live->frames().fresh()) return;
    for (const Tracker& tracker : mTrackers) tracker(*frame, *this);
    // Commits even when no tracker found anything; that is how lost targets and markers get
    // reported.
    Commit();
}

LiveFeed& StartLiveFeed(zelto::Engine& engine, LiveFeedOptions options) {
    ArEngine& ar = ArEngine::Of(engine);
    // Has to be read before UseSession below puts the live session in its place.
    if (!options.base) options.base = ar.player().sharedSession();
    const std::string name = options.base ? "live run (header of " + options.base->fileName() + ")" : "live run";
    std::shared_ptr<const Session> session = MakeLiveSession(options, name);
    ar.UseSession(session);
    if (ar.IsInitialized()) {
        // Initialized with the given session already: the live one takes its place.
        ar.Deinitialize();
        ar.Launch();
    }
    // Drops the feed of an earlier call, so starting again begins with no world and no trackers.
    engine.Unset<LiveFeed>();
    auto feed = std::make_shared<LiveFeed>(engine, session, options.markerIds);
    engine.Set(feed);
    // The step holds the feed weakly: it does not prolong the feed's life, and does nothing once
    // the feed is gone.
    std::weak_ptr<LiveFeed> weak = feed;
    ar.SetTrackingStep([weak] {
        if (auto f = weak.lock()) f->Step();
    });
    return *feed;
}

}  // namespace trekora
