#pragma once
// The AR camera, looked up once per engine and kept (as a weak reference)
// until it is destroyed: effects ask for it on every frame.

namespace zelto {
class Camera;
class Engine;
}  // namespace zelto

namespace VFX {

class ARCameraUtil {
public:
    // None while the AR engine has no camera.
    static zelto::Camera* GetCamera(zelto::Engine& engine);
};

}  // namespace VFX
