#pragma once
// A scripted input timeline: JSON Lines, one timed event per line (see
// docs/input-format.md):
//
//   {"t": 1.5, "tap": "Canvas/Menu/StartButton"}
//   {"t": 1.5, "tap": [540, 1200]}
//   {"t": 2.0, "key": "escape"}
//   {"t": 3.0, "touches": [{"id": 0, "phase": "moved", "pos": [540, 1200], "delta": [10, 0]}]}
//   {"t": 4.0, "drag": {"from": [100, 1200], "to": [900, 1200], "duration": 0.5}}
//
// Times are seconds of unscaled time since the script began; an event fires
// in the first frame whose time reaches it. A bad line is a LoadError naming
// the file and the line; a tap on a path that does not lead to a point on
// screen is logged as an error when it comes due.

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
    struct Point {
        std::string path;  // a UI object, resolved when the event comes due
        Vector2 position;  // a screen point, when path is empty
    };
    struct Event {
        enum Kind { Tap, Key, KeyDown, KeyUp, Touches, Drag, Pointer };
        Kind kind = Tap;
        double t = 0;
        int line = 0;
        Point point;           // Tap: where; Drag: from; Pointer: where
        Point to;              // Drag
        double duration = 0;   // Drag
        int finger = 0;        // Drag
        int taps = 1;      // Tap
        bool pressed = false;  // Pointer
        InputKey key = InputKey::None;
        std::vector<Touch> touches;
    };

    // Throws LoadError "FILE:LINE: cause".
    static std::unique_ptr<InputScript> Load(const std::filesystem::path& file);
    static std::unique_ptr<InputScript> Parse(std::string_view text, std::string fileName);

    void Poll(Input& input, const Time& time) override;

    const std::vector<Event>& events() const { return mEvents; }
    // Every event has fired and every drag has ended.
    bool finished() const { return mNext >= mEvents.size() && mDrags.empty(); }
    const std::string& fileName() const { return mFileName; }

private:
    struct ActiveDrag {
        const Event* event;
        double start;
        Vector2 from, to, last;
        bool ending = false;
    };
    bool ResolvePoint(Engine& engine, const Point& p, const Event& e, Vector2& out) const;
    void Fire(const Event& e, Input& input, double now);
    void StepDrags(Input& input, double now);

    std::string mFileName;
    std::vector<Event> mEvents;  // ordered by time, then by line
    size_t mNext = 0;
    bool mStarted = false;
    Ticks mStart = 0;  // the engine's real time when the script began
    std::vector<ActiveDrag> mDrags;
};

}  // namespace zelto
