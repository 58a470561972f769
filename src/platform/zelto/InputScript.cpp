#include "zelto/InputScript.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "zelto/DataFile.h"
#include "zelto/Application.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/Time.h"
#include "zelto/FieldReader.h"

namespace zelto {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Vector2 ReadVector2(const Json& v, const char* what) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw LoadError(std::string(what) + " must be [x, y], got " + v.dump());
    return {v[0].get<float>(), v[1].get<float>()};
}

int ReadInt(const Json& v, const char* what, int min);

std::string ReadText(const Json& v, const std::string& what) {
    if (!v.is_string() || v.get<std::string>().empty()) throw LoadError(what + " must be a non-empty text, got " + v.dump());
    return v.get<std::string>();
}

// A screen point [x, y], a path "A/B/C", or {"path": "A/B/C", "index": 2} or {"text": "Start"}.
InputScript::Point ReadPoint(const Json& v, const char* what) {
    InputScript::Point p;
    if (v.is_string()) {
        p.path = v.get<std::string>();
        if (p.path.empty()) throw LoadError(std::string(what) + " has an empty path");
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "path") p.path = ReadText(*it, std::string(what) + " \"path\"");
            else if (it.key() == "index") p.index = ReadInt(*it, "\"index\"", 0);
            else if (it.key() == "text") p.text = ReadText(*it, std::string(what) + " \"text\"");
            else throw LoadError(std::string("unknown key '") + it.key() + "' in " + what + " (path, index, text)");
        }
        if (p.path.empty() == p.text.empty())
            throw LoadError(std::string(what) + " needs either \"path\" or \"text\"");
        if (p.index >= 0 && p.path.empty()) throw LoadError("\"index\" belongs to a path");
    } else {
        p.position = ReadVector2(v, what);
    }
    return p;
}

FingerPhase ReadPhase(const Json& v) {
    if (!v.is_string()) throw LoadError("a touch phase is a name, got " + v.dump());
    const std::string s = Lower(v.get<std::string>());
    if (s == "began") return FingerPhase::Down;
    if (s == "moved") return FingerPhase::Moving;
    if (s == "stationary") return FingerPhase::Resting;
    if (s == "ended") return FingerPhase::Lifted;
    if (s == "canceled" || s == "cancelled") return FingerPhase::Cancelled;
    throw LoadError("unknown touch phase " + v.dump() + " (began, moved, stationary, ended, canceled)");
}

int ReadInt(const Json& v, const char* what, int min) {
    if (!v.is_number_integer() || v.get<int64_t>() < min || v.get<int64_t>() > 1000000)
        throw LoadError(std::string(what) + " must be an integer of at least " + std::to_string(min) + ", got " +
                        v.dump());
    return v.get<int>();
}

InputKey ReadKey(const Json& v) {
    if (!v.is_string()) throw LoadError("a key is a name, got " + v.dump());
    InputKey k = KeyFromName(Lower(v.get<std::string>()));
    if (k == InputKey::None) throw LoadError("unknown key " + v.dump() + " (escape, return, gamepad0, space...)");
    return k;
}

Touch ReadTouch(const Json& v, bool& hasDelta) {
    if (!v.is_object()) throw LoadError("a touch is an object, got " + v.dump());
    Touch t;
    hasDelta = false;
    bool hasPos = false, hasPhase = false;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        if (k == "id") t.finger = ReadInt(*it, "a touch id", 0);
        else if (k == "phase") t.phase = ReadPhase(*it), hasPhase = true;
        else if (k == "pos") t.position = ReadVector2(*it, "a touch pos"), hasPos = true;
        else if (k == "delta") t.movement = ReadVector2(*it, "a touch delta"), hasDelta = true;
        else if (k == "taps") t.taps = ReadInt(*it, "taps", 1);
        else throw LoadError("unknown touch key '" + k + "' (id, phase, pos, delta, taps)");
    }
    if (!hasPos || !hasPhase) throw LoadError("a touch needs a phase and a pos");
    return t;
}

InputScript::Event ReadEvent(const Json& j) {
    if (!j.is_object()) throw LoadError("a line is one JSON object, got " + JsonKindName(j));
    InputScript::Event e;
    if (!j.contains("t")) throw LoadError("missing \"t\"");
    const Json& t = j["t"];
    if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0)
        throw LoadError("\"t\" must be a number of seconds, at least 0, got " + t.dump());
    e.t = t.get<double>();
    int kinds = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = *it;
        if (k == "t" || k == "comment") continue;
        if (k == "tap") {
            e.kind = InputScript::Event::Tap, ++kinds;
            e.point = ReadPoint(v, "\"tap\"");
        } else if (k == "key" || k == "keyDown" || k == "keyUp") {
            e.kind = k == "key" ? InputScript::Event::Key
                                : k == "keyDown" ? InputScript::Event::KeyDown : InputScript::Event::KeyUp;
            ++kinds;
            e.key = ReadKey(v);
        } else if (k == "touches") {
            e.kind = InputScript::Event::Touches, ++kinds;
            if (!v.is_array() || v.empty()) throw LoadError("\"touches\" must be a non-empty array");
            for (size_t i = 0; i < v.size(); ++i) {
                bool hasDelta = false;
                try {
                    Touch touch = ReadTouch(v[i], hasDelta);
                    // A finger without a given delta moves by the difference to its last position.
                    if (!hasDelta) touch.movement = Vector2{NAN, NAN};
                    e.touches.push_back(touch);
                } catch (const LoadError& err) {
                    throw LoadError("touch " + std::to_string(i) + ": " + err.what());
                }
            }
        } else if (k == "drag") {
            e.kind = InputScript::Event::Drag, ++kinds;
            if (!v.is_object()) throw LoadError("\"drag\" must be {\"from\", \"to\", \"duration\"}");
            bool from = false, to = false, dur = false;
            for (auto d = v.begin(); d != v.end(); ++d) {
                if (d.key() == "from") e.point = ReadPoint(*d, "drag \"from\""), from = true;
                else if (d.key() == "to") e.to = ReadPoint(*d, "drag \"to\""), to = true;
                else if (d.key() == "duration") {
                    if (!d->is_number() || d->get<double>() < 0 || !std::isfinite(d->get<double>()))
                        throw LoadError("drag \"duration\" must be seconds, at least 0");
                    e.duration = d->get<double>(), dur = true;
                } else if (d.key() == "finger") e.finger = ReadInt(*d, "drag \"finger\"", 0);
                else throw LoadError("unknown drag key '" + d.key() + "' (from, to, duration, finger)");
            }
            if (!from || !to || !dur) throw LoadError("a drag needs from, to and duration");
        } else if (k == "tapText") {
            e.kind = InputScript::Event::Tap, ++kinds;
            e.point.text = ReadText(v, "\"tapText\"");
        } else if (k == "pointer") {
            e.kind = InputScript::Event::Pointer, ++kinds;
            e.point.position = ReadVector2(v, "\"pointer\"");
        } else if (k == "app") {
            e.kind = InputScript::Event::AppPause, ++kinds;
            const std::string what = v.is_string() ? v.get<std::string>() : std::string();
            if (what != "pause" && what != "resume")
                throw LoadError("\"app\" must be \"pause\" or \"resume\", got " + v.dump());
            e.pressed = what == "pause";
        } else if (k == "count" || k == "pressed" || k == "index" || k == "hold") {
            // read below, with their event
        } else {
            throw LoadError("unknown key '" + k + "' (tap, tapText, key, keyDown, keyUp, touches, drag, pointer, app)");
        }
    }
    if (kinds != 1)
        throw LoadError(kinds == 0 ? "no event (tap, tapText, key, touches, drag, pointer, app)" : "more than one event");
    if (j.contains("count")) {
        if (e.kind != InputScript::Event::Tap) throw LoadError("\"count\" belongs to a tap");
        e.taps = ReadInt(j["count"], "\"count\"", 1);
    }
    if (j.contains("index")) {
        if (e.kind != InputScript::Event::Tap || e.point.path.empty())
            throw LoadError("\"index\" belongs to a tap on a path");
        if (e.point.index >= 0) throw LoadError("\"index\" is given twice");
        e.point.index = ReadInt(j["index"], "\"index\"", 0);
    }
    if (j.contains("hold")) {
        if (e.kind != InputScript::Event::Tap) throw LoadError("\"hold\" belongs to a tap");
        const Json& h = j["hold"];
        if (!h.is_number() || !std::isfinite(h.get<double>()) || h.get<double>() <= 0)
            throw LoadError("\"hold\" must be seconds, more than 0, got " + h.dump());
        e.hold = h.get<double>();
    }
    if (j.contains("pressed")) {
        if (e.kind != InputScript::Event::Pointer) throw LoadError("\"pressed\" belongs to a pointer");
        if (!j["pressed"].is_boolean()) throw LoadError("\"pressed\" must be true or false");
        e.pressed = j["pressed"].get<bool>();
    } else if (e.kind == InputScript::Event::Pointer) {
        throw LoadError("a pointer needs \"pressed\"");
    }
    return e;
}

}  // namespace

std::unique_ptr<InputScript> InputScript::Load(const std::filesystem::path& file) {
    return Parse(ReadDataFile(file, "the input script", limits::kInputScriptBytes), file.string());
}

std::unique_ptr<InputScript> InputScript::Parse(std::string_view text, std::string fileName) {
    auto script = std::make_unique<InputScript>();
    script->mFileName = fileName;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') {
            if (end == text.size()) break;
            continue;
        }
        try {
            Json j;
            try {
                j = Json::parse(line);
            } catch (const Json::parse_error& e) {
                throw LoadError(std::string("not JSON: ") + e.what());
            }
            Event ev = ReadEvent(j);
            ev.line = lineNo;
            script->mEvents.push_back(std::move(ev));
        } catch (const LoadError& e) {
            throw LoadError(fileName + ":" + std::to_string(lineNo) + ": " + e.what());
        }
        if (end == text.size()) break;
    }
    std::stable_sort(script->mEvents.begin(), script->mEvents.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    return script;
}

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
        const std::string what = !p.text.empty() ? "the text \"" + p.text + "\""
                                 : p.index >= 0  ? "'" + p.path + "' " + std::to_string(p.index)
                                                 : "'" + p.path + "'";
        Log::Error("Input script " + mFileName + " line " + std::to_string(e.line) + ": cannot reach " + what + ": " +
                   error);
        return false;
    }
    out = *point;
    return true;
}

void InputScript::Fire(const Event& e, Input& input, double now, Ticks nowTicks) {
    switch (e.kind) {
        case Event::Tap: {
            Vector2 at;
            if (!ResolvePoint(input.engine(), e.point, e, at)) break;
            if (e.hold <= 0) {
                input.Tap(at, e.taps);
                break;
            }
            // A held press: the finger rests there until the hold has passed.
            input.SetTouch(Touch{0, at, Vector2::zero(), FingerPhase::Down, e.taps});
            input.SetPointer(at, true);
            mHolds.push_back(ActiveHold{nowTicks + SecondsToTicks(e.hold), at, e.taps});
            break;
        }
        case Event::AppPause: Application::Of(input.engine()).SetPaused(e.pressed); break;
        case Event::Key: input.PressKey(e.key); break;
        case Event::KeyDown: input.HoldKey(e.key); break;
        case Event::KeyUp: input.KeyUp(e.key); break;
        case Event::Pointer: input.SetPointer(e.point.position, e.pressed); break;
        case Event::Touches:
            for (Touch t : e.touches) {
                if (std::isnan(t.movement.x)) {
                    t.movement = Vector2::zero();
                    for (const Touch& old : input.touches())
                        if (old.finger == t.finger) t.movement = t.position - old.position;
                }
                input.SetTouch(t);
                // The primary pointer follows the first finger, as on a device.
                if (t.finger == 0)
                    input.SetPointer(t.position, t.phase != FingerPhase::Lifted && t.phase != FingerPhase::Cancelled);
            }
            break;
        case Event::Drag: {
            ActiveDrag d{&e, now, {}, {}, {}};
            if (!ResolvePoint(input.engine(), e.point, e, d.from) || !ResolvePoint(input.engine(), e.to, e, d.to)) break;
            d.last = d.from;
            input.SetTouch(Touch{e.finger, d.from, Vector2::zero(), FingerPhase::Down, 1});
            if (e.finger == 0) input.SetPointer(d.from, true);
            mDrags.push_back(d);
            break;
        }
    }
}

void InputScript::StepDrags(Input& input, double now) {
    for (auto it = mDrags.begin(); it != mDrags.end();) {
        ActiveDrag& d = *it;
        const int finger = d.event->finger;
        if (d.ending) {
            input.SetTouch(Touch{finger, d.to, Vector2::zero(), FingerPhase::Lifted, 1});
            if (finger == 0) input.SetPointer(d.to, false);
            it = mDrags.erase(it);
            continue;
        }
        const double duration = d.event->duration;
        const float f = duration <= 0 ? 1.0f : static_cast<float>(std::min(1.0, (now - d.start) / duration));
        const Vector2 pos = f >= 1.0f ? d.to : d.from + (d.to - d.from) * f;
        input.SetTouch(Touch{finger, pos, pos - d.last, FingerPhase::Moving, 1});
        if (finger == 0) input.SetPointer(pos, true);
        d.last = pos;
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
        input.SetTouch(Touch{0, it->at, Vector2::zero(), FingerPhase::Lifted, it->taps});
        input.SetPointer(it->at, false);
        it = mHolds.erase(it);
    }
}

void InputScript::Poll(Input& input, const Time& time) {
    if (!mStarted) {
        mStarted = true;
        mStart = time.realTimeTicks() - time.unscaledFrameTicks();
    }
    // Compared in whole ticks, so an event at a frame's time fires in that frame.
    const Ticks nowTicks = time.realTimeTicks() - mStart;
    const double now = TicksToSeconds(nowTicks);
    StepDrags(input, now);
    StepHolds(input, nowTicks);
    while (mNext < mEvents.size() && SecondsToTicks(mEvents[mNext].t) <= nowTicks)
        Fire(mEvents[mNext++], input, now, nowTicks);
}

}  // namespace zelto
