#pragma once
// Input: touches, keys and the pointer, as one engine service.
//
//   auto& input = zelto::Input::Of(engine());
//   if (input.KeyWentUp(zelto::InputKey::Escape)) ...
//   if (input.fingerCount() > 0 && input.TouchAt(0).phase == zelto::FingerPhase::Moving) ...
//
// The state of a frame is built in the engine's input phase (FramePhase::Input):
// last frame's one-frame events are cleared, the source (a scripted timeline
// in headless runs) is polled, then everything injected since the last input
// phase is applied in order. So an injection between two frames shows in the
// next frame, and a source's injections show in the frame that polled it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Engine.h"
#include "zelto/Math.h"

namespace zelto {

class SceneObject;
class Input;
class Time;

enum class FingerPhase { Down, Moving, Resting, Lifted, Cancelled };

struct Touch {
    int finger = 0;
    Vector2 position;       // screen pixels, origin bottom-left
    Vector2 movement;  // movement since the last frame
    FingerPhase phase = FingerPhase::Down;
    int taps = 1;
};

enum class InputKey {
    None,
    Escape,  // the device's back key arrives as escape
    Return,
    GamePadButton0,
    Space,
    Count
};

// "escape", "return", "gamepad0", "space"... (lower case); InputKey::None for an unknown name.
InputKey KeyFromName(std::string_view name);
std::string_view KeyName(InputKey key);

// Feeds the input service once per frame, in the input phase.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(Input& input, const Time& time) = 0;
};

class Input {
public:
    static constexpr int POINTER_BUTTONS = 3;

    explicit Input(Engine& engine);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The current engine's input, created on first use.
    static Input& Of(Engine& engine) { return Install(engine); }
    Engine& engine() const { return *mEngine; }
    // The engine's input, installed if it has none yet.
    static Input& Install(Engine& engine);

    // --- what components read ---
    int fingerCount() const { return static_cast<int>(mTouches.size()); }
    Touch TouchAt(int index) const;
    const std::vector<Touch>& touches() const { return mTouches; }
    bool hasTouch() const { return mHasTouch; }
    bool KeyWentDown(InputKey key) const { return Has(mKeyDown, key); }
    bool KeyHeld(InputKey key) const { return Has(mKeyHeld, key); }
    bool KeyWentUp(InputKey key) const { return Has(mKeyUp, key); }
    bool PointerWentDown(int button) const;
    bool PointerHeld(int button) const;
    bool PointerWentUp(int button) const;
    Vector3 pointerPosition() const { return Vector3::From(mPointerPosition); }

    // --- what sources and tests inject (applied in the next input phase) ---
    // Replaces every touch; afterwards a touch that is not ended carries on as
    // stationary (no movement) until changed, and an ended one goes away.
    void SetTouches(std::vector<Touch> touches);
    // Adds or updates one finger, leaving the others.
    void SetTouch(Touch touch);
    // SetTouch for each, in order, at the cost of one pass over the fingers.
    void UpdateTouches(std::vector<Touch> touches);
    // Down in the next frame, up in the frame after.
    void PressKey(InputKey key);
    // Down and held until released.
    void HoldKey(InputKey key);
    void ReleaseKey(InputKey key);
    // A key-up event alone, for one frame.
    void KeyUp(InputKey key);
    void SetPointer(Vector2 position, bool pressed);
    void SetPointerButton(int button, bool pressed);
    // A one-frame press of the primary pointer with a single touch that
    // begins there, then the release with the touch ended, in the next frame.
    void Tap(Vector2 position, int taps = 1);
    void SetHasTouch(bool supported) { mHasTouch = supported; }
    // Drops all state and pending injections.
    void Reset();

    void SetSource(std::unique_ptr<InputSource> source) { mSource = std::move(source); }
    InputSource* source() const { return mSource.get(); }
    // Hands the source over (to a source that wraps it); the input has none afterwards.
    std::unique_ptr<InputSource> TakeSource() { return std::move(mSource); }

    // --- taps on UI objects by their path of names ---
    // The UI layer tells where an object sits on screen (none when it has no
    // place); the start-up sets it (InstallServices).
    using PathResolver = std::function<std::optional<Vector2>(SceneObject&)>;
    void SetPathResolver(PathResolver resolver) { mPathResolver = std::move(resolver); }
    const PathResolver& pathResolver() const { return mPathResolver; }
    // The screen point of the object at `path` ("Canvas/Menu/StartButton") in the
    // active scene (or the kept-across-loads scene), placed by the engine's
    // input's resolver; none with the cause in `error`.
    static std::optional<Vector2> ScreenPointOf(Engine& engine, std::string_view path, std::string& error);
    // The same for the n-th (from 0) of the active objects at `path`, in
    // hierarchy order: cloned objects all carry the same name.
    static std::optional<Vector2> ScreenPointOf(Engine& engine, std::string_view path, int index, std::string& error);

    // --- taps on UI elements by the text they show ---
    // The UI layer finds the topmost element showing a text (none when no
    // element does); the start-up sets it (InstallServices).
    using TextFinder = std::function<SceneObject*(Engine&, std::string_view text)>;
    void SetTextFinder(TextFinder finder) { mTextFinder = std::move(finder); }
    // The screen point of the element that shows `text`, placed by the path resolver.
    static std::optional<Vector2> ScreenPointOfText(Engine& engine, std::string_view text, std::string& error);

    // The input phase; the service's hook calls it.
    void BeginFrame(const Time& time);

private:
    using KeySet = std::array<bool, static_cast<size_t>(InputKey::Count)>;
    static bool Has(const KeySet& set, InputKey key) {
        auto i = static_cast<size_t>(key);
        return i < set.size() && set[i];
    }
    struct Injection {
        enum Kind { Touches, SomeTouches, OneTouch, KeyPress, KeyHold, KeyRelease, KeyUpOnly, PointerMove, PointerButton, TapBegin, TapEnd };
        explicit Injection(Kind k) : kind(k) {}
        Kind kind;
        InputKey key = InputKey::None;
        int button = 0;
        bool pressed = false;
        Vector2 position;
        Touch touch;
        std::vector<Touch> touches;
    };
    void Apply(Injection& injection);
    void Queue(Injection injection);
    void SetButton(int button, bool pressed);

    Engine* mEngine;
    Engine::HookId mHook = 0;
    std::unique_ptr<InputSource> mSource;
    PathResolver mPathResolver;
    TextFinder mTextFinder;
    std::vector<Injection> mPending;
    std::vector<Injection> mNextFrame;  // second halves of presses and taps
    std::vector<Injection> mScratch;
    std::vector<Touch> mTouches;
    KeySet mKeyDown{}, mKeyHeld{}, mKeyUp{};
    std::array<bool, POINTER_BUTTONS> mButtonDown{}, mButtonHeld{}, mButtonUp{};
    Vector2 mPointerPosition;
    bool mHasTouch = true;
};

}  // namespace zelto
