#pragma once
// Moves on to the next scene of the build after a delay of game time.

#include "zelto/Engine.h"

class AsyncSceneLoader : public zelto::SwitchableComponent {
public:
    float LoadingDelay = 2.0f;  // seconds of scaled game time

    void OnStart() override;

private:
    zelto::Routine LoadNextSceneAfterDelay(float seconds);
};
