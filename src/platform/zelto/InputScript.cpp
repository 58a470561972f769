/*
 * Turns a JSON Lines text into events sorted by time, then plays them into an Input as frames
 * pass. Parse hands each line to JsonReader and ReadEvent, and one bad line ends the load with a
 * LoadError. In play, Poll first moves on the drags and held presses already under way, then fires
 * the events that have come due. Fire acts at once or leaves an ActiveDrag or ActiveHold for later
 * frames. A running drag points into mEvents, so that list must stay unchanged once play has
 * begun.
 */
#include "zelto/InputScript.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "zelto/DataFile.h"
#include "zelto/Application.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/Time.h"
#include "zelto/FieldReader.h"
#include "zelto/JsonReader.h"

namespace zelto {

namespace {

// The cast matters: std::tolower is undefined for a negative char, which bytes of 0x80 and up can
// be.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A text of the script in a message: quoted, and cut when long.
std::string Quote(std::string_view text) { return "'" + JsonReader::Excerpt(text, 60) + "'"; }

// Counts and indexes beyond this are slips, not scripts.
constexpr int kMaxCount = 1000000;

// The shape is checked first, so ReadFloat only sees numbers; it answers with an error text that
// is empty on success.
Vector2 ReadVector2(const Json& v, const char* what) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw LoadError(std::string(what) + " must be [x, y], got " + ValueExcerpt(v));
    Vector2 out;
    for (int i = 0; i < 2; ++i)
        if (std::string error = ReadFloat(v[i], i == 0 ? out.x : out.y); !error.empty())
            throw LoadError(std::string(what) + ": " + error);
    return out;
}

// The number must be written as an integer: 3 passes, while 3.0 and 3e0 arrive from JsonReader as
// doubles and are refused.
int ReadCount(const Json& v, const char* what, int min) {
    int out = 0;
    if (!v.is_number_integer() || !ReadInt(v, out, min, kMaxCount).empty())
        throw LoadError(std::string(what) + " must be an integer of at least " + std::to_string(min) + " (at most " +
                        std::to_string(kMaxCount) + "), got " + ValueExcerpt(v));
    return out;
}

// Seconds: a finite number, at least 0 (more than 0 when `positive`).
double ReadSeconds(const Json& v, bool positive, const std::string& what) {
    double out = 0;
    if (!v.is_number() || !ReadDouble(v, out).empty() || out < 0 || (positive && out == 0))
        throw LoadError(what + (positive ? " must be seconds, more than 0, got " : " must be a number of seconds, at least 0, got ") +
                        ValueExcerpt(v));
    return out;
}

// An empty text is refused so that an empty path or text in a Point can mean "not given".
std::string ReadText(const Json& v, const std::string& what) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
        throw LoadError(what + " must be a non-empty text, got " + ValueExcerpt(v));
    return v.get<std::string>();
}

// A screen point [x, y], a path "A/B/C", or {"path": "A/B/C", "index": 2} or
// {"text": "Start"}. A screen point goes to `position`; the others to `p`,
// and `named` says so.
void ReadPoint(const Json& v, const char* what, InputScript::Point& p, bool& named) {
    // Only the array form below clears this; every other form that gets through is a name to be
    // looked up later.
    named = true;
    if (v.is_string()) {
        p.path = v.get<std::string>();
        if (p.path.empty()) throw LoadError(std::string(what) + " has an empty path");
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "path") p.path = ReadText(*it, std::string(what) + " \"path\"");
            else if (it.key() == "index") p.index = ReadCount(*it, "\"index\"", 0);
            else if (it.key() == "text") p.text = ReadText(*it, std::string(what) + " \"text\"");
            else throw LoadError("unknown key " + Quote(it.key()) + " in " + what + " (path, index, text)");
        }
        // Equal emptiness means that both were given or neither was. The check waits for the end
        // of the loop because the keys may come in any order.
        if (p.path.empty() == p.text.empty())
            throw LoadError(std::string(what) + " needs either \"path\" or \"text\"");
        // A given index is at least 0, so the default of -1 tells that none was written.
        if (p.index >= 0 && p.path.empty()) throw LoadError("\"index\" belongs to a path");
    } else {
        named = false;
        p.position = ReadVector2(v, what);
    }
}

// Case does not matter, and both spellings of canceled are taken.
FingerPhase ReadPhase(const Json& v) {
    if (!v.is_string()) throw LoadError("a touch phase is a name, got " + ValueExcerpt(v));
    const std::string s = Lower(v.get<std::string>());
    if (s == "began") return FingerPhase::Down;
    if (s == "moved") return FingerPhase::Moving;
    if (s == "stationary") return FingerPhase::Resting;
    if (s == "ended") return FingerPhase::Lifted;
    if (s == "canceled" || s == "cancelled") return FingerPhase::Cancelled;
    throw LoadError("unknown touch phase " + ValueExcerpt(v) + " (began, moved, stationary, ended, canceled)");
}

// A name that maps to None is refused here, so a misspelt key stops the load instead of pressing
// nothing during play.
InputKey ReadKey(const Json& v) {
    if (!v.is_string()) throw LoadError("a key is a name, got " + ValueExcerpt(v));
    InputKey k = KeyFromName(Lower(v.get<std::string>()));
    if (k == InputKey::None) throw LoadError("unknown key " + ValueExcerpt(v) + " (escape, return, gamepad0, space...)");
    return k;
}

// Only the phase and the position are required; what else is left out keeps the default of Touch.
// `hasDelta` lets the caller tell a missing delta from a written [0, 0].
Touch ReadTouch(const Json& v, bool& hasDelta) {
    if (!v.is_object()) throw LoadError("a touch is an object, got " + ValueExcerpt(v));
    Touch t;
    hasDelta = false;
    bool hasPos = false, hasPhase = false;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        if (k == "id") t.finger = ReadCount(*it, "a touch id", 0);
        else if (k == "phase") t.phase = ReadPhase(*it), hasPhase = true;
        else if (k == "pos") t.position = ReadVector2(*it, "a touch pos"), hasPos = true;
        else if (k == "delta") t.movement = ReadVector2(*it, "a touch delta"), hasDelta = true;
        else if (k == "taps") t.taps = ReadCount(*it, "taps", 1);
        else throw LoadError("unknown touch key " + Quote(k) + " (id, phase, pos, delta, taps)");
    }
    if (!hasPos || !hasPhase) throw LoadError("a touch needs a phase and a pos");
    return t;
}

// Reads a tap's or a drag's start into the event.
void ReadTarget(const Json& v, const char* what, InputScript::Event& e) {
    InputScript::Point p;
    bool named = false;
    ReadPoint(v, what, p, named);
    // A plain screen point needs no Detail and so no allocation. Once an event has a Detail, Fire
    // takes the tap's point from there alone, so the point must then go there.
    if (named || e.detail)
        e.details().point = std::move(p);
    else
        e.position = p.position;
}

// Works in two passes. The loop finds the event's kind and its payload, and the lines after it
// read count, index, hold and pressed. These depend on the kind, and the object yields its keys
// sorted, so "count" is met before "tap".
InputScript::Event ReadEvent(const Json& j) {
    using Event = InputScript::Event;
    if (!j.is_object()) throw LoadError("a line is one JSON object, got " + JsonKindName(j));
    Event e;
    auto t = j.find("t");
    if (t == j.end()) throw LoadError("missing \"t\"");
    e.t = ReadSeconds(*t, false, "\"t\"");
    // Counts the kinds met, as a later one overwrites e.kind; anything but exactly one is refused
    // after the loop.
    int kinds = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = *it;
        if (k == "t" || k == "comment") continue;
        if (k == "tap") {
            e.kind = Event::Tap, ++kinds;
            ReadTarget(v, "\"tap\"", e);
        } else if (k == "key" || k == "keyDown" || k == "keyUp") {
            e.kind = k == "key" ? Event::Key : k == "keyDown" ? Event::KeyDown : Event::KeyUp;
            ++kinds;
            e.key = ReadKey(v);
        } else if (k == "touches") {
            e.kind = Event::Touches, ++kinds;
            if (!v.is_array() || v.empty()) throw LoadError("\"touches\" must be a non-empty array");
            std::vector<Touch>& touches = e.details().touches;
            touches.reserve(v.size());
            for (size_t i = 0; i < v.size(); ++i) {
                // NaN stands for a missing delta until Fire works it out. A script cannot write
                // one itself, since JsonReader refuses NaN.
                bool hasDelta = false;
                try {
                    Touch touch = ReadTouch(v[i], hasDelta);
                    // A finger without a given delta moves by the difference to its last position.
                    if (!hasDelta) touch.movement = Vector2{NAN, NAN};
                    touches.push_back(touch);
                } catch (const LoadError& err) {
                    // Adds the index, from 0, of the touch within its line; Parse then puts the
                    // file and the line in front.
                    throw LoadError("touch " + std::to_string(i) + ": " + err.what());
                }
            }
        } else if (k == "drag") {
            e.kind = Event::Drag, ++kinds;
            if (!v.is_object()) throw LoadError("\"drag\" must be {\"from\", \"to\", \"duration\"}");
            // Made even for a drag between two screen points, because Fire and StepDrags use the
            // detail without checking for it.
            Event::Detail& d = e.details();
            bool from = false, to = false, dur = false;
            // Needed for the call only: a drag's ends stay Points in either form, and ResolvePoint
            // tells them apart.
            bool named = false;
            for (auto f = v.begin(); f != v.end(); ++f) {
                if (f.key() == "from") ReadPoint(*f, "drag \"from\"", d.point, named), from = true;
                else if (f.key() == "to") ReadPoint(*f, "drag \"to\"", d.to, named), to = true;
                else if (f.key() == "duration") d.duration = ReadSeconds(*f, false, "drag \"duration\""), dur = true;
                else if (f.key() == "finger") d.finger = ReadCount(*f, "drag \"finger\"", 0);
                else throw LoadError("unknown drag key " + Quote(f.key()) + " (from, to, duration, finger)");
            }
            if (!from || !to || !dur) throw LoadError("a drag needs from, to and duration");
        } else if (k == "tapText") {
            e.kind = Event::Tap, ++kinds;
            // Becomes an ordinary Tap, so count and hold work with it. Index does not, as the path
            // stays empty.
            e.details().point.text = ReadText(v, "\"tapText\"");
        } else if (k == "pointer") {
            e.kind = Event::Pointer, ++kinds;
            e.position = ReadVector2(v, "\"pointer\"");
        } else if (k == "app") {
            e.kind = Event::AppPause, ++kinds;
            if (!v.is_string() || (v != "pause" && v != "resume"))
                throw LoadError("\"app\" must be \"pause\" or \"resume\", got " + ValueExcerpt(v));
            // The flag is shared with pointer events; here true means paused.
            e.pressed = v == "pause";
        } else if (k == "count" || k == "pressed" || k == "index" || k == "hold") {
            // read below, with their event
        } else {
            throw LoadError("unknown key " + Quote(k) + " (tap, tapText, key, keyDown, keyUp, touches, drag, pointer, app)");
        }
    }
    if (kinds != 1)
        throw LoadError(kinds == 0 ? "no event (tap, tapText, key, touches, drag, pointer, app)" : "more than one event");
    if (auto c = j.find("count"); c != j.end()) {
        if (e.kind != Event::Tap) throw LoadError("\"count\" belongs to a tap");
        e.taps = ReadCount(*c, "\"count\"", 1);
    }
    if (auto i = j.find("index"); i != j.end()) {
        // A tap on a screen point has no detail, and a tap on a text has an empty path; both are
        // refused.
        if (e.kind != Event::Tap || !e.detail || e.detail->point.path.empty())
            throw LoadError("\"index\" belongs to a tap on a path");
        // Catches a line such as {"tap": {"path": "A/B", "index": 1}, "index": 2}, where neither
        // value should silently win.
        if (e.detail->point.index >= 0) throw LoadError("\"index\" is given twice");
        e.detail->point.index = ReadCount(*i, "\"index\"", 0);
    }
    if (auto h = j.find("hold"); h != j.end()) {
        if (e.kind != Event::Tap) throw LoadError("\"hold\" belongs to a tap");
        // Zero is refused because a hold of 0 in the event already means a tap without a hold.
        e.hold = ReadSeconds(*h, true, "\"hold\"");
    }
    if (auto p = j.find("pressed"); p != j.end()) {
        // Refusing other kinds also keeps "pressed" from overwriting the pause flag of an app
        // event.
        if (e.kind != Event::Pointer) throw LoadError("\"pressed\" belongs to a pointer");
        if (!p->is_boolean()) throw LoadError("\"pressed\" must be true or false");
        e.pressed = p->get<bool>();
    } else if (e.kind == Event::Pointer) {
        throw LoadError("a pointer needs \"pressed\"");
    }
    return e;
}

}  // namespace

// The path becomes the name used in load errors and in messages logged during play.
std::unique_ptr<InputScript> InputScript::Load(const std::filesystem::path& file) {
    return Parse(ReadDataFile(file, "the input script", limits::kInputScriptBytes), file.string());
}

// All or nothing: the script is returned only when every line was read. An empty text gives a
// script without events.
std::unique_ptr<InputScript> InputScript::Parse(std::string_view text, std::string fileName) {
    auto script = std::make_unique<InputScript>();
    script->mFileName = fileName;
    // One event a line at most: reserved at once, so the list does not grow twice its size.
    script->mEvents.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // May step one past the end of the text, which is why the loop also breaks when `end` is
        // the text's size. In "a\nb" the second line ends at 3 and leaves pos at 4.
        pos = end + 1;
        ++lineNo;
        // Counting \r as blank lets files with Windows line ends have empty lines. A # starts a
        // comment even when indented, and skipped lines still count in lineNo.
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') {
            if (end == text.size()) break;
            continue;
        }
        const std::string at = fileName + ":" + std::to_string(lineNo) + ":";
        // Each line is read strictly (UTF-8, no key twice, bounded nesting)
        // into a document that lives only while its event is read.
        Json j;
        try {
            j = JsonReader::Document(line);
        } catch (const JsonReader::Error& e) {
            throw LoadError(at + std::to_string(e.offset + 1) + ": syntax error: " + e.what());
        }
        try {
            Event ev = ReadEvent(j);
            // ReadEvent does not know the line; it is kept for errors that only show up during
            // play.
            ev.line = lineNo;
            script->mEvents.push_back(std::move(ev));
        } catch (const LoadError& e) {
            throw LoadError(at + " " + e.what());
        }
        if (end == text.size()) break;
    }
    // Lines need not be in order of time. The stable sort keeps events of equal time in the order
    // they were written, and Poll relies on the order to stop at the first event not yet due.
    std::stable_sort(script->mEvents.begin(), script->mEvents.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    return script;
}

// Looks the target up when the event fires, so it finds the interface as it is then. On failure it
// logs the cause and leaves `out` alone; the caller drops the event and the script goes on.
bool InputScript::ResolvePoint(Engine& engine, const Point& p, const Event& e, Vector2& out) const {
    if (p.path.empty() && p.text.empty()) {
        out = p.position;
        return true;
    }
    std::string error;
    std::optional<Vector2> point = !p.text.empty() ? Input::ScreenPointOfText(engine, p.text, error)
                                   : p.index >= 0  ? Input::ScreenPointOf(engine, p.path, p.index, error)
                                                   : Input::ScreenPointOf(engine, p.path, error);
    if (!point) {
        const std::string what = !p.text.empty() ? "the text \"" + JsonReader::Excerpt(p.text, 60) + "\""
                                 : p.index >= 0  ? Quote(p.path) + " " + std::to_string(p.index)
                                                 : Quote(p.path);
        Log::Error("Input script " + mFileName + " line " + std::to_string(e.line) + ": cannot reach " + what + ": " +
                   error);
        return false;
    }
    out = *point;
    return true;
}

// Holds are timed by `nowTicks` and drags by `now`, the same moment in seconds.
void InputScript::Fire(const Event& e, Input& input, double now, Ticks nowTicks) {
    switch (e.kind) {
        case Event::Tap: {
            Vector2 at;
            // With no path and no text, ResolvePoint hands this position straight back.
            const Point screen{{}, -1, {}, e.position};
            if (!ResolvePoint(input.engine(), e.detail ? e.detail->point : screen, e, at)) break;
            if (e.hold <= 0) {
                input.Tap(at, e.taps);
                break;
            }
            // A held press: the finger rests there until the hold has passed.
            input.SetTouch(Touch{0, at, Vector2::zero(), FingerPhase::Down, e.taps});
            // The touch and the pointer are set together, here and at the release, so that code
            // reading either one sees the press.
            input.SetPointer(at, true);
            // Counted from the frame that fires the event, not from its written time. A hold of
            // 0.5 fired at 2.01 ends in the first frame at or after 2.51.
            mHolds.push_back(ActiveHold{nowTicks + SecondsToTicks(e.hold), at, e.taps});
            break;
        }
        case Event::AppPause: Application::Of(input.engine()).SetPaused(e.pressed); break;
        case Event::Key: input.PressKey(e.key); break;
        case Event::KeyDown: input.HoldKey(e.key); break;
        case Event::KeyUp: input.KeyUp(e.key); break;
        case Event::Pointer: input.SetPointer(e.position, e.pressed); break;
        case Event::Touches: {
            // Fingers by id, so that an event of many touches costs what its touches do.
            std::unordered_map<int, Vector2> last;
            last.reserve(input.touches().size());
            // Must be gathered before UpdateTouches below is given the new touches.
            for (const Touch& old : input.touches()) last[old.finger] = old.position;
            // A copy, as the event is const and keeps its NaN marks.
            std::vector<Touch> touches = e.detail->touches;
            for (Touch& t : touches) {
                if (std::isnan(t.movement.x)) {
                    auto it = last.find(t.finger);
                    // A finger last seen at [100, 200] and now at [110, 200] moves by [10, 0]; one
                    // not seen before moves by zero.
                    t.movement = it == last.end() ? Vector2::zero() : t.position - it->second;
                }
                // The primary pointer follows the first finger, as on a device.
                if (t.finger == 0)
                    input.SetPointer(t.position, t.phase != FingerPhase::Lifted && t.phase != FingerPhase::Cancelled);
            }
            input.UpdateTouches(std::move(touches));
            break;
        }
        case Event::Drag: {
            const Event::Detail& detail = *e.detail;
            // Keeps the address of the event, which lives in mEvents, and starts the clock at this
            // frame's time.
            ActiveDrag d{&e, now, {}, {}, {}};
            // Both ends are found before any touch is sent, so a target that cannot be reached
            // leaves no finger down.
            if (!ResolvePoint(input.engine(), detail.point, e, d.from) ||
                !ResolvePoint(input.engine(), detail.to, e, d.to))
                break;
            d.last = d.from;
            // Only the press is sent now; the first movement comes from StepDrags in the next
            // Poll.
            input.SetTouch(Touch{detail.finger, d.from, Vector2::zero(), FingerPhase::Down, 1});
            if (detail.finger == 0) input.SetPointer(d.from, true);
            mDrags.push_back(d);
            break;
        }
    }
}

// Spreads a drag over frames: Down from Fire, then Moving until the end is reached, then Lifted
// one frame later. Even a duration of 0 takes three polls, one for each phase.
void InputScript::StepDrags(Input& input, double now) {
    for (auto it = mDrags.begin(); it != mDrags.end();) {
        ActiveDrag& d = *it;
        const int finger = d.event->detail->finger;
        if (d.ending) {
            input.SetTouch(Touch{finger, d.to, Vector2::zero(), FingerPhase::Lifted, 1});
            if (finger == 0) input.SetPointer(d.to, false);
            it = mDrags.erase(it);
            continue;
        }
        const double duration = d.event->detail->duration;
        // A drag of 0.5 seconds begun at 4.0 has f = 0.4 at 4.2, so from x 100 to 900 the finger
        // is at 420. A duration of 0 goes straight to 1, which also avoids dividing by it.
        const float f = duration <= 0 ? 1.0f : static_cast<float>(std::min(1.0, (now - d.start) / duration));
        // The end point is used as given, so rounding cannot leave the finger beside it.
        const Vector2 pos = f >= 1.0f ? d.to : d.from + (d.to - d.from) * f;
        input.SetTouch(Touch{finger, pos, pos - d.last, FingerPhase::Moving, 1});
        if (finger == 0) input.SetPointer(pos, true);
        d.last = pos;
        // The finger rests at the end for this frame; the branch above lifts it in the next.
        if (f >= 1.0f) d.ending = true;
        ++it;
    }
}

void InputScript::StepHolds(Input& input, Ticks nowTicks) {
    for (auto it = mHolds.begin(); it != mHolds.end();) {
        if (it->end > nowTicks) {
            ++it;
            continue;
        }
        // Lifts with the tap count of its press, at the point found then, even if the target has
        // moved since.
        input.SetTouch(Touch{0, it->at, Vector2::zero(), FingerPhase::Lifted, it->taps});
        input.SetPointer(it->at, false);
        it = mHolds.erase(it);
    }
}

void InputScript::Poll(Input& input, const Time& time) {
    if (!mStarted) {
        mStarted = true;
        // Steps back to the start of the first polled frame, so an event at t = 0 fires in the
        // first Poll, as does one that falls within that frame.
        mStart = time.realTimeTicks() - time.unscaledFrameTicks();
    }
    // Compared in whole ticks, so an event at a frame's time fires in that frame.
    const Ticks nowTicks = time.realTimeTicks() - mStart;
    const double now = TicksToSeconds(nowTicks);
    // Drags and holds are stepped before new events fire. Otherwise a drag begun in this frame
    // would be pressed and moved at once, and its Down phase would never last a frame.
    StepDrags(input, now);
    StepHolds(input, nowTicks);
    // After a long frame every overdue event fires now, in order, and none is skipped.
    while (mNext < mEvents.size() && SecondsToTicks(mEvents[mNext].t) <= nowTicks)
        Fire(mEvents[mNext++], input, now, nowTicks);
}

}  // namespace zelto
