#pragma once
// A stand-alone about scene: fills the first text under it with the title and
// the first rich text with the description of one experience, each time the
// AR engine reports initialized. Return or game-pad button 0 moves on to the
// next scene of the build; escape quits (not in the editor).

#include "framework/AboutScreenSample.h"
#include "trekora/ArTypes.h"
#include "zelto/Engine.h"
#include "zelto/Event.h"

class AboutManager : public zelto::SwitchableComponent {
public:
    // The table is looked up by this value's name.
    AboutScreenSample AboutScreenSampleInfo = AboutScreenSample::ImageTargets;

    // A UI button may be bound to it.
    void LoadNextScene();

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void OnEngineInitialized(trekora::InitError initError);

    zelto::ListenerId mInitializedToken = 0;
};
