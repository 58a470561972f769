#pragma once
// Field of view, position, rotation and scale read from 4x4 matrices
// (element mRC in row R and column C; the translation is column 3).

#include <span>

#include "zelto/Math.h"

namespace zelto {
class Transform;
}

namespace VFX {

class MatrixUtil {
public:
    static float GetHorizontalFovRadians(const zelto::Matrix4& projectionMatrix);
    static float GetVerticalFovRadians(const zelto::Matrix4& projectionMatrix);
    static float GetHorizontalFovDegrees(const zelto::Matrix4& projectionMatrix);
    static float GetVerticalFovDegrees(const zelto::Matrix4& projectionMatrix);
    // The first 16 floats in column order; with fewer, the identity and an
    // error rather than a read past the end.
    static zelto::Matrix4 MatrixFromArray(std::span<const float> array);
    // Maps coordinates local to `from` into coordinates local to `to`; a
    // missing transform counts as the world.
    static zelto::Matrix4 GetFromToMatrix(const zelto::Transform* from, const zelto::Transform* to);
    // Forward along column 2, up as close to column 1 as that allows.
    static zelto::Quaternion GetRotation(const zelto::Matrix4& matrix);
    static zelto::Vector3 GetPosition(const zelto::Matrix4& matrix);
    // The lengths of columns 0, 1 and 2: the scale along each axis.
    static zelto::Vector3 GetScale(const zelto::Matrix4& matrix);
};

}  // namespace VFX
