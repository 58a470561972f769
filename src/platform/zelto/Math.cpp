/*
 * Implements the larger operations of the vector, quaternion, matrix, colour and random types.
 * Matrices are stored by column, m[col * 4 + row], and multiply column vectors, so in a product
 * the right-hand factor acts first. Angles go in and out in degrees and are turned into radians
 * inside. Quaternions become matrices through Rotate and come back through FromBasis, which Facing
 * and Matrix4::rotation share. Many degenerate inputs, such as a zero axis or a singular matrix,
 * give a zero or identity result instead of a division by zero. The random shapes draw on NextBits
 * through value(), so a seed and the sequence of calls fix the results.
 */
#include "zelto/Math.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

namespace zelto {

namespace {

// Being noreturn lets the index operators end in this call without returning a reference after it.
[[noreturn]] void ThrowIndex(const char* type) {
    throw std::out_of_range(std::string("invalid ") + type + " index");
}

// Builds a quaternion from an orthonormal basis given as columns (Shepperd's method:
// picks the largest diagonal term so the square root never sees a tiny argument).
Quaternion FromBasis(Vector3 c0, Vector3 c1, Vector3 c2) {
    const float m00 = c0.x, m10 = c0.y, m20 = c0.z;
    const float m01 = c1.x, m11 = c1.y, m21 = c1.z;
    const float m02 = c2.x, m12 = c2.y, m22 = c2.z;
    // For a unit quaternion the trace equals 4w^2 - 1, so a positive trace means |w| is above 0.5
    // and dividing by it is well conditioned.
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        // s is 4w, and m21 - m12 is 4wx, so the quotient gives x. For the identity the trace is 3,
        // s is 4 and w comes out as 1.
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        // Here s is 4x. A half turn about x has the diagonal 1, -1, -1, so the trace is -1, s is 4
        // and x comes out as 1. The next two branches do the same for y and z.
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    // Takes out the rounding left by the divisions and by columns that are not exactly unit
    // length.
    return Quaternion::Normalize(q);
}

Quaternion Scaled(Quaternion q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
Quaternion Added(Quaternion a, Quaternion b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// Maps degrees to [0, 360); values that round up to 360 in float become 0.
float WrapDegrees(double deg) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below. A tiny
    // negative such as -1e-9 becomes just under 360, which the cast to float rounds up to 360; the
    // last line turns that into 0.
    double wrapped = std::fmod(deg, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    const float f = static_cast<float>(wrapped);
    return f >= 360.0f ? 0.0f : f;
}

}  // namespace

float math::Round(float f) {
    const float floor = std::floor(f);
    const float frac = f - floor;  // exact for floats
    float result;
    if (frac < 0.5f) {
        result = floor;
    } else if (frac > 0.5f) {
        result = floor + 1.0f;
    } else {
        // The remainder of an odd negative floor is -1, so the test is against 0 rather than 1:
        // for -2.5 the floor is -3, which is odd, and the result is -2.
        result = std::fmod(floor, 2.0f) == 0.0f ? floor : floor + 1.0f;
    }
    // Keeps the sign of negative inputs that round to zero (-0.5 -> -0).
    return std::copysign(result, f);
}

// ---- Vector2 ----

float& Vector2::operator[](int i) {
    switch (i) {
        case 0: return x;
        case 1: return y;
    }
    ThrowIndex("Vector2");
}
// Casts const away to reuse the switch above; the reference is read and not written, so a const
// object stays unchanged.
float Vector2::operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

Vector2 Vector2::normalized() const {
    const float mag = length();
    return mag > MIN_NORMALIZE_LENGTH ? *this / mag : zero();
}

float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).length(); }

// Returns the unsigned angle, 0 to 180. For (1, 0) and (0, 2) denom is 2 and the dot product 0,
// which gives 90. The clamp matters because rounding can push the ratio just past 1, where acos
// returns NaN.
float Vector2::Angle(Vector2 from, Vector2 to) {
    const float denom = std::sqrt(from.lengthSquared() * to.lengthSquared());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(math::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * math::RAD_TO_DEG;
}

Vector2 Vector2::ClampLength(Vector2 v, float maxLength) {
    // Comparing squares spares the square root for vectors that are already short enough.
    return v.lengthSquared() > maxLength * maxLength ? v.normalized() * maxLength : v;
}

Vector2 Vector2::StepTowards(Vector2 current, Vector2 target, float maxStep) {
    const Vector2 to = target - current;
    const float distSq = to.lengthSquared();
    // Returning target itself makes the last step land exactly, without rounding. The sign test
    // keeps a negative maxStep, whose square is positive, from snapping to the target; it moves
    // away from it instead. From (0, 0) to (3, 4) with a step of 2.5, 25 exceeds 6.25 and the
    // result is (1.5, 2).
    if (distSq == 0.0f || (maxStep >= 0.0f && distSq <= maxStep * maxStep)) {
        return target;
    }
    return current + to / std::sqrt(distSq) * maxStep;
}

// ---- Vector3 ----

float& Vector3::operator[](int i) {
    switch (i) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
    }
    ThrowIndex("Vector3");
}
float Vector3::operator[](int i) const { return const_cast<Vector3&>(*this)[i]; }

Vector3 Vector3::normalized() const {
    const float mag = length();
    // Facing and RotationBetween compare the result with zero to detect a direction too short to
    // use, so this fallback has to stay the zero vector.
    return mag > MIN_NORMALIZE_LENGTH ? *this / mag : zero();
}

float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).length(); }

float Vector3::Angle(Vector3 from, Vector3 to) {
    const float denom = std::sqrt(from.lengthSquared() * to.lengthSquared());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(math::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * math::RAD_TO_DEG;
}

float Vector3::AngleAbout(Vector3 from, Vector3 to, Vector3 axis) {
    const float angle = Angle(from, to);
    // The cross product points along the axis for a counter-clockwise turn seen from the axis tip:
    // x to y about z gives 90, about -z gives -90. For opposite vectors it vanishes and the angle
    // stays at +180.
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Vector3::ClampLength(Vector3 v, float maxLength) {
    return v.lengthSquared() > maxLength * maxLength ? v.normalized() * maxLength : v;
}

Vector3 Vector3::StepTowards(Vector3 current, Vector3 target, float maxStep) {
    const Vector3 to = target - current;
    const float distSq = to.lengthSquared();
    if (distSq == 0.0f || (maxStep >= 0.0f && distSq <= maxStep * maxStep)) {
        return target;
    }
    return current + to / std::sqrt(distSq) * maxStep;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onto) {
    const float lengthSq = Dot(onto, onto);
    // Dividing by the squared length lets onto have any length: (3, 4, 0) onto (2, 0, 0) has dot
    // product 6 over 4, and 1.5 times onto is (3, 0, 0).
    if (lengthSq < math::SMALLEST_POSITIVE) return zero();
    return onto * (Dot(v, onto) / lengthSq);
}

Vector3 Vector3::FlattenOnPlane(Vector3 v, Vector3 planeNormal) {
    const float lengthSq = Dot(planeNormal, planeNormal);
    // A zero normal describes no plane, so nothing is removed. Otherwise the normal may have any
    // length: (3, 4, 0) with the normal (0, 2, 0) loses (0, 4, 0) and leaves (3, 0, 0).
    if (lengthSq < math::SMALLEST_POSITIVE) return v;
    return v - planeNormal * (Dot(v, planeNormal) / lengthSq);
}

// ---- Vector4 ----

float& Vector4::operator[](int i) {
    switch (i) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        case 3: return w;
    }
    ThrowIndex("Vector4");
}
float Vector4::operator[](int i) const { return const_cast<Vector4&>(*this)[i]; }

Vector4 Vector4::normalized() const {
    const float mag = length();
    return mag > MIN_NORMALIZE_LENGTH ? *this / mag : zero();
}

float Vector4::Distance(Vector4 a, Vector4 b) { return (a - b).length(); }

// ---- Quaternion ----

Vector3 operator*(Quaternion q, Vector3 v) {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part: cheaper than q * v * q^-1.
    const Vector3 u{q.x, q.y, q.z};
    // The short form holds for unit quaternions, and q is not normalised here. For 90 degrees
    // about z and v = (1, 0, 0), t is (0, 1.414, 0), q.w * t adds (0, 1, 0), the last cross
    // product adds (-1, 0, 0), and the sum is (0, 1, 0).
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

Quaternion Quaternion::AroundAxis(float angle, Vector3 axis) {
    const float mag = axis.length();
    if (mag < MIN_NORMALIZE_LENGTH) return identity();
    const float half = angle * math::DEG_TO_RAD * 0.5f;
    // Folding 1 / mag into the sine normalises the axis in the same multiplication, so callers may
    // pass an axis of any usable length.
    const Vector3 a = axis * (std::sin(half) / mag);
    return {a.x, a.y, a.z, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // The rightmost factor acts first: z, then x, then y. eulerAngles takes apart exactly this
    // order, so the two must change together.
    return AroundAxis(y, Vector3::up()) * AroundAxis(x, Vector3::right()) * AroundAxis(z, Vector3::forward());
}

Vector3 Quaternion::eulerAngles() const {
    // The matrix entries below are written for a unit quaternion and would be scaled wrongly
    // without this.
    const Quaternion q = Normalize(*this);
    // Double precision keeps angles stable near the poles.
    const double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    // Entries of R = Ry * Rx * Rz: m12 = -sin(ex), m02/m22 carry ey, m10/m11 carry ez.
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double m20 = 2.0 * (qx * qz - qw * qy);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    // The root is never negative, so ex lies between -90 and 90 before wrapping. A pitch of -30 is
    // returned as 330, and Euler(120, 0, 0) comes back as the equal rotation (60, 180, 180).
    const double cosX = std::sqrt(m02 * m02 + m22 * m22);
    const double ex = std::atan2(-m12, cosX);
    double ey, ez;
    // Near the poles m02, m22, m10 and m11 all shrink towards zero, and atan2 would turn their
    // rounding noise into arbitrary angles.
    if (cosX > 1e-5) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: y and z spin about the same axis, so put it all in y.
        ey = std::atan2(-m20, m00);
        ez = 0.0;
    }
    constexpr double RAD_TO_DEG_EXACT = 180.0 / 3.14159265358979323846;
    return {WrapDegrees(ex * RAD_TO_DEG_EXACT), WrapDegrees(ey * RAD_TO_DEG_EXACT), WrapDegrees(ez * RAD_TO_DEG_EXACT)};
}

void Quaternion::GetAngleAndAxis(float& angle, Vector3& axis) const {
    const Quaternion q = Normalize(*this);
    // The range is 0 to 360: a negative w gives more than 180, because the sign of the quaternion
    // is not changed first.
    angle = 2.0f * std::acos(math::Clamp(q.w, -1.0f, 1.0f)) * math::RAD_TO_DEG;
    const float s = std::sqrt(math::Max(0.0f, 1.0f - q.w * q.w));
    // s is the sine of half the angle. Near no turn, or a full one, the vector part is too small
    // to give a direction, so right stands in as a unit axis.
    axis = s > 1e-6f ? Vector3{q.x / s, q.y / s, q.z / s} : Vector3::right();
}

Quaternion Quaternion::RotationBetween(Vector3 from, Vector3 to) {
    const Vector3 f = from.normalized();
    const Vector3 t = to.normalized();
    if (f == Vector3::zero() || t == Vector3::zero()) return identity();
    const float d = Vector3::Dot(f, t);
    if (d >= 1.0f - 1e-6f) return identity();
    // Must come before the general case, whose divisor goes to zero as d nears -1.
    if (d <= -1.0f + 1e-6f) {
        // Opposite: any perpendicular axis works for the half turn.
        Vector3 axis = Vector3::Cross(Vector3::right(), f);
        // The first cross product vanishes when f lies along the x axis; up is then perpendicular
        // to f. AroundAxis normalises whichever axis is used.
        if (axis.lengthSquared() < 1e-6f) axis = Vector3::Cross(Vector3::up(), f);
        return AroundAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(f, t);
    // With d the cosine of the angle, s is twice the cosine of half the angle. Dividing the cross
    // product, whose length is the sine, by s leaves the sine of the half angle. At a right angle
    // d is 0, s is 1.414 and w is 0.707.
    const float s = std::sqrt((1.0f + d) * 2.0f);
    return Normalize({c.x / s, c.y / s, c.z / s, s * 0.5f});
}

Quaternion Quaternion::Facing(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    const Vector3 r = Vector3::Cross(up.normalized(), f);
    // An up that is zero or parallel to the direction leaves the roll open, so the shortest turn
    // from the forward axis is used.
    if (r.lengthSquared() < 1e-10f) return RotationBetween(Vector3::forward(), f);
    const Vector3 right = r.normalized();
    // The columns are where x, y and z end up. The middle one is recomputed rather than taken from
    // up, which need not be perpendicular to f.
    return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::Inverse(Quaternion q) {
    const float n = Dot(q, q);
    if (n < math::SMALLEST_POSITIVE) return identity();
    // Dividing the conjugate by the squared length also inverts quaternions that are not unit: (0,
    // 0, 0, 2) has n = 4 and gives w = 0.5.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(Quaternion q) {
    const float mag = std::sqrt(Dot(q, q));
    if (mag < math::SMALLEST_POSITIVE) return identity();
    return Scaled(q, 1.0f / mag);
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the absolute value picks the shorter angle, at most 180.
    // The minimum keeps rounding from pushing acos out of its domain.
    const float d = math::Min(math::Abs(Dot(a, b)), 1.0f);
    // Rotations less than about 0.16 degrees apart count as equal, since acos is imprecise this
    // close to 1. TurnTowards relies on the exact 0 to stop at its target.
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * math::RAD_TO_DEG;
}

Quaternion Quaternion::SlerpRaw(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    if (d < 0.0f) {  // take the short way round
        b = Scaled(b, -1.0f);
        d = -d;
    }
    // Below about 3.6 degrees of rotation sinTheta is too small to divide by, so this blends along
    // the straight line a + (b - a) * t and normalises.
    if (d > 0.9995f) return Normalize(Added(a, Scaled(Added(b, Scaled(a, -1.0f)), t)));
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    // The weights follow the arc at constant speed: with theta at 60 degrees and t = 0.5 both are
    // 0.577. t is not limited here, so values outside 0 to 1 carry on past the ends.
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Normalize(Added(Scaled(a, wa), Scaled(b, wb)));
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpRaw(a, b, math::ClampToUnit(t));
}

Quaternion Quaternion::LerpRaw(Quaternion a, Quaternion b, float t) {
    if (Dot(a, b) < 0.0f) b = Scaled(b, -1.0f);
    // Cheaper than the arc, with the same path between the ends but a speed that varies along it.
    return Normalize(Added(Scaled(a, 1.0f - t), Scaled(b, t)));
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    return LerpRaw(a, b, math::ClampToUnit(t));
}

Quaternion Quaternion::TurnTowards(Quaternion from, Quaternion to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // The minimum prevents overshoot: 90 degrees apart with a limit of 30 gives t = 1/3. A
    // negative limit gives a negative t, which turns away from the target; Slerp would clamp it to
    // 0.
    return SlerpRaw(from, to, math::Min(1.0f, maxDegrees / angle));
}

// ---- Matrix4 ----

Matrix4 Matrix4::FromColumns(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3) {
    Matrix4 r;
    r.ReplaceColumn(0, c0);
    r.ReplaceColumn(1, c1);
    r.ReplaceColumn(2, c2);
    r.ReplaceColumn(3, c3);
    return r;
}

Matrix4 Matrix4::Translate(Vector3 v) {
    Matrix4 r = identity();
    // Elements 12 to 14 are the top of the fourth column, which a point's w of 1 adds in.
    r.m[12] = v.x;
    r.m[13] = v.y;
    r.m[14] = v.z;
    return r;
}

Matrix4 Matrix4::Rotate(Quaternion q) {
    // Dividing by the norm keeps slightly denormalised quaternions a pure rotation.
    const float n = Quaternion::Dot(q, q);
    // A zero quaternion gives s = 0, so all products vanish and the result is the identity.
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    const float xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
    const float xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
    const float wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
    Matrix4 r = identity();
    r(0, 0) = 1.0f - (yy + zz);
    r(0, 1) = xy - wz;
    r(0, 2) = xz + wy;
    r(1, 0) = xy + wz;
    r(1, 1) = 1.0f - (xx + zz);
    r(1, 2) = yz - wx;
    r(2, 0) = xz - wy;
    r(2, 1) = yz + wx;
    r(2, 2) = 1.0f - (xx + yy);
    return r;
}

Matrix4 Matrix4::Scale(Vector3 v) {
    Matrix4 r = identity();
    r.m[0] = v.x;
    r.m[5] = v.y;
    r.m[10] = v.z;
    return r;
}

Matrix4 Matrix4::Compose(Vector3 pos, Quaternion rot, Vector3 scale) {
    Matrix4 r = Rotate(rot);
    // Scaling the columns equals multiplying by a scale matrix on the right, without the full
    // product. A point is therefore scaled first, then rotated, then moved.
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r.m[12] = pos.x;
    r.m[13] = pos.y;
    r.m[14] = pos.z;
    return r;
}

Matrix4 Matrix4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovDegrees * math::DEG_TO_RAD * 0.5f);
    const float depth = zNear - zFar;
    Matrix4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // The view looks along negative z, and w becomes -z, so the divide maps near to -1 and far to
    // 1. With near 1 and far 3 this entry is -2 and the next -3: z = -1 gives -1 / 1, and z = -3
    // gives 3 / 3. Entries not set here have to start at zero.
    r(2, 2) = (zFar + zNear) / depth;
    r(2, 3) = 2.0f * zFar * zNear / depth;
    r(3, 2) = -1.0f;
    return r;
}

Matrix4 Matrix4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4 r = identity();
    // Each axis is scaled to a width of 2 and then centred by the fourth column. With left 0 and
    // right 800 the scale is 0.0025 and the offset -1, so 0 maps to -1 and 800 to 1. The z scale
    // is negative because the view looks along negative z, as in Perspective.
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4 Matrix4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    // The result places an object in the world with its z axis towards the target; it is not a
    // world-to-view matrix. When both points coincide, Facing returns no rotation.
    Matrix4 r = Rotate(Quaternion::Facing(to - from, up));
    r.m[12] = from.x;
    r.m[13] = from.y;
    r.m[14] = from.z;
    return r;
}

float& Matrix4::operator()(int row, int col) {
    // Both indices are tested, not the combined one: row 5 of column 0 would otherwise silently
    // reach row 1 of column 1.
    if (row < 0 || row > 3 || col < 0 || col > 3) ThrowIndex("Matrix4");
    return m[col * 4 + row];
}
float Matrix4::operator()(int row, int col) const { return const_cast<Matrix4&>(*this)(row, col); }

float& Matrix4::operator[](int index) {
    if (index < 0 || index > 15) ThrowIndex("Matrix4");
    return m[index];
}
float Matrix4::operator[](int index) const { return const_cast<Matrix4&>(*this)[index]; }

Vector4 Matrix4::ColumnAt(int i) const {
    return {(*this)(0, i), (*this)(1, i), (*this)(2, i), (*this)(3, i)};
}
void Matrix4::ReplaceColumn(int i, Vector4 c) {
    for (int row = 0; row < 4; ++row) (*this)(row, i) = c[row];
}
Vector4 Matrix4::RowAt(int i) const {
    return {(*this)(i, 0), (*this)(i, 1), (*this)(i, 2), (*this)(i, 3)};
}
void Matrix4::ReplaceRow(int i, Vector4 r) {
    for (int col = 0; col < 4; ++col) (*this)(i, col) = r[col];
}

namespace {

// Gauss-Jordan elimination with partial pivoting in double. Returns the determinant and,
// when `inv` is given and the matrix is invertible, writes the inverse there.
double Eliminate(const Matrix4& src, Matrix4* inv) {
    // The left half holds the source by rows and the right half starts as the identity. The row
    // steps that turn the left half into the identity turn the right half into the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = src.m[c * 4 + r];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    double det = 1.0;
    for (int col = 0; col < 4; ++col) {
        // Taking the largest entry of the column limits rounding errors and finds a usable row
        // when the diagonal holds zero, which alone does not make a matrix singular.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        }
        // The test is exact, so a nearly singular matrix still gets an inverse, with very large
        // entries. On this return inv is left unwritten.
        if (a[pivot][col] == 0.0) return 0.0;
        if (pivot != col) {
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
            // Swapping two rows flips the sign of the determinant.
            det = -det;
        }
        const double p = a[col][col];
        // The row is divided by p next, so the determinant collects that factor here: a diagonal
        // of 2, 4, 1, 1 multiplies up to 8.
        det *= p;
        for (int c = 0; c < 8; ++c) a[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            // Rows above the pivot are cleared as well as those below, so no back substitution is
            // needed.
            if (r == col || a[r][col] == 0.0) continue;
            const double factor = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= factor * a[col][c];
        }
    }
    if (inv) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) inv->m[c * 4 + r] = static_cast<float>(a[r][c + 4]);
        }
    }
    return det;
}

}  // namespace

Matrix4 Matrix4::inverse() const {
    Matrix4 r;
    // The zero matrix tells callers that there is no inverse.
    if (Eliminate(*this, &r) == 0.0) return zero();
    return r;
}

// Narrowing to float can turn a tiny determinant into 0 although inverse() succeeds: with 1e-20 on
// three diagonal entries the product is 1e-60.
float Matrix4::determinant() const { return static_cast<float>(Eliminate(*this, nullptr)); }

Matrix4 Matrix4::transpose() const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) r(col, row) = (*this)(row, col);
    }
    return r;
}

bool Matrix4::isIdentity() const {
    const Matrix4 id = identity();
    for (int i = 0; i < 16; ++i) {
        // An exact comparison, so a matrix that is off by rounding is not the identity.
        if (m[i] != id.m[i]) return false;
    }
    return true;
}

Vector3 Matrix4::approxScale() const {
    const Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    const float det3 = Vector3::Dot(Vector3::Cross(c0, c1), c2);
    const float sx = c0.length();
    // Column lengths lose the sign of the scale. A negative determinant reveals a mirroring but
    // not its axis, so the sign goes to x by convention: Scale(1, -2, 3) is reported as (-1, 2,
    // 3).
    return {det3 < 0.0f ? -sx : sx, c1.length(), c2.length()};
}

Quaternion Matrix4::rotation() const {
    const Vector3 s = approxScale();
    // A column that is nearly zero has no direction to recover. Dividing by the signed x scale
    // below undoes a mirroring, as FromBasis needs a right-handed basis.
    if (math::Abs(s.x) < 1e-8f || s.y < 1e-8f || s.z < 1e-8f) return Quaternion::identity();
    return FromBasis(Vector3{m[0], m[1], m[2]} / s.x, Vector3{m[4], m[5], m[6]} / s.y,
                     Vector3{m[8], m[9], m[10]} / s.z);
}

Vector3 Matrix4::ProjectPoint(Vector3 p) const {
    const Vector4 r = *this * Vector4{p.x, p.y, p.z, 1.0f};
    // Dividing by w gives the perspective foreshortening. ApplyToPoint leaves out the fourth row
    // and so suits matrices without projection.
    return Vector3{r.x, r.y, r.z} / r.w;
}

Vector3 Matrix4::ApplyToPoint(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the fourth column, so translation has no effect on directions; scale still changes
// their length.
Vector3 Matrix4::ApplyToDirection(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
            m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            // Row of a times column of b. The sums go to a separate matrix, because every entry of
            // a and b is read again for later ones.
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

Vector4 operator*(const Matrix4& m, Vector4 v) {
    return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z + m.m[12] * v.w,
            m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z + m.m[13] * v.w,
            m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z + m.m[14] * v.w,
            m.m[3] * v.x + m.m[7] * v.y + m.m[11] * v.z + m.m[15] * v.w};
}

bool operator==(const Matrix4& a, const Matrix4& b) {
    for (int i = 0; i < 4; ++i) {
        // Uses the equality of Vector4 column by column, whereas isIdentity compares the raw
        // floats.
        if (!(a.ColumnAt(i) == b.ColumnAt(i))) return false;
    }
    return true;
}

// ---- Colours ----

float& Color::operator[](int i) {
    switch (i) {
        case 0: return r;
        case 1: return g;
        case 2: return b;
        case 3: return a;
    }
    ThrowIndex("Color");
}
float Color::operator[](int i) const { return const_cast<Color&>(*this)[i]; }

uint8_t& ColorBytes::operator[](int i) {
    switch (i) {
        case 0: return r;
        case 1: return g;
        case 2: return b;
        case 3: return a;
    }
    ThrowIndex("ColorBytes");
}
uint8_t ColorBytes::operator[](int i) const { return const_cast<ColorBytes&>(*this)[i]; }

ColorBytes ColorBytes::From(Color c) {
    // The clamp comes first because casting a float outside the byte range is undefined. 0.5
    // scales to 127.5, a tie that rounds to the even 128.
    const auto toByte = [](float v) { return static_cast<uint8_t>(math::Round(math::ClampToUnit(v) * 255.0f)); };
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

ColorBytes ColorBytes::Lerp(ColorBytes a, ColorBytes b, float t) {
    t = math::ClampToUnit(t);
    const auto mix = [t](uint8_t from, uint8_t to) {
        // The difference is a signed int, so fading down works: 200 to 100 at 0.25 gives 175. The
        // cast drops the fraction, so 0 to 255 at 0.5 gives 127.
        return static_cast<uint8_t>(from + (to - from) * t);
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// ---- Random ----

void Random::Reseed(uint32_t seed) {
    // Spreads the seed over the state like MT19937's initialiser; the state is never all zero.
    mSeed = seed;
    mState[0] = seed;
    // The added 1 keeps seed 0 usable: its state starts 0, 1, 1812433254. An all-zero state would
    // make NextBits return 0 forever.
    for (int i = 1; i < 4; ++i) mState[i] = mState[i - 1] * 1812433253u + 1u;
}

uint32_t Random::NextBits() {
    // An xorshift step: the oldest word is mixed before the shifts below overwrite it, the others
    // move down one place, and the new word goes last.
    uint32_t t = mState[0] ^ (mState[0] << 11);
    mState[0] = mState[1];
    mState[1] = mState[2];
    mState[2] = mState[3];
    mState[3] = mState[3] ^ (mState[3] >> 19) ^ t ^ (t >> 8);
    return mState[3];
}

float Random::value() {
    // 23 bits over (2^23 - 1): exact in float and reaches both 0 and 1.
    return static_cast<float>(NextBits() & 0x7FFFFFu) / 8388607.0f;
}

float Random::Range(float min, float max) {
    const float t = value();
    // This form hits min at t == 0 and max at t == 1 exactly.
    return min * (1.0f - t) + max * t;
}

int Random::Range(int min, int max) {
    // max itself is not returned, so Range(0, 3) gives 0, 1 or 2. An empty or reversed range
    // returns min without drawing, which leaves the sequence untouched.
    if (max <= min) return min;
    // Computed in 64 bits because the distance between two ints may not fit an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejects the top partial bucket so every value is equally likely.
    const uint64_t limit = (uint64_t{1} << 32) / span * span;
    uint64_t r;
    // For a span of 10 the limit is 4294967290, so the six highest draws are repeated. More than
    // half of all values lie below the limit, so on average fewer than two draws are needed.
    do {
        r = NextBits();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

Vector3 Random::PointOnSphere() {
    // Slices of equal height on a sphere have equal area, so a uniform z with a uniform angle
    // covers it evenly. Two uniform angles would crowd the poles.
    const float z = Range(-1.0f, 1.0f);
    const float phi = Range(0.0f, 2.0f * math::PI);
    const float rxy = std::sqrt(math::Max(0.0f, 1.0f - z * z));
    return Vector3{rxy * std::cos(phi), rxy * std::sin(phi), z}.normalized();
}

Vector3 Random::PointInBall() {
    // Cube root of the radius keeps the density uniform over the volume.
    return PointOnSphere() * std::cbrt(value());
}

Vector2 Random::PointInDisc() {
    const float phi = Range(0.0f, 2.0f * math::PI);
    // Area grows with the square of the radius, so the root evens out the density: a quarter of
    // the draws fall within radius 0.5, which holds a quarter of the area.
    const float radius = std::sqrt(value());
    return {radius * std::cos(phi), radius * std::sin(phi)};
}

Quaternion Random::rotation() {
    // Shoemake's method: uniform over SO(3).
    const float u1 = value();
    const float a = 2.0f * math::PI * value();
    const float b = 2.0f * math::PI * value();
    // The squares of s1 and s2 add up to 1, so the quaternion is already unit length and Normalize
    // takes out rounding.
    const float s1 = std::sqrt(1.0f - u1), s2 = std::sqrt(u1);
    return Quaternion::Normalize({s1 * std::sin(a), s1 * std::cos(a), s2 * std::sin(b), s2 * std::cos(b)});
}

// ---- Stream output ----

std::ostream& operator<<(std::ostream& os, Vector2 v) { return os << '(' << v.x << ", " << v.y << ')'; }
std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
std::ostream& operator<<(std::ostream& os, Vector4 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}
std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}
std::ostream& operator<<(std::ostream& os, const Matrix4& m) {
    // Prints one row per line, as matrices are written on paper, although the storage runs by
    // column.
    for (int row = 0; row < 4; ++row) {
        os << (row == 0 ? "[" : " ") << m.RowAt(row) << (row == 3 ? "]" : "\n");
    }
    return os;
}
std::ostream& operator<<(std::ostream& os, Color c) {
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}
std::ostream& operator<<(std::ostream& os, ColorBytes c) {
    // Widened because a stream would print a uint8_t as a character instead of a number.
    return os << "RGBA(" << unsigned{c.r} << ", " << unsigned{c.g} << ", " << unsigned{c.b} << ", "
              << unsigned{c.a} << ')';
}
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(x:" << r.x << ", y:" << r.y << ", width:" << r.width << ", height:" << r.height << ')';
}

}  // namespace zelto
