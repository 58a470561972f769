#pragma once
// A scripted input timeline: JSON Lines, one timed event per line (see
// docs/input-format.md):
//
//   {"t": 1.5, "tap": "Canvas/Menu/StartButton"}
//   {"t": 1.5, "tap": [540, 1200]}
//   {"t": 2.0, "key": "escape"}
//   {"t": 3.0, "touches": [{"id": 0, "phase": "moved", "pos": [540, 1200], "delta": [10, 0]}]}
//   {"t": 4.0, "drag": {"from": [100, 1200], "to": [900, 1200], "duration": 0.5}}
//   {"t": 5.0, "tap": "Canvas/List/Button", "index": 2}
//   {"t": 6.0, "tapText": "Start", "hold": 0.5}
//   {"t": 7.0, "app": "pause"}
//
// Times are seconds of unscaled time since the script began; an event fires
// in the first frame whose time reaches it. A bad line is a LoadError naming
// the file and the line; a tap on a path that does not lead to a point on
// screen is logged as an error when it comes due.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Input.h"
#include "zelto/Math.h"
#include "zelto/Time.h"
#include "zelto/TypeRegistry.h"  // LoadError

namespace zelto {

class InputScript : public InputSource {
public:
    // Resolved when the event comes due.
    struct Point {
        std::string path;  // an object by its path of names
        int index = -1;    // the n-th (from 0) active object at the path; -1: the first found
        std::string text;  // a UI element by the text it shows, when path is empty
        Vector2 position;  // a screen point, when path and text are empty
    };
    // One line's event. A script may hold millions, so what only some
    // kinds need (names of targets, a drag's end, touches) is kept apart.
    struct Event {
        enum Kind : uint8_t { Tap, Key, KeyDown, KeyUp, Touches, Drag, Pointer, AppPause };
        struct Detail {
            Point point;  // Tap, Drag: a target by path or text (Drag: from)
            Point to;     // Drag
            double duration = 0;  // Drag
            int finger = 0;       // Drag
            std::vector<Touch> touches;
        };
        double t = 0;
        double hold = 0;       // Tap: seconds the press lasts; 0: one frame
        Vector2 position;      // Tap without a detail: where; Pointer: where
        int line = 0;
        int taps = 1;          // Tap
        Kind kind = Tap;
        bool pressed = false;  // Pointer; AppPause: paused (true) or resumed
        InputKey key = InputKey::None;
        std::unique_ptr<Detail> detail;  // Touches and Drag always; Tap on a path or a text

        Detail& details() {
            if (!detail) detail = std::make_unique<Detail>();
            return *detail;
        }
    };

    // Throws LoadError "FILE:LINE: cause".
    static std::unique_ptr<InputScript> Load(const std::filesystem::path& file);
    static std::unique_ptr<InputScript> Parse(std::string_view text, std::string fileName);

    void Poll(Input& input, const Time& time) override;

    const std::vector<Event>& events() const { return mEvents; }
    // Every event has fired and every drag and held press has ended.
    bool finished() const { return mNext >= mEvents.size() && mDrags.empty() && mHolds.empty(); }
    const std::string& fileName() const { return mFileName; }

private:
    struct ActiveDrag {
        const Event* event;
        double start;
        Vector2 from, to, last;
        bool ending = false;
    };
    struct ActiveHold {
        Ticks end;  // released in the first frame that reaches it
        Vector2 at;
        int taps;
    };
    bool ResolvePoint(Engine& engine, const Point& p, const Event& e, Vector2& out) const;
    void Fire(const Event& e, Input& input, double now, Ticks nowTicks);
    void StepDrags(Input& input, double now);
    void StepHolds(Input& input, Ticks nowTicks);

    std::string mFileName;
    std::vector<Event> mEvents;  // ordered by time, then by line
    size_t mNext = 0;
    bool mStarted = false;
    Ticks mStart = 0;  // the engine's real time when the script began
    std::vector<ActiveDrag> mDrags;
    std::vector<ActiveHold> mHolds;
};

}  // namespace zelto
