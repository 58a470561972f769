/*
 * Turns queued touch, key and pointer injections into the state that components read for one
 * frame, and finds screen points for taps on UI objects. The injecting calls only append to
 * mPending; BeginFrame, run by an engine hook, clears the old events and hands each entry to
 * Apply, which changes the state. A press or a tap is split in two: Apply performs the first half
 * and leaves the second in mNextFrame, which the next BeginFrame applies first. The lookups at the
 * end read the scenes and the registered UI callbacks and leave the input state alone.
 */
#include "zelto/Input.h"

#include <algorithm>
#include <unordered_map>

#include "zelto/SceneObject.h"
#include "zelto/Scene.h"
#include "zelto/Time.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

ZELTO_ENUM(FingerPhase, "FingerPhase",
           {{"Down", FingerPhase::Down},
            {"Moving", FingerPhase::Moving},
            {"Resting", FingerPhase::Resting},
            {"Lifted", FingerPhase::Lifted},
            {"Cancelled", FingerPhase::Cancelled}});

// Count is not listed: it is no key and only sizes the key sets.
ZELTO_ENUM(InputKey, "InputKey",
           {{"None", InputKey::None},
            {"Escape", InputKey::Escape},
            {"Return", InputKey::Return},
            {"GamePadButton0", InputKey::GamePadButton0},
            {"Space", InputKey::Space}});

namespace {
// Searched in both directions. These names are separate from the registered ones above: "gamepad0"
// here is "GamePadButton0" there.
constexpr std::pair<std::string_view, InputKey> kKeyNames[] = {
    {"escape", InputKey::Escape},
    {"return", InputKey::Return},
    {"gamepad0", InputKey::GamePadButton0},
    {"space", InputKey::Space},
};
}  // namespace

InputKey KeyFromName(std::string_view name) {
    for (auto& [n, k] : kKeyNames)
        if (n == name) return k;
    return InputKey::None;
}

std::string_view KeyName(InputKey key) {
    for (auto& [n, k] : kKeyNames)
        if (k == key) return n;
    // Covers InputKey::None as well as keys without an entry; KeyFromName maps "none" back to None
    // through its own fallback.
    return "none";
}

// ---------------------------------------------------------------------------

Input::Input(Engine& engine) : mEngine(&engine) {
    // The lambda holds `this`, so the destructor must remove the hook, or the engine would call
    // into a dead object.
    mHook = engine.AddHook(FramePhase::Input, [this] { BeginFrame(mEngine->time()); });
}

Input::~Input() { mEngine->RemoveHook(mHook); }

Input& Input::Install(Engine& engine) {
    // A repeated call returns the existing input, which keeps its source, callbacks and held keys.
    if (Input* existing = engine.Get<Input>()) return *existing;
    return engine.Set(std::make_shared<Input>(engine));
}


Touch Input::TouchAt(int index) const {
    // The default Touch has finger 0 and phase Down, so check fingerCount() first to tell it from
    // a real touch.
    if (index < 0 || index >= fingerCount()) return Touch{};
    return mTouches[index];
}

bool Input::PointerWentDown(int button) const {
    return button >= 0 && button < POINTER_BUTTONS && mButtonDown[button];
}
bool Input::PointerHeld(int button) const { return button >= 0 && button < POINTER_BUTTONS && mButtonHeld[button]; }
bool Input::PointerWentUp(int button) const { return button >= 0 && button < POINTER_BUTTONS && mButtonUp[button]; }

// --- injections ---

void Input::Queue(Injection injection) { mPending.push_back(std::move(injection)); }

void Input::SetTouches(std::vector<Touch> touches) {
    Injection i(Injection::Touches);
    i.touches = std::move(touches);
    Queue(std::move(i));
}

void Input::UpdateTouches(std::vector<Touch> touches) {
    Injection i(Injection::SomeTouches);
    i.touches = std::move(touches);
    Queue(std::move(i));
}

void Input::SetTouch(Touch touch) {
    Injection i(Injection::OneTouch);
    i.touch = touch;
    Queue(std::move(i));
}

void Input::PressKey(InputKey key) {
    Injection i(Injection::KeyPress);
    i.key = key;
    Queue(std::move(i));
}

void Input::HoldKey(InputKey key) {
    Injection i(Injection::KeyHold);
    i.key = key;
    Queue(std::move(i));
}

void Input::ReleaseKey(InputKey key) {
    Injection i(Injection::KeyRelease);
    i.key = key;
    Queue(std::move(i));
}

void Input::KeyUp(InputKey key) {
    Injection i(Injection::KeyUpOnly);
    i.key = key;
    Queue(std::move(i));
}

void Input::SetPointer(Vector2 position, bool pressed) {
    Injection i(Injection::PointerMove);
    i.position = position;
    i.pressed = pressed;
    Queue(std::move(i));
}

void Input::SetPointerButton(int button, bool pressed) {
    Injection i(Injection::PointerButton);
    i.button = button;
    i.pressed = pressed;
    Queue(std::move(i));
}

void Input::Tap(Vector2 position, int taps) {
    Injection i(Injection::TapBegin);
    i.position = position;
    i.touch = Touch{0, position, Vector2::zero(), FingerPhase::Down, taps};
    Queue(std::move(i));
}

// Takes effect at once instead of being queued. Clearing mNextFrame also drops the release half of
// a press or tap in progress, and no up event is raised for what was held. The source, the
// callbacks and the touch support flag stay.
void Input::Reset() {
    mPending.clear();
    mNextFrame.clear();
    mTouches.clear();
    mKeyDown = mKeyHeld = mKeyUp = KeySet{};
    mButtonDown = mButtonHeld = mButtonUp = {};
    mPointerPosition = Vector2::zero();
}

// --- the frame ---

void Input::SetButton(int button, bool pressed) {
    if (button < 0 || button >= POINTER_BUTTONS) return;
    // Down and up are raised only on a change, so repeating `pressed = true` each frame gives a
    // single down. A press and a release applied in the same frame leave both events set and the
    // button not held.
    if (pressed && !mButtonHeld[button]) mButtonDown[button] = true;
    if (!pressed && mButtonHeld[button]) mButtonUp[button] = true;
    mButtonHeld[button] = pressed;
}

void Input::Apply(Injection& in) {
    const auto k = static_cast<size_t>(in.key);
    // None is index 0 and would fit the array, so it is refused by name; Count and anything above
    // fail the size test.
    const bool validKey = in.key != InputKey::None && k < mKeyHeld.size();
    switch (in.kind) {
        case Injection::Touches:
            mTouches = std::move(in.touches);
            break;
        case Injection::SomeTouches: {
            // Maps each finger to its place in mTouches, so a batch needs no search per touch.
            // With fingers 3 and 5 present and updates for 5, 7 and 7, the first overwrites index
            // 1, the second is added at index 2 and the third overwrites index 2, because emplace
            // keeps the entry already there.
            std::unordered_map<int, size_t> at;
            at.reserve(mTouches.size() + in.touches.size());
            for (size_t n = 0; n < mTouches.size(); ++n) at.emplace(mTouches[n].finger, n);
            for (const Touch& t : in.touches) {
                auto [it, added] = at.emplace(t.finger, mTouches.size());
                if (added)
                    mTouches.push_back(t);
                else
                    mTouches[it->second] = t;
            }
            break;
        }
        case Injection::OneTouch: {
            auto it = std::find_if(mTouches.begin(), mTouches.end(),
                                   [&](const Touch& t) { return t.finger == in.touch.finger; });
            if (it != mTouches.end())
                *it = in.touch;
            else
                mTouches.push_back(in.touch);
            break;
        }
        case Injection::KeyPress:
            if (!validKey) break;
            // Pressing a key that is already held raises no second down event, but the release
            // queued below still ends the hold in the next frame.
            if (!mKeyHeld[k]) mKeyDown[k] = true;
            mKeyHeld[k] = true;
            {
                Injection release(Injection::KeyRelease);
                release.key = in.key;
                mNextFrame.push_back(std::move(release));
            }
            break;
        case Injection::KeyHold:
            if (!validKey) break;
            if (!mKeyHeld[k]) mKeyDown[k] = true;
            mKeyHeld[k] = true;
            break;
        case Injection::KeyRelease:
            // Releasing a key that is not held does nothing, so a stray release raises no up
            // event.
            if (!validKey || !mKeyHeld[k]) break;
            mKeyHeld[k] = false;
            mKeyUp[k] = true;
            break;
        case Injection::KeyUpOnly:
            if (!validKey) break;
            // Unlike KeyRelease, this raises the up event even when the key was never down.
            mKeyHeld[k] = false;
            mKeyUp[k] = true;
            break;
        case Injection::PointerMove:
            mPointerPosition = in.position;
            SetButton(0, in.pressed);
            break;
        case Injection::PointerButton:
            SetButton(in.button, in.pressed);
            break;
        case Injection::TapBegin: {
            // For a tap applied in frame 1, button 0 goes down and its touch replaces all others.
            // In frame 2 the touch is Lifted and the button goes up; in frame 3 the touch is gone.
            mPointerPosition = in.position;
            SetButton(0, true);
            mTouches.clear();
            mTouches.push_back(in.touch);
            Injection end(Injection::TapEnd);
            end.position = in.position;
            end.touch = in.touch;
            end.touch.phase = FingerPhase::Lifted;
            mNextFrame.push_back(std::move(end));
            break;
        }
        case Injection::TapEnd: {
            mPointerPosition = in.position;
            SetButton(0, false);
            auto it = std::find_if(mTouches.begin(), mTouches.end(),
                                   [&](const Touch& t) { return t.finger == in.touch.finger; });
            // The finger may have vanished since the tap began, for example through Reset-free
            // replacement by SetTouches; it is then added again so that readers still see it
            // Lifted.
            if (it != mTouches.end())
                *it = in.touch;
            else
                mTouches.push_back(in.touch);
            break;
        }
    }
}

void Input::BeginFrame(const Time& time) {
    // Last frame's one-frame events go.
    mKeyDown = mKeyUp = KeySet{};
    mButtonDown = mButtonUp = {};
    // An ended touch has been readable for one full frame by now. This must run before anything is
    // applied, or touches ending in this frame would be erased unseen.
    std::erase_if(mTouches,
                  [](const Touch& t) { return t.phase == FingerPhase::Lifted || t.phase == FingerPhase::Cancelled; });
    for (Touch& t : mTouches) {
        t.phase = FingerPhase::Resting;
        t.movement = Vector2::zero();
    }

    // Second halves of last frame's presses and taps, then the source, then
    // what was injected since the last frame.
    mScratch.swap(mNextFrame);
    // Working on the swapped list leaves mNextFrame empty for the halves that presses and taps add
    // further down; those wait for the next frame.
    for (Injection& in : mScratch) Apply(in);
    mScratch.clear();
    // What the source injects lands in mPending behind the entries already waiting there. It is
    // therefore applied in this frame, after them, and wins where both set the same finger or
    // pointer.
    if (mSource) mSource->Poll(*this, time);
    mScratch.swap(mPending);
    for (Injection& in : mScratch) Apply(in);
    mScratch.clear();
}

// --- paths ---

namespace {

std::optional<Vector2> Place(Engine& engine, SceneObject& go, std::string_view what, std::string& error) {
    const Input* input = engine.Get<Input>();
    // Get is used rather than Of, so a lookup never installs an input. An empty resolver is
    // refused here because calling an empty std::function throws.
    if (!input || !input->pathResolver()) {
        error = "no UI path resolver is registered to place " + std::string(what) + " on screen";
        return std::nullopt;
    }
    auto point = input->pathResolver()(go);
    if (!point) error = std::string(what) + " has no place on screen";
    return point;
}

// Every active object below `t` at `path`, in hierarchy order.
void ActiveAtPath(const Transform& t, std::string_view path, std::vector<SceneObject*>& out) {
    // Without a slash, `part` is the whole path and matching children are results. Otherwise every
    // matching child is searched with the rest of the path: for "Row/Button" with two active Rows
    // of one Button each, both Buttons are found, the first Row's first.
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    for (int i = 0; i < t.childCount(); ++i) {
        SceneObject& child = t.GetChild(i)->sceneObject();
        if (child.name() != part || child.destroyRequested() || !child.activeInTree()) continue;
        if (slash == std::string_view::npos)
            out.push_back(&child);
        else
            ActiveAtPath(child.transform(), path.substr(slash + 1), out);
    }
}

void ActiveAtPath(const Scene& scene, std::string_view path, std::vector<SceneObject*>& out) {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (SceneObject* root : scene.rootObjects()) {
        if (root->name() != first || root->destroyRequested() || !root->activeInTree()) continue;
        if (slash == std::string_view::npos)
            out.push_back(root);
        else
            ActiveAtPath(root->transform(), path.substr(slash + 1), out);
    }
}

}  // namespace

std::optional<Vector2> Input::ScreenPointOf(Engine& engine, std::string_view path, std::string& error) {
    // The persistent scene is asked only when the active scene has no such object.
    SceneObject* go = engine.activeScene().Find(path);
    if (!go) go = engine.persistentScene().Find(path);
    if (!go) {
        error = "no object at '" + std::string(path) + "' in scene '" + engine.activeScene().name() + "'";
        return std::nullopt;
    }
    return Place(engine, *go, "'" + std::string(path) + "'", error);
}

std::optional<Vector2> Input::ScreenPointOf(Engine& engine, std::string_view path, int index, std::string& error) {
    std::vector<SceneObject*> found;
    // Both scenes share one numbering: with two matches in the active scene, index 2 is the first
    // match in the persistent scene.
    ActiveAtPath(engine.activeScene(), path, found);
    ActiveAtPath(engine.persistentScene(), path, found);
    if (index < 0 || index >= static_cast<int>(found.size())) {
        error = "no object " + std::to_string(index) + " at '" + std::string(path) + "' in scene '" +
                engine.activeScene().name() + "': active objects there: " + std::to_string(found.size());
        return std::nullopt;
    }
    return Place(engine, *found[index], "'" + std::string(path) + "' " + std::to_string(index), error);
}

std::optional<Vector2> Input::ScreenPointOfText(Engine& engine, std::string_view text, std::string& error) {
    const Input* input = engine.Get<Input>();
    if (!input || !input->mTextFinder) {
        error = "no UI text finder is registered to find \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    // The finder only picks the object; its position still comes from the path resolver in Place,
    // so both callbacks must be set.
    SceneObject* go = input->mTextFinder(engine, text);
    if (!go) {
        error = "no active UI element shows \"" + std::string(text) + "\" in scene '" + engine.activeScene().name() + "'";
        return std::nullopt;
    }
    return Place(engine, *go, "the element showing \"" + std::string(text) + "\"", error);
}

}  // namespace zelto
