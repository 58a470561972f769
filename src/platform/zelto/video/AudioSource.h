#pragma once
// An audio source: where a sound track plays. No sound device is driven
// here; the source keeps the state a device would follow (playing, paused)
// and how long it has played, so that what it would be heard doing can be
// checked.

#include "zelto/Component.h"

namespace zelto {

class AudioSource : public SwitchableComponent {
public:
    // --- used by the player that feeds it ---
    void Begin() { mRunning = true; }
    void End() { mRunning = false; }
    // Played time moves on only while it runs and is not held.
    void Advance(double seconds) {
        if (audible()) mPlayedSeconds += seconds;
    }

    // Holds the sound where it is, or lets it go on.
    void Hold() { mHeld = true; }
    void Release() { mHeld = false; }

    bool held() const { return mHeld; }
    bool running() const { return mRunning; }
    bool audible() const { return mRunning && !mHeld && activeAndEnabled(); }
    double playedSeconds() const { return mPlayedSeconds; }

private:
    bool mRunning = false;
    bool mHeld = false;
    double mPlayedSeconds = 0;
};

}  // namespace zelto
