#pragma once
// Field of view of a camera, which may be missing (0 then).

namespace zelto {
class Camera;
}

namespace VFX {

class CameraUtil {
public:
    static float GetHorizontalFovRadians(const zelto::Camera* camera);
    static float GetVerticalFovRadians(const zelto::Camera* camera);
};

}  // namespace VFX
