#pragma once
// Sets the screen orientation for the scene it sits in, when it is created.

#include <cstdint>

#include "zelto/Engine.h"

class SceneOrientation : public zelto::SwitchableComponent {
public:
    enum class Orientation : int32_t {
        AUTOROTATION = 0,
        PORTRAIT = 1,
        LANDSCAPE = 2,  // landscape left
    };

    Orientation sceneOrientation = Orientation::AUTOROTATION;

    void OnCreate() override;
};
