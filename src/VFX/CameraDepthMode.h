#pragma once
// Switches on the depth texture of the camera on its object, so that effect
// shaders can read scene depth.

#include "zelto/Component.h"
#include "zelto/render/Camera.h"

namespace VFX {

class CameraDepthMode : public zelto::Component {
public:
    int depthMode = zelto::DEPTH_OUTPUT_DEPTH;  // DepthOutput flags

    void OnCreate() override;
};

}  // namespace VFX
