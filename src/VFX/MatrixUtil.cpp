/*
 * Takes view angles, rotation, position and scale out of matrices, and builds matrices from arrays
 * and transforms. Elements are addressed as (row, column): the first three columns hold the axes
 * and the fourth the position.
 */
#include "VFX/MatrixUtil.h"

#include <cmath>
#include <string>

#include "zelto/Log.h"
#include "zelto/Transform.h"

namespace VFX {

namespace {
constexpr float RAD_TO_DEG = 57.29578f;
// The element is 1 / tan(half the angle), so 1 gives 2 * atan(1), about 1.571 radians or 90
// degrees.
float Fov(float element) { return 2.0f * std::atan(1.0f / element); }
}  // namespace

float MatrixUtil::GetHorizontalFovRadians(const zelto::Matrix4& p) { return Fov(p(0, 0)); }
float MatrixUtil::GetVerticalFovRadians(const zelto::Matrix4& p) { return Fov(p(1, 1)); }
float MatrixUtil::GetHorizontalFovDegrees(const zelto::Matrix4& p) { return Fov(p(0, 0)) * RAD_TO_DEG; }
float MatrixUtil::GetVerticalFovDegrees(const zelto::Matrix4& p) { return Fov(p(1, 1)) * RAD_TO_DEG; }

zelto::Matrix4 MatrixUtil::MatrixFromArray(std::span<const float> array) {
    if (array.size() < 16) {
        zelto::Log::Error("MatrixUtil.MatrixFromArray: the array holds " + std::to_string(array.size()) +
                          " floats, 16 are needed; the identity is used.");
        return zelto::Matrix4::identity();
    }
    zelto::Matrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = array[i];  // both column order
    return m;
}

zelto::Matrix4 MatrixUtil::GetFromToMatrix(const zelto::Transform* from, const zelto::Transform* to) {
    const zelto::Matrix4 l = from ? from->toWorldMatrix() : zelto::Matrix4::identity();
    const zelto::Matrix4 w = to ? to->toLocalMatrix() : zelto::Matrix4::identity();
    // The right-hand factor applies first: from's local space to world, then world to to's local
    // space. A null transform stands for world space.
    return w * l;
}

zelto::Quaternion MatrixUtil::GetRotation(const zelto::Matrix4& m) {
    return zelto::Quaternion::Facing({m(0, 2), m(1, 2), m(2, 2)}, {m(0, 1), m(1, 1), m(2, 1)});
}

zelto::Vector3 MatrixUtil::GetPosition(const zelto::Matrix4& m) { return {m(0, 3), m(1, 3), m(2, 3)}; }

zelto::Vector3 MatrixUtil::GetScale(const zelto::Matrix4& m) {
    // A column's length is never negative, so an axis scaled by -2 reads as 2.
    auto length = [&](int c) { return std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c)); };
    return {length(0), length(1), length(2)};
}

}  // namespace VFX
