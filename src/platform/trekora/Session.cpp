// Session loading. Sections:
//   1. the header's target slots
//   2. the parser: context for messages, value helpers
//   3. the header: device, camera, targets
//   4. the timeline: entries and their members
//   5. Session::Load / Parse

#include "trekora/Session.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <deque>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "zelto/DataFile.h"
#include "zelto/JsonReader.h"
#include "zelto/Text.h"

namespace trekora {

using zelto::JsonReader;

// ---------------------------------------------------------------------------
// 1. Target slots
// ---------------------------------------------------------------------------

int Session::TargetSlot(std::string_view name) const {
    // Slots count from 1 in header order: with targets A and B, A gives 1, B gives 2 and an
    // unknown name gives -1. ParseHeader numbers its index the same way, so the two must change
    // together.
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].name == name) return static_cast<int>(i + 1);
    return -1;
}

// ---------------------------------------------------------------------------
// 2. The parser
// ---------------------------------------------------------------------------

class SessionParser {
public:
    // The kinds are kept by reference, so the caller's list has to outlive the parser.
    // Session::Parse meets this by building and running the parser in one expression.
    SessionParser(std::string_view text, std::string fileName, const EntryKinds& kinds)
        : mReader(text), mSession(std::make_shared<Session>()), mKinds(kinds) {
        mSession->mFileName = std::move(fileName);
    }

    // Parses the whole text once and hands over the finished session. A failure anywhere below
    // arrives here as JsonReader::Error and leaves as SessionError, so a half-filled session never
    // reaches the caller.
    std::shared_ptr<Session> Run(size_t textSize) {
        // A recording spends some 60 to 100 bytes on each observation.
        mSession->ops.reserve(textSize / 96);
        // Both reserves are only estimates from the text's length; the vectors still grow if they
        // are too low. A text of 1,048,576 bytes reserves 10,922 ops and 1,024 entries.
        mSession->entries.reserve(textSize / 1024);
        try {
            ParseDocument();
        } catch (const JsonReader::Error& e) {
            // The reader reports a byte offset. It is turned into a line and column only here, on
            // failure, so a good file pays nothing for it.
            int line = 0, column = 0;
            mReader.LineColumn(e.offset, line, column);
            // Where() still describes the place of the failure, because the throw skipped the
            // lines that set the context back. The message then reads like "a.json:4:17: header:
            // targets[0] 'Box': the target has no kind".
            std::string where = Where();
            throw SessionError(mSession->fileName() + ":" + std::to_string(line) + ":" + std::to_string(column) +
                               ": " + (where.empty() ? "" : where + ": ") + e.what());
        }
        return mSession;
    }

private:
    // Serves error messages only and does not steer the parsing. Each section sets it on entry,
    // and the enclosing object callback sets it back after the key is done.
    enum class Context { Document, Header, Device, Camera, Target, Timeline };

    // Builds the prefix for an error message from mContext, mIndex and mTargetName. The document
    // level gives an empty string, which Run then leaves out together with its colon.
    std::string Where() const {
        switch (mContext) {
            case Context::Document: return "";
            case Context::Header: return "header";
            case Context::Device: return "header: device";
            case Context::Camera: return "header: camera";
            case Context::Target: {
                std::string s = "header: targets[" + std::to_string(mIndex) + "]";
                // The name is known only once its key has been read. An error earlier in the same
                // target is therefore located by the index alone.
                if (!mTargetName.empty()) s += " '" + mTargetName + "'";
                return s;
            }
            case Context::Timeline: return "timeline[" + std::to_string(mIndex) + "]";
        }
        return "";
    }

    // Being noreturn matters to the callers: several leave a variable unset in the failing branch
    // and rely on control not coming back.
    [[noreturn]] void Fail(std::string what) { mReader.Fail(std::move(what)); }
    // Callers save the reader's offset before they read a value and pass it here, so the message
    // points at the value and not at what follows it.
    [[noreturn]] void FailAt(size_t at, std::string what) { mReader.FailAt(at, std::move(what)); }
    // Keys that are not known stop the load instead of being skipped, so a misspelt optional key
    // cannot quietly leave a default in place.
    [[noreturn]] void UnknownKey(std::string_view key, size_t at, const char* in) {
        FailAt(at, "unknown key '" + JsonReader::Excerpt(key) + "' in " + in);
    }

    // --- values ---
    static std::string Num(double v) { return zelto::ToString(v); }

    // The range is tested while the number is still a double, since converting a value outside
    // float's range is undefined. 1e39 fails here, as FLT_MAX is about 3.4e38.
    float Float() {
        size_t at = mReader.offset();
        double v = mReader.Number();
        if (std::abs(v) > double(FLT_MAX)) FailAt(at, "number " + Num(v) + " is not finite as a float");
        return static_cast<float>(v);
    }
    // Zero passes; only values below it are refused. The text in "what" goes into the message, so
    // callers give the key's own name.
    float NonNegative(const char* what) {
        size_t at = mReader.offset();
        float v = Float();
        if (v < 0) FailAt(at, std::string(what) + " " + Num(v) + " is negative");
        return v;
    }
    // Whole numbers count however they are written, so 2.0 reads as 2 while 2.5 fails. The limit
    // is the same on both sides, which also refuses -2147483648. Both tests must come before the
    // cast.
    int Int() {
        size_t at = mReader.offset();
        double v = mReader.Number();
        if (v != std::floor(v) || std::abs(v) > 2147483647.0) FailAt(at, "expected an integer, found " + Num(v));
        return static_cast<int>(v);
    }
    // Reads an array of exactly N numbers, with N taken from the caller's array. A surplus number
    // fails before it could be written past the end, and a shortage is found after the array
    // closes.
    template <size_t N>
    void Floats(float (&out)[N], const char* what) {
        size_t at = mReader.offset();
        size_t count = 0;
        mReader.Array([&](size_t i) {
            if (i >= N) Fail(std::string(what) + " has more than " + std::to_string(N) + " numbers");
            out[i] = Float();
            // Stays 0 for an empty array, because the callback does not run then. For N = 3 and
            // two numbers it ends at 2, and the check below fails at the start of the array.
            count = i + 1;
        });
        if (count != N) FailAt(at, std::string(what) + " needs " + std::to_string(N) + " numbers");
    }
    zelto::Vector2 Vec2(const char* what) {
        float f[2];
        Floats(f, what);
        return {f[0], f[1]};
    }
    zelto::Vector3 Vec3(const char* what) {
        float f[3];
        Floats(f, what);
        return {f[0], f[1], f[2]};
    }
    // Seven numbers: the position first, then the rotation with w last. The rotation is divided by
    // its length, so (0, 0, 0, 2) is stored as (0, 0, 0, 1) and files need not hold exact unit
    // quaternions.
    Pose ReadPose() {
        size_t at = mReader.offset();
        float f[7];
        Floats(f, "a pose [x, y, z, qx, qy, qz, qw]");
        Pose p;
        p.position = {f[0], f[1], f[2]};
        float n = std::sqrt(f[3] * f[3] + f[4] * f[4] + f[5] * f[5] + f[6] * f[6]);
        // Written as "not greater" so that a NaN length would fail too. It has to come before the
        // divisions below, which would otherwise divide by zero.
        if (!(n > 1e-6f)) FailAt(at, "the pose's rotation is not a quaternion (its length is 0)");
        p.rotation = {f[3] / n, f[4] / n, f[5] / n, f[6] / n};
        return p;
    }
    // Both keys are optional and may come in either order; one that is left out keeps the default
    // from Bounds.
    Bounds ReadBounds() {
        Bounds b;
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "center") b.center = Vec3("a centre");
            else if (key == "size") b.size = Vec3("a size");
            else UnknownKey(key, at, "a bounding box");
        });
        return b;
    }
    // Every string value is read with the same scratch buffer, so treat the returned view as good
    // only until the next Str call. Callers that need the text for longer copy it into a
    // std::string.
    std::string_view Str() { return mReader.String(mScratch); }

    // ---------------------------------------------------------------------
    // Document
    // ---------------------------------------------------------------------

    void ParseDocument() {
        // These flags catch a missing or repeated section. The header has to come first because
        // the timeline names its targets, and the index for those names is built at the end of
        // ParseHeader.
        bool header = false, timeline = false;
        size_t start = mReader.offset();
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "header") {
                if (header) FailAt(at, "a second header");
                ParseHeader();
                header = true;
            } else if (key == "timeline") {
                if (!header) FailAt(at, "the header must come before the timeline");
                if (timeline) FailAt(at, "a second timeline");
                ParseTimeline();
                timeline = true;
            } else {
                UnknownKey(key, at, "the session");
            }
            // Takes back the context that the section left behind, so an error between or after
            // the sections is not blamed on the header or on the last timeline entry.
            mContext = Context::Document;
        });
        // The object may close before the text does. Without this check, a second object or stray
        // text after it would go unnoticed.
        if (!mReader.AtEnd()) Fail("text after the end of the session");
        if (!header) FailAt(start, "the session has no header");
        if (!timeline) FailAt(start, "the session has no timeline");
    }

    // ---------------------------------------------------------------------
    // 3. Header
    // ---------------------------------------------------------------------

    void ParseHeader() {
        mContext = Context::Header;
        Session& s = *mSession;
        size_t start = mReader.offset();
        // The keys may come in any order, so format and version are checked as they are met, and
        // their absence can be reported only after the object ends.
        bool format = false, version = false;
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "format") {
                std::string_view f = Str();
                if (f != SESSION_FORMAT)
                    FailAt(at, "format '" + JsonReader::Excerpt(f) + "' is not '" + SESSION_FORMAT + "'");
                format = true;
            } else if (key == "version") {
                int v = Int();
                if (v != SESSION_VERSION)
                    FailAt(at, "version " + std::to_string(v) + " is not supported (this engine reads version " +
                                   std::to_string(SESSION_VERSION) + ")");
                s.version = v;
                version = true;
            } else if (key == "duration") {
                s.duration = NonNegative("duration");
                // Records that the key was present, since a duration of 0 is a legal value and
                // cannot stand for "not given". ParseTimeline reads this flag.
                mHasDuration = true;
            } else if (key == "loop") {
                s.loop = mReader.Bool();
            } else if (key == "device") {
                mContext = Context::Device;
                ParseDevice();
            } else if (key == "camera") {
                mContext = Context::Camera;
                ParseCamera();
            } else if (key == "targets") {
                mReader.Array([&](size_t i) {
                    mContext = Context::Target;
                    mIndex = i;
                    // Cleared for each target; otherwise an error before the next target's name
                    // would carry the name of the one before.
                    mTargetName.clear();
                    ParseTarget();
                });
            } else {
                UnknownKey(key, at, "the header");
            }
            mContext = Context::Header;
        });
        if (!format) FailAt(start, std::string("the header lacks \"format\": \"") + SESSION_FORMAT + "\"");
        if (!version) FailAt(start, "the header lacks \"version\"");
        // The index waits until all targets are read because its keys are views into their names.
        // A growing vector moves its strings, and short ones keep their characters inside the
        // object, so earlier views would dangle.
        mTargetIndex.reserve(s.targets.size());
        for (size_t i = 0; i < s.targets.size(); ++i)
            mTargetIndex.emplace(std::string_view(s.targets[i].name), static_cast<uint32_t>(i + 1));
    }

    // All keys here are optional, and those left out keep the defaults of SessionDevice. The
    // settings of the device's camera go into d.camera, which is separate from the session's own
    // camera filled by ParseCamera.
    void ParseDevice() {
        SessionDevice& d = mSession->device;
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "model") {
                d.model = Str();
            } else if (key == "platform") {
                d.platform = Str();
            } else if (key == "fusionProvider") {
                std::string_view n = Str();
                if (!ParseFusionProvider(n, d.fusionProvider))
                    FailAt(at, "unknown fusion provider '" + JsonReader::Excerpt(n) + "'");
            } else if (key == "initError") {
                // The first character tells a name from a numeric code. A number is cast as it
                // stands, so a code for which there is no name can be recorded too.
                if (mReader.Peek() == '"') {
                    std::string_view n = Str();
                    if (!ParseInitError(n, d.initError)) FailAt(at, "unknown init error '" + JsonReader::Excerpt(n) + "'");
                } else {
                    d.initError = static_cast<InitError>(Int());
                }
            } else if (key == "anchorsSupported") {
                d.anchorsSupported = mReader.Bool();
            } else if (key == "staticMode") {
                d.staticMode = mReader.Bool();
            } else if (key == "flash") {
                d.camera.flash = mReader.Bool();
            } else if (key == "focusModes") {
                // The given list replaces the default modes instead of adding to them, so an empty
                // array means a camera without any focus mode.
                d.camera.focusModes.clear();
                mReader.Array([&](size_t) {
                    size_t mat = mReader.offset();
                    std::string_view n = Str();
                    // Left unset on purpose: each branch below either assigns it or calls FailAt,
                    // which does not return.
                    FocusMode m;
                    if (n == "NORMAL") m = FocusMode::NORMAL;
                    else if (n == "ONE_RUN") m = FocusMode::ONE_RUN;
                    else if (n == "CONTINUOUS") m = FocusMode::CONTINUOUS;
                    else FailAt(mat, "unknown focus mode '" + JsonReader::Excerpt(n) + "'");
                    d.camera.focusModes.push_back(m);
                });
            } else {
                UnknownKey(key, at, "the device");
            }
        });
    }

    void ParseCamera() {
        SessionCamera& c = mSession->camera;
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "recommendedFrameRate") {
                int fps = Int();
                if (fps <= 0) FailAt(at, "the recommended frame rate must be positive");
                // Read from the header's camera object but stored with the device's camera; the
                // other keys of this object go to the session's camera.
                mSession->device.camera.recommendedFrameRate = fps;
            } else if (key == "width") {
                c.width = Int();
            } else if (key == "height") {
                c.height = Int();
            } else if (key == "fieldOfView") {
                c.fieldOfView = NonNegative("fieldOfView");
            } else {
                UnknownKey(key, at, "the camera");
            }
        });
    }

    void ParseTarget() {
        SessionTarget t;
        size_t start = mReader.offset();
        bool hasKind = false;
        struct Given {
            std::string key;
            size_t at;
        };
        // Measures met so far, each with its offset. The kind may come after them in the file, so
        // whether they suit it can be decided only once the object is complete.
        std::vector<Given> measures;
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "name") {
                t.name = Str();
                // A copy for Where(), so later errors in this target can name it. It stays usable
                // after t is moved away at the end.
                mTargetName = t.name;
                return;
            }
            if (key == "kind") {
                std::string_view k = Str();
                // DevicePose is refused even where the name parses: the device is not a header
                // target, and its observations come from the entry key "device" with a slot of
                // their own.
                if (!ParseObserverKind(k, t.kind) || t.kind == ObserverKind::DevicePose)
                    FailAt(at, "unknown kind '" + JsonReader::Excerpt(k) + "'");
                hasKind = true;
                return;
            }
            if (key == "width") t.width = NonNegative("width");
            else if (key == "height") t.height = NonNegative("height");
            else if (key == "bottomDiameter") t.bottomDiameter = NonNegative("bottomDiameter");
            else if (key == "topDiameter") t.topDiameter = NonNegative("topDiameter");
            else if (key == "sideLength") t.sideLength = NonNegative("sideLength");
            else if (key == "size") t.size = Vec3("a size");
            else if (key == "guideViews") {
                t.guideViews = Int();
                if (t.guideViews < 0) FailAt(at, "guideViews is negative");
            } else if (key == "boundingBox") t.boundingBox = ReadBounds();
            else if (key == "printedSize") t.printedSize = Vec2("a printed size");
            else UnknownKey(key, at, "a target");
            // Reached only by measures, since name and kind return early and an unknown key has
            // failed. The key is copied because its view need not outlast the callback.
            measures.push_back({std::string(key), at});
        });
        if (t.name.empty()) FailAt(start, "the target has no name");
        if (!hasKind) FailAt(start, "the target has no kind");
        // Names must be unique because the timeline refers to targets by name alone. A duplicate
        // would make one of the two impossible to address.
        for (auto& other : mSession->targets)
            if (other.name == t.name) FailAt(start, "a second target named '" + t.name + "'");
        // The error points at the measure and not at the target. A width on a Cylinder target, for
        // example, fails at the width's own value, wherever the kind stood.
        for (auto& m : measures)
            if (!MeasureFits(t.kind, m.key))
                FailAt(m.at, "'" + m.key + "' is not a measure of " + std::string(ToString(t.kind)) + " targets");
        // Targets are added in file order, and that position decides their slot. t is empty after
        // the move, so checks on it belong above this line.
        mSession->targets.push_back(std::move(t));
    }

    // Lists which measure keys go with which kind. A new measure needs a line here as well as in
    // ParseTarget, or it would be read and then refused; a kind without a case takes no measures.
    static bool MeasureFits(ObserverKind kind, std::string_view key) {
        switch (kind) {
            case ObserverKind::Image: return key == "width" || key == "height";
            case ObserverKind::Cylinder: return key == "bottomDiameter" || key == "topDiameter" || key == "sideLength";
            case ObserverKind::Multi: return key == "size";
            case ObserverKind::Model: return key == "guideViews" || key == "boundingBox";
            case ObserverKind::Area: return key == "boundingBox";
            case ObserverKind::Codetag: return key == "printedSize";
            default: return false;
        }
    }

    // ---------------------------------------------------------------------
    // 4. Timeline
    // ---------------------------------------------------------------------

    void ParseTimeline() {
        Session& s = *mSession;
        // Time of the entry before this one. It and lastAt live outside the callback because they
        // carry over from entry to entry, and lastAt is needed again after the array for the
        // duration check.
        double previous = 0;
        size_t lastAt = mReader.offset();
        mReader.Array([&](size_t i) {
            mContext = Context::Timeline;
            mIndex = i;
            lastAt = mReader.offset();
            SessionEntry entry;
            // All entries share one flat list of ops, and each stores only its range. An entry
            // that starts with 5 ops in the list and adds 3 gets firstOp 5 and opCount 3.
            entry.firstOp = static_cast<uint32_t>(s.ops.size());
            bool hasTime = false;
            mReader.Object([&](std::string_view key) {
                size_t at = mReader.offset();
                // The first character narrows the choice to a few comparisons, which counts for
                // keys read in each entry. An empty key is mapped to '\0' because key[0] must not
                // be read then.
                switch (key.empty() ? '\0' : key[0]) {
                    case 't':
                        if (key == "t") {
                            entry.time = mReader.Number();
                            if (entry.time < 0) FailAt(at, "time " + Num(entry.time) + " is negative");
                            // Equal times are allowed, so two entries may share a moment: 1.0
                            // after 1.0 passes, 0.5 after 1.0 fails. The first entry has nothing
                            // to be compared with.
                            if (i > 0 && entry.time < previous)
                                FailAt(at, "time " + Num(entry.time) + " goes backwards (timeline[" +
                                               std::to_string(i - 1) + "] is at " + Num(previous) + ")");
                            hasTime = true;
                            return;
                        }
                        break;
                    case 'o':
                        if (key == "observers") {
                            // Ops are appended in the order in which the keys stand in the entry.
                            // An instance has to appear under "codetags" before "observers" in the
                            // same entry can mention it.
                            ParseObservers();
                            return;
                        }
                        break;
                    case 'd':
                        if (key == "device") {
                            SessionOp op;
                            // The device is observed like a target, with the same status, info and
                            // pose, but under a fixed slot instead of one looked up by name.
                            op.index = Session::DEVICE_SLOT;
                            ParseObservation(op);
                            s.ops.push_back(op);
                            return;
                        }
                        break;
                    case 'c':
                        if (key == "camera") {
                            SessionOp op;
                            op.kind = SessionOp::Kind::Camera;
                            op.hasPose = true;
                            op.pose = ReadPose();
                            s.ops.push_back(op);
                            return;
                        }
                        if (key == "codetags") {
                            // Runs at once, so its appearances and disappearances already hold for
                            // the keys that follow in the same entry.
                            ParseCodetags();
                            return;
                        }
                        if (key == "cloud") {
                            ParseCloud();
                            return;
                        }
                        break;
                    case 'i':
                        if (key == "illumination") {
                            ParseIllumination();
                            return;
                        }
                        break;
                    case 'p':
                        if (key == "planes") {
                            ParsePlanes();
                            return;
                        }
                        break;
                    case 'v':
                        if (key == "virtualButtons") {
                            ParseVirtualButtons();
                            return;
                        }
                        break;
                    default: break;
                }
                // Asked only after the built-in keys have had their turn, so a registered kind
                // with a built-in name would not get here.
                if (IsExtensionKind(key)) {  // a kind another part of the layer handles
                    SessionOp op;
                    op.kind = SessionOp::Kind::Extension;
                    op.index = static_cast<uint32_t>(s.extensions.size());
                    // The key is copied before Value reads on, since a braced list is evaluated
                    // from left to right. The op's index was taken before the push and so points
                    // at this new element.
                    s.extensions.push_back({std::string(key), mReader.Value()});
                    s.ops.push_back(op);
                    return;
                }
                FailAt(at, "unknown entry kind '" + JsonReader::Excerpt(key) + "'");
            });
            // The time may stand anywhere in the entry, so its absence shows only now. The next
            // entry is compared with it, and an entry without one would weaken the ordering check.
            if (!hasTime) FailAt(lastAt, "the entry has no time \"t\"");
            previous = entry.time;
            // The ops added since firstOp was taken. An entry that holds nothing but a time gets a
            // count of 0 and is still kept.
            entry.opCount = static_cast<uint32_t>(s.ops.size()) - entry.firstOp;
            s.entries.push_back(entry);
        });
        // An empty timeline counts as ending at 0, so without a duration in the header the session
        // gets a duration of 0.
        double last = s.entries.empty() ? 0.0 : s.entries.back().time;
        if (!mHasDuration) {
            s.duration = last;
        } else if (s.duration < last) {
            mContext = Context::Timeline;
            // There is at least one entry here, so the subtraction cannot wrap: for an empty
            // timeline last is 0, and a duration below 0 was refused in the header.
            mIndex = s.entries.size() - 1;
            FailAt(lastAt, "the header's duration " + Num(s.duration) + " ends before this entry at " + Num(last));
        }
    }

    // {"status": "TRACKED", "info": "NORMAL", "pose": [7 numbers]}
    void ParseObservation(SessionOp& op) {
        // Fills only the members that are present and marks each with its flag, so a reader of the
        // op can tell "not mentioned" from a default value. The caller sets the index and appends
        // the op.
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "status") {
                std::string_view n = Str();
                if (!ParseStatus(n, op.status)) FailAt(at, "unknown status '" + JsonReader::Excerpt(n) + "'");
                op.hasStatus = true;
            } else if (key == "info") {
                std::string_view n = Str();
                if (!ParseStatusInfo(n, op.info)) FailAt(at, "unknown status info '" + JsonReader::Excerpt(n) + "'");
                op.hasInfo = true;
            } else if (key == "pose") {
                op.pose = ReadPose();
                op.hasPose = true;
            } else {
                UnknownKey(key, at, "an observation");
            }
        });
    }

    void ParseObservers() {
        mReader.Object([&](std::string_view name) {
            size_t at = mReader.offset();
            SessionOp op;
            // Header targets are looked up first, then the instances in view. No name can mean
            // both, because ParseAppearance refuses an instance named like a target.
            auto it = mTargetIndex.find(name);
            if (it != mTargetIndex.end()) {
                // A Codetag target has no single pose to observe: each of its instances has a slot
                // of its own, so the name to use here is the instance's.
                if (mSession->TargetOfSlot(it->second).kind == ObserverKind::Codetag)
                    FailAt(at, "Codetag target '" + JsonReader::Excerpt(name) +
                                   "' is observed through its instances (see \"codetags\")");
                op.index = it->second;
            } else if (auto live = mLiveInstances.find(name); live != mLiveInstances.end()) {
                // The live map holds an index into the appearances, while an observation needs a
                // slot, hence the step through the appearance. With 2 targets, appearance 0 has
                // slot 3, and 3 is what the op gets.
                op.index = mSession->appearances[live->second].slot;
            } else {
                FailAt(at, "target '" + JsonReader::Excerpt(name) + "' is not in the header");
            }
            ParseObservation(op);
            mSession->ops.push_back(op);
        });
    }

    void ParseIllumination() {
        SessionOp op;
        op.kind = SessionOp::Kind::Illumination;
        // Starts with the defaults of LightEstimate. A null for the whole estimate still adds this
        // default one and its op, so the change is part of the timeline and not skipped.
        LightEstimate data;
        if (!mReader.Null()) {
            mReader.Object([&](std::string_view key) {
                size_t at = mReader.offset();
                if (key == "ambientIntensity") {
                    // A null member leaves that member at its default, just as leaving the key out
                    // does.
                    if (!mReader.Null()) data.ambientIntensity = NonNegative("ambientIntensity");
                } else if (key == "colorTemperature") {
                    if (!mReader.Null()) data.colorTemperature = NonNegative("colorTemperature");
                } else {
                    UnknownKey(key, at, "an illumination estimate");
                }
            });
        }
        op.index = static_cast<uint32_t>(mSession->illuminations.size());
        mSession->illuminations.push_back(data);
        mSession->ops.push_back(op);
    }

    // {"Floor": {"pose": [7 numbers], "extent": [width, depth]}, "Table": null}
    // A plane's first mention needs both; null takes a plane in view away.
    void ParsePlanes() {
        Session& s = *mSession;
        mReader.Object([&](std::string_view name) {
            size_t at = mReader.offset();
            if (name.empty()) FailAt(at, "a plane needs a name");
            uint32_t plane = 0;
            // A plane's number is its place in planeNames, given at its first mention. It stays
            // the same when the plane leaves and returns, so changes to one name always share a
            // number.
            auto known = std::find(s.planeNames.begin(), s.planeNames.end(), name);
            if (known == s.planeNames.end()) {
                plane = static_cast<uint32_t>(s.planeNames.size());
                s.planeNames.emplace_back(name);
                // Grows in step with planeNames, so the plane's number is valid in both. It starts
                // at 0 because the plane is not in view until the rest of its value has been
                // checked.
                mPlaneInView.push_back(0);
            } else {
                plane = static_cast<uint32_t>(known - s.planeNames.begin());
            }
            // Copied for the messages below, because reading the nested object may overwrite the
            // text that the view points to.
            const std::string planeName(name);
            SessionPlaneChange change;
            change.plane = plane;
            if (mReader.Null()) {
                // Also catches a null as a plane's very first mention, since that plane has just
                // been added as not in view.
                if (!mPlaneInView[plane]) FailAt(at, "plane '" + planeName + "' is not in view");
                change.remove = true;
                mPlaneInView[plane] = 0;
            } else {
                mReader.Object([&](std::string_view key) {
                    size_t kat = mReader.offset();
                    if (key == "pose") {
                        change.pose = ReadPose();
                        change.hasPose = true;
                    } else if (key == "extent") {
                        change.extent = Vec2("an extent [width, depth]");
                        // Zero is refused as well as negative values, and the negated form would
                        // also stop a NaN.
                        if (!(change.extent.x > 0) || !(change.extent.y > 0))
                            FailAt(kat, "a plane's extent must be more than 0 both ways");
                        change.hasExtent = true;
                    } else {
                        UnknownKey(key, kat, "a plane");
                    }
                });
                // A plane in view may change its pose or its extent alone. One that was removed
                // counts as not in view again, so its return needs both, just as its first mention
                // did.
                if (!mPlaneInView[plane] && !(change.hasPose && change.hasExtent))
                    FailAt(at, "plane '" + planeName + "' comes into view without both \"pose\" and \"extent\"");
                mPlaneInView[plane] = 1;
            }
            SessionOp op;
            op.kind = SessionOp::Kind::Plane;
            // The index is taken before the push, so it names the element about to be added. The
            // other side lists of this parser are filled in the same way.
            op.index = static_cast<uint32_t>(s.planeChanges.size());
            s.planeChanges.push_back(change);
            s.ops.push_back(op);
        });
    }

    // {"appear": [{"instance": "m1", "target": "Codetag", "id": {...}, "image": {...}}], "disappear": ["m1"]}
    void ParseCodetags() {
        // The two keys take effect in the order written. With "disappear" first, an instance name
        // can be freed and used again within one entry.
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "appear") {
                mReader.Array([&](size_t) { ParseAppearance(); });
            } else if (key == "disappear") {
                mReader.Array([&](size_t) {
                    size_t kat = mReader.offset();
                    std::string_view k = Str();
                    auto it = mLiveInstances.find(k);
                    if (it == mLiveInstances.end())
                        FailAt(kat, "Codetag instance '" + JsonReader::Excerpt(k) + "' is not in view");
                    SessionOp op;
                    op.kind = SessionOp::Kind::Disappear;
                    // The appearance's index has to be read before the erase, which makes the
                    // iterator invalid.
                    op.index = it->second;
                    mSession->ops.push_back(op);
                    // Only the name is freed. The appearance and its slot stay in the session, so
                    // a later instance of the same name becomes a new appearance with a new slot.
                    mLiveInstances.erase(it);
                });
            } else {
                UnknownKey(key, at, "codetags");
            }
        });
    }

    void ParseAppearance() {
        Session& s = *mSession;
        size_t start = mReader.offset();
        CodetagAppearance a;
        bool hasTarget = false, hasId = false;
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "instance") {
                a.key = Str();
                if (a.key.empty()) FailAt(at, "the instance name is empty");
                // ParseObservers looks a name up among targets before instances, so an instance
                // that shared a target's name could not be reached.
                if (mTargetIndex.count(a.key)) FailAt(at, "instance '" + a.key + "' has the name of a target");
                if (mLiveInstances.count(a.key)) FailAt(at, "Codetag instance '" + a.key + "' is already in view");
            } else if (key == "target") {
                std::string_view n = Str();
                auto it = mTargetIndex.find(n);
                if (it == mTargetIndex.end()) FailAt(at, "target '" + JsonReader::Excerpt(n) + "' is not in the header");
                if (s.TargetOfSlot(it->second).kind != ObserverKind::Codetag)
                    FailAt(at, "target '" + JsonReader::Excerpt(n) + "' is not a Codetag target");
                a.target = it->second;
                hasTarget = true;
            } else if (key == "id") {
                a.id = ParseInstanceId();
                hasId = true;
            } else if (key == "image") {
                a.image = ParseImage();
            } else {
                UnknownKey(key, at, "a Codetag appearance");
            }
        });
        if (a.key.empty()) FailAt(start, "the appearance has no \"instance\" name");
        if (!hasTarget) FailAt(start, "the appearance has no \"target\"");
        if (!hasId) FailAt(start, "the appearance has no \"id\"");
        // Instance slots follow those of the targets and are not reused. With 3 targets, the first
        // appearance gets slot 4 and the second slot 5, even if the first is gone by then.
        a.slot = static_cast<uint32_t>(1 + s.targets.size() + s.appearances.size());
        uint32_t index = static_cast<uint32_t>(s.appearances.size());
        s.appearances.push_back(std::move(a));
        // The live map's keys are views, so they need strings that stay put. Appending to a deque
        // does not move its elements, whereas the appearances vector moves its strings as it
        // grows.
        mInstanceKeys.push_back(s.appearances.back().key);
        mLiveInstances[mInstanceKeys.back()] = index;
        SessionOp op;
        op.kind = SessionOp::Kind::Appear;
        op.index = index;
        s.ops.push_back(op);
    }

    CodetagInstanceId ParseInstanceId() {
        size_t start = mReader.offset();
        CodetagInstanceId id;
        // Type and value may come in either order, so the value is kept raw, as text or as a
        // number, and is interpreted only once the type is known.
        bool hasType = false, hasValue = false, valueIsText = false;
        std::string text;
        uint64_t number = 0;
        size_t valueAt = start;
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "type") {
                if (mReader.Peek() == '"') {
                    std::string_view n = Str();
                    if (n == "bytes") id.DataType = CodetagDataType::BYTES;
                    else if (n == "string") id.DataType = CodetagDataType::STRING;
                    else if (n == "numeric") id.DataType = CodetagDataType::NUMERIC;
                    else FailAt(at, "unknown Codetag data type '" + JsonReader::Excerpt(n) + "'");
                } else {
                    id.DataType = static_cast<CodetagDataType>(Int());
                }
                hasType = true;
            } else if (key == "value") {
                valueAt = at;
                if (mReader.Peek() == '"') {
                    text = Str();
                    valueIsText = true;
                } else {
                    // Read as an unsigned integer and not through Number, because a double cannot
                    // hold every integer above 2^53: 9007199254740993 would lose its last digit.
                    number = mReader.Unsigned();
                }
                hasValue = true;
            } else {
                UnknownKey(key, at, "a Codetag ID");
            }
        });
        if (!hasType) FailAt(start, "the ID has no \"type\"");
        if (!hasValue) FailAt(start, "the ID has no \"value\"");
        switch (id.DataType) {
            case CodetagDataType::BYTES:
                // A bare number fails before any decoding, since the value then holds no text to
                // decode. The error points at the value and not at the ID.
                if (!valueIsText || !DecodeHex(text, id.BytesValue))
                    FailAt(valueAt, "a bytes ID needs hexadecimal text");
                break;
            case CodetagDataType::STRING:
                if (!valueIsText) FailAt(valueAt, "a string ID needs text");
                id.TextValue = text;
                break;
            case CodetagDataType::NUMERIC:
                if (valueIsText) {
                    // The end pointer is compared as well as the error code, because from_chars
                    // stops quietly at the first character that does not fit: "12a" would
                    // otherwise pass as 12.
                    auto r = std::from_chars(text.data(), text.data() + text.size(), id.NumberValue);
                    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty())
                        FailAt(valueAt, "a numeric ID needs an unsigned 64-bit number");
                } else {
                    id.NumberValue = number;
                }
                break;
            default:
                // Another data type: keep the value as text, as the engine would give it.
                id.TextValue = valueIsText ? text : std::to_string(number);
                break;
        }
        return id;
    }

    std::optional<CodetagImage> ParseImage() {
        // An explicit null means that the instance has no image. Once an object is given, it has
        // to be complete: size and pixels are both required.
        if (mReader.Null()) return std::nullopt;
        size_t start = mReader.offset();
        CodetagImage image;
        bool hasPixels = false;
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "width") image.Width = Int();
            else if (key == "height") image.Height = Int();
            else if (key == "rgba") {
                if (!DecodeBase64(Str(), image.Pixels)) FailAt(at, "\"rgba\" is not base64 text");
                hasPixels = true;
            } else if (key == "pixels") {
                // Drops pixels read earlier in the same object, so the array is the whole image
                // and not an addition to it.
                image.Pixels.clear();
                mReader.Array([&](size_t) {
                    size_t pat = mReader.offset();
                    int v = Int();
                    // Checked before the cast to a byte, which would turn 256 into 0 without
                    // notice.
                    if (v < 0 || v > 255) FailAt(pat, "a pixel value must be 0..255");
                    image.Pixels.push_back(static_cast<uint8_t>(v));
                });
                hasPixels = true;
            } else {
                UnknownKey(key, at, "an instance image");
            }
        });
        // Must come before the size check below: a negative int converted to size_t wraps to a
        // huge number.
        if (image.Width <= 0 || image.Height <= 0) FailAt(start, "the image needs a positive width and height");
        if (!hasPixels) FailAt(start, "the image has no pixels (\"rgba\" or \"pixels\")");
        // Four bytes to a pixel, so a 2 by 2 image needs 16. Each factor is widened to size_t
        // first, since width times height can exceed an int.
        if (image.Pixels.size() != size_t(image.Width) * size_t(image.Height) * 4)
            FailAt(start, "the image has " + std::to_string(image.Pixels.size()) + " bytes, not width * height * 4 = " +
                              std::to_string(size_t(image.Width) * size_t(image.Height) * 4));
        return image;
    }

    // {"inView": [{"name": "A", "uniqueId": "...", "metadata": "..." | null, "rating": 0..255}],
    //  "initError": code or name, "updateError": code or name}
    void ParseCloud() {
        CloudObservation c;
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "inView") {
                // Tells an empty view from one that is not mentioned: "inView": [] sets this with
                // an empty list, while an entry that only reports an error leaves it unset.
                c.hasView = true;
                mReader.Array([&](size_t) { c.inView.push_back(ParseCloudTarget()); });
            } else if (key == "initError") {
                // Errors may be given by name or by code, and both end up as an int. A name must
                // be a known one; a number is stored as it is.
                if (mReader.Peek() == '"') {
                    std::string_view n = Str();
                    CloudInitError code;
                    if (!ParseCloudInitError(n, code)) FailAt(at, "unknown cloud init error '" + JsonReader::Excerpt(n) + "'");
                    c.initError = static_cast<int>(code);
                } else {
                    c.initError = Int();
                }
            } else if (key == "updateError") {
                if (mReader.Peek() == '"') {
                    std::string_view n = Str();
                    CloudUpdateError code;
                    if (!ParseCloudUpdateError(n, code))
                        FailAt(at, "unknown cloud update error '" + JsonReader::Excerpt(n) + "'");
                    c.updateError = static_cast<int>(code);
                } else {
                    c.updateError = Int();
                }
            } else {
                UnknownKey(key, at, "cloud");
            }
        });
        SessionOp op;
        op.kind = SessionOp::Kind::Cloud;
        op.index = static_cast<uint32_t>(mSession->cloud.size());
        mSession->cloud.push_back(std::move(c));
        mSession->ops.push_back(op);
    }

    CloudSearchResult ParseCloudTarget() {
        size_t start = mReader.offset();
        CloudSearchResult r;
        bool hasName = false;
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key == "name") {
                r.TargetName = Str();
                hasName = true;
            } else if (key == "uniqueId") {
                r.UniqueTargetId = Str();
            } else if (key == "metadata") {
                // Null leaves the target without metadata, which is not the same as an empty
                // string: "" is stored as metadata of length 0.
                if (mReader.Null()) r.MetaData.reset();
                else r.MetaData = std::string(Str());
            } else if (key == "rating") {
                int v = Int();
                // The range is checked on the int, because the cast to a byte would wrap larger
                // values.
                if (v < 0 || v > 255) FailAt(at, "a tracking rating must be 0..255");
                r.TrackingRating = static_cast<uint8_t>(v);
            } else {
                UnknownKey(key, at, "a cloud target");
            }
        });
        if (!hasName || r.TargetName.empty()) FailAt(start, "the cloud target has no name");
        return r;
    }

    // {"pressed": ["Red"], "released": ["Blue"]}: releases first, then presses,
    // so one entry can move the press from one button to another.
    void ParseVirtualButtons() {
        // Collected in two lists first, because the keys may stand in either order in the file,
        // while the ops must have the releases in front.
        std::vector<VirtualButtonEvent> pressed, released;
        mReader.Object([&](std::string_view key) {
            size_t at = mReader.offset();
            if (key != "pressed" && key != "released") UnknownKey(key, at, "virtualButtons");
            auto& list = key == "pressed" ? pressed : released;
            // Worked out before the array is read, because the view in key may no longer hold the
            // same text afterwards.
            const bool isPress = key == "pressed";
            mReader.Array([&](size_t) {
                size_t nat = mReader.offset();
                std::string_view name = Str();
                if (name.empty()) FailAt(nat, "a virtual button's name is empty");
                list.push_back({std::string(name), isPress});
            });
        });
        // The order of this list is what puts the releases first. Pressing Red and releasing Blue
        // gives Blue's release at index n and Red's press at n + 1, whichever key came first.
        for (auto* list : {&released, &pressed})
            for (auto& e : *list) {
                SessionOp op;
                op.kind = SessionOp::Kind::VirtualButton;
                op.index = static_cast<uint32_t>(mSession->buttonEvents.size());
                // The lists are local and not read again, so their strings can be moved. The index
                // was taken just before, while it still equalled the new element's place.
                mSession->buttonEvents.push_back(std::move(e));
                mSession->ops.push_back(op);
            }
    }

    bool IsExtensionKind(std::string_view key) const {
        return std::find(mKinds.begin(), mKinds.end(), key) != mKinds.end();
    }

    JsonReader mReader;
    std::shared_ptr<Session> mSession;
    // A reference to the caller's list and not a copy; see the constructor.
    const EntryKinds& mKinds;
    std::string mScratch;
    Context mContext = Context::Document;
    // Shared by the targets and the timeline; mContext tells which of the two arrays it counts in.
    size_t mIndex = 0;
    std::string mTargetName;
    bool mHasDuration = false;
    // Names point into the session's targets, which no longer move.
    std::unordered_map<std::string_view, uint32_t> mTargetIndex;
    // Names are added at each appearance and not removed at a disappearance. An entry may go only
    // after its key has left the live map.
    std::deque<std::string> mInstanceKeys;  // stable storage for the live map's keys
    std::unordered_map<std::string_view, uint32_t> mLiveInstances;  // key -> appearance
    // Runs parallel to the session's planeNames and holds 1 while the plane is in view. It checks
    // the file's order of events and is not part of the result.
    std::vector<uint8_t> mPlaneInView;  // per plane name
};

// ---------------------------------------------------------------------------
// 5. Load / Parse
// ---------------------------------------------------------------------------

std::shared_ptr<const Session> Session::Parse(std::string_view text, std::string fileName, const EntryKinds& kinds) {
    // The text's length serves only as the hint for reserving memory. The file name is used in
    // messages and kept in the session; nothing is opened under it.
    return SessionParser(text, std::move(fileName), kinds).Run(text.size());
}

// Reads the file under the size limit for sessions, then parses it like any other text. Callers
// have one error type to catch, since reading and parsing both report failure as SessionError.
std::shared_ptr<const Session> Session::Load(const std::filesystem::path& file, const EntryKinds& kinds) {
    std::string text;
    try {
        text = zelto::ReadDataFile(file, "the session file", zelto::limits::kSessionFileBytes);
    } catch (const zelto::LoadError& e) {
        // Only the message is carried over. Other exceptions from the read pass through unchanged.
        throw SessionError(e.what());
    }
    // The text dies when this returns, while the session lives on, so whatever the parser stores
    // in the session must be a copy and not a view into the text.
    return Parse(text, file.string(), kinds);
}

}  // namespace trekora
