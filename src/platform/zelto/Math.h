#pragma once

// Zelto math: vectors, quaternions, matrices, colours, rects, scalar helpers and a
// seedable random source. Conventions: left-handed, y up, z forward, angles in degrees,
// matrices act on column vectors.

#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <limits>

namespace zelto {

class Engine;

namespace math {

inline constexpr float PI = 3.14159274f;
inline constexpr float DEG_TO_RAD = PI * 2.0f / 360.0f;
inline constexpr float RAD_TO_DEG = 1.0f / DEG_TO_RAD;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
// The smallest positive (denormal) float; not a tolerance.
inline constexpr float SMALLEST_POSITIVE = std::numeric_limits<float>::denorm_min();

inline float Abs(float f) { return std::fabs(f); }
constexpr int Abs(int v) { return v < 0 ? -v : v; }
constexpr float Min(float a, float b) { return a < b ? a : b; }
constexpr int Min(int a, int b) { return a < b ? a : b; }
constexpr float Max(float a, float b) { return a > b ? a : b; }
constexpr int Max(int a, int b) { return a > b ? a : b; }
// 1 for zero as well, so callers need no special case.
constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

inline float Sqrt(float f) { return std::sqrt(f); }
inline float Pow(float f, float p) { return std::pow(f, p); }
inline float Exp(float f) { return std::exp(f); }
inline float Log(float f) { return std::log(f); }
inline float Log(float f, float base) { return std::log(f) / std::log(base); }
inline float Log10(float f) { return std::log10(f); }
inline float Sin(float f) { return std::sin(f); }
inline float Cos(float f) { return std::cos(f); }
inline float Tan(float f) { return std::tan(f); }
inline float Asin(float f) { return std::asin(f); }
inline float Acos(float f) { return std::acos(f); }
inline float Atan(float f) { return std::atan(f); }
inline float Atan2(float y, float x) { return std::atan2(y, x); }
inline float Floor(float f) { return std::floor(f); }
inline float Ceil(float f) { return std::ceil(f); }
// Nearest integer with halves going to the even neighbour (0.5 -> 0, 1.5 -> 2, -0.5 -> -0).
float Round(float f);
inline int NearestInt(float f) { return static_cast<int>(Round(f)); }

constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}
constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
}
constexpr float ClampToUnit(float value) { return Clamp(value, 0.0f, 1.0f); }

constexpr float LerpRaw(float a, float b, float t) { return a + (b - a) * t; }
constexpr float Lerp(float a, float b, float t) { return LerpRaw(a, b, ClampToUnit(t)); }
// 0 when a == b rather than dividing by zero.
constexpr float FractionBetween(float a, float b, float value) {
    return a != b ? ClampToUnit((value - a) / (b - a)) : 0.0f;
}
// Hermite ease between from and to; t is clamped.
constexpr float SmoothLerp(float from, float to, float t) {
    t = ClampToUnit(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
inline float StepTowards(float current, float target, float maxStep) {
    if (Abs(target - current) <= maxStep) return target;
    return current + Sign(target - current) * maxStep;
}
// Wraps t into [0, length], also for negative t (unlike fmod).
inline float Repeat(float t, float length) {
    return Clamp(t - Floor(t / length) * length, 0.0f, length);
}
inline float Bounce(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}
// Shortest signed difference from current to target, in (-180, 180].
inline float AngleDifference(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
// Interpolates along the shorter way round the circle.
inline float LerpDegrees(float a, float b, float t) {
    return a + AngleDifference(a, b) * ClampToUnit(t);
}
// Relative tolerance scaled to the magnitudes, with a tiny absolute floor near zero.
inline bool NearlyEqual(float a, float b) {
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), SMALLEST_POSITIVE * 8.0f);
}

}  // namespace math

struct Vector3;
struct Vector4;

// Vectors closer than 1e-5 count as equal; the bound is squared so the test needs no root.
inline constexpr float SAME_VECTOR_DIST_SQ = 9.99999944e-11f;
// Below this length normalising yields zero instead of garbage.
inline constexpr float MIN_NORMALIZE_LENGTH = 1e-5f;

struct Vector2 {
    float x = 0, y = 0;

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }

    // Drops z.
    static constexpr Vector2 From(const Vector3& v);

    float& operator[](int i);
    float operator[](int i) const;

    constexpr float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(lengthSquared()); }
    Vector2 normalized() const;
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b);
    static constexpr Vector2 LerpRaw(Vector2 a, Vector2 b, float t);
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 Min(Vector2 a, Vector2 b);
    static constexpr Vector2 Max(Vector2 a, Vector2 b);
    // Unsigned angle in degrees, 0 when either vector is zero.
    static float Angle(Vector2 from, Vector2 to);
    static Vector2 ClampLength(Vector2 v, float maxLength);
    static Vector2 StepTowards(Vector2 current, Vector2 target, float maxStep);

    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).lengthSquared() < SAME_VECTOR_DIST_SQ; }

constexpr Vector2 Vector2::LerpRaw(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
constexpr Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    return LerpRaw(a, b, math::ClampToUnit(t));
}
constexpr Vector2 Vector2::Min(Vector2 a, Vector2 b) {
    return {math::Min(a.x, b.x), math::Min(a.y, b.y)};
}
constexpr Vector2 Vector2::Max(Vector2 a, Vector2 b) {
    return {math::Max(a.x, b.x), math::Max(a.y, b.y)};
}

struct Vector3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    static constexpr Vector3 From(Vector2 v, float z = 0) { return {v.x, v.y, z}; }
    // Drops w.
    static constexpr Vector3 From(const Vector4& v);

    float& operator[](int i);
    float operator[](int i) const;

    constexpr float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(lengthSquared()); }
    Vector3 normalized() const;
    void Normalize() { *this = normalized(); }
    static Vector3 Normalize(Vector3 v) { return v.normalized(); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Cross(right, up) == forward.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b);
    static constexpr Vector3 LerpRaw(Vector3 a, Vector3 b, float t);
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Min(Vector3 a, Vector3 b);
    static constexpr Vector3 Max(Vector3 a, Vector3 b);
    // Unsigned angle in degrees, 0 when either vector is zero.
    static float Angle(Vector3 from, Vector3 to);
    // Angle with the sign of the rotation about axis (left-handed: clockwise looking along axis).
    static float AngleAbout(Vector3 from, Vector3 to, Vector3 axis);
    static Vector3 ClampLength(Vector3 v, float maxLength);
    static Vector3 StepTowards(Vector3 current, Vector3 target, float maxStep);
    // Zero for a zero normal.
    static Vector3 Project(Vector3 v, Vector3 onto);
    // The vector itself for a zero normal.
    static Vector3 FlattenOnPlane(Vector3 v, Vector3 planeNormal);
    // surfaceNormal is expected to be normalised.
    static constexpr Vector3 Reflect(Vector3 incoming, Vector3 surfaceNormal);

    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
constexpr bool operator==(Vector3 a, Vector3 b) { return (a - b).lengthSquared() < SAME_VECTOR_DIST_SQ; }

constexpr Vector2 Vector2::From(const Vector3& v) { return {v.x, v.y}; }
constexpr Vector3 Vector3::LerpRaw(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
constexpr Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
    return LerpRaw(a, b, math::ClampToUnit(t));
}
constexpr Vector3 Vector3::Min(Vector3 a, Vector3 b) {
    return {math::Min(a.x, b.x), math::Min(a.y, b.y), math::Min(a.z, b.z)};
}
constexpr Vector3 Vector3::Max(Vector3 a, Vector3 b) {
    return {math::Max(a.x, b.x), math::Max(a.y, b.y), math::Max(a.z, b.z)};
}
constexpr Vector3 Vector3::Reflect(Vector3 incoming, Vector3 surfaceNormal) {
    return incoming - 2.0f * Dot(surfaceNormal, incoming) * surfaceNormal;
}

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 one() { return {1, 1, 1, 1}; }

    static constexpr Vector4 From(Vector3 v, float w) { return {v.x, v.y, v.z, w}; }

    float& operator[](int i);
    float operator[](int i) const;

    constexpr float lengthSquared() const { return x * x + y * y + z * z + w * w; }
    float length() const { return std::sqrt(lengthSquared()); }
    Vector4 normalized() const;
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(Vector4 a, Vector4 b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(Vector4 a, Vector4 b);
    static constexpr Vector4 LerpRaw(Vector4 a, Vector4 b, float t);
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t);
    static constexpr Vector4 Scale(Vector4 a, Vector4 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }

    constexpr Vector4& operator+=(Vector4 o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    constexpr Vector4& operator-=(Vector4 o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    constexpr Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr Vector4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
};

constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vector4 operator*(float s, Vector4 a) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vector4 operator/(Vector4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
constexpr bool operator==(Vector4 a, Vector4 b) { return (a - b).lengthSquared() < SAME_VECTOR_DIST_SQ; }

constexpr Vector3 Vector3::From(const Vector4& v) { return {v.x, v.y, v.z}; }
constexpr Vector4 Vector4::LerpRaw(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
constexpr Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) {
    return LerpRaw(a, b, math::ClampToUnit(t));
}

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // Degrees; rotates about z first, then x, then y (q = qy * qx * qz).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
    // Degrees in [0, 360) that Euler() turns back into this rotation.
    Vector3 eulerAngles() const;

    // Identity for a zero axis; the axis need not be normalised.
    static Quaternion AroundAxis(float angle, Vector3 axis);
    // Angle in [0, 360] degrees; axis is right() for the identity.
    void GetAngleAndAxis(float& angle, Vector3& axis) const;
    // Identity for a zero forward; falls back to the shortest arc from z when up is parallel.
    static Quaternion Facing(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion RotationBetween(Vector3 from, Vector3 to);

    static Quaternion Inverse(Quaternion q);
    static Quaternion Normalize(Quaternion q);
    void Normalize() { *this = Normalize(*this); }
    Quaternion normalized() const { return Normalize(*this); }

    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Rotation angle between the two, in degrees; q and -q count as the same rotation.
    static float Angle(Quaternion a, Quaternion b);
    static Quaternion SlerpRaw(Quaternion a, Quaternion b, float t);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpRaw(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion TurnTowards(Quaternion from, Quaternion to, float maxDegrees);
};

// Applies rhs first, then lhs.
constexpr Quaternion operator*(Quaternion l, Quaternion r) {
    return {l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y,
            l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
            l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x,
            l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z};
}
Vector3 operator*(Quaternion q, Vector3 v);
// A dot product near 1: -q does not equal q although it is the same rotation.
constexpr bool operator==(Quaternion a, Quaternion b) { return Quaternion::Dot(a, b) > 0.999999f; }

struct Matrix4 {
    // Column-major: element (row, col) is m[col * 4 + row]; translation is column 3.
    // Default-constructed it is all zeros, so a matrix never filled in cannot pass for identity.
    float m[16] = {};

    static constexpr Matrix4 zero() { return {}; }
    static constexpr Matrix4 identity() {
        Matrix4 r{};
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    static Matrix4 FromColumns(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3);

    // Scales, then rotates, then translates.
    static Matrix4 Compose(Vector3 pos, Quaternion rot, Vector3 scale);
    static Matrix4 Translate(Vector3 v);
    static Matrix4 Rotate(Quaternion q);
    static Matrix4 Scale(Vector3 v);
    // Clip space: camera looks down -z, near maps to z = -1 and far to +1.
    static Matrix4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
    static Matrix4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Places an object at from with its z axis facing to (object-to-world, not a view matrix).
    static Matrix4 LookAt(Vector3 from, Vector3 to, Vector3 up);

    float& operator()(int row, int col);
    float operator()(int row, int col) const;
    // Column-major index, 0..15.
    float& operator[](int index);
    float operator[](int index) const;

    Vector4 ColumnAt(int i) const;
    void ReplaceColumn(int i, Vector4 c);
    Vector4 RowAt(int i) const;
    void ReplaceRow(int i, Vector4 r);
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    // General 4x4 inverse; zero() when singular, so callers can check without exceptions.
    Matrix4 inverse() const;
    Matrix4 transpose() const;
    float determinant() const;
    bool isIdentity() const;
    // Rotation of the upper 3x3 with the scale of approxScale() removed.
    Quaternion rotation() const;
    // Column lengths; x is negative when the basis is mirrored, so Compose(pos, rotation(), approxScale())
    // rebuilds a shear-free matrix.
    Vector3 approxScale() const;

    // Full transform with the projective divide.
    Vector3 ProjectPoint(Vector3 p) const;
    // Affine transform: ignores the bottom row.
    Vector3 ApplyToPoint(Vector3 p) const;
    // Direction: ignores translation.
    Vector3 ApplyToDirection(Vector3 v) const;
};

Matrix4 operator*(const Matrix4& a, const Matrix4& b);
Vector4 operator*(const Matrix4& m, Vector4 v);
bool operator==(const Matrix4& a, const Matrix4& b);

struct ColorBytes;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // Each byte / 255.
    static constexpr Color From(ColorBytes c);

    float& operator[](int i);
    float operator[](int i) const;

    static constexpr Color LerpRaw(Color a, Color b, float t);
    static constexpr Color Lerp(Color a, Color b, float t);
};

constexpr Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
constexpr Color operator-(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
constexpr Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
constexpr Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator*(float s, Color c) { return c * s; }
constexpr Color operator/(Color c, float s) { return {c.r / s, c.g / s, c.b / s, c.a / s}; }
// Same tolerance as the vectors.
constexpr bool operator==(Color a, Color b) {
    Color d = a - b;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < SAME_VECTOR_DIST_SQ;
}

constexpr Color Color::LerpRaw(Color a, Color b, float t) { return a + (b - a) * t; }
constexpr Color Color::Lerp(Color a, Color b, float t) { return LerpRaw(a, b, math::ClampToUnit(t)); }

struct ColorBytes {
    uint8_t r = 0, g = 0, b = 0, a = 255;

    // round(ClampToUnit(v) * 255) per channel.
    static ColorBytes From(Color c);

    uint8_t& operator[](int i);
    uint8_t operator[](int i) const;

    // t is clamped; channels are truncated, not rounded.
    static ColorBytes Lerp(ColorBytes a, ColorBytes b, float t);

    friend constexpr bool operator==(ColorBytes, ColorBytes) = default;
};

constexpr Color Color::From(ColorBytes c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    static constexpr Rect zero() { return {}; }
    static constexpr Rect FromEdges(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float leftEdge() const { return x; }
    constexpr float bottomEdge() const { return y; }
    constexpr float rightEdge() const { return x + width; }
    constexpr float topEdge() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    constexpr Vector2 min() const { return {leftEdge(), bottomEdge()}; }
    constexpr Vector2 max() const { return {rightEdge(), topEdge()}; }

    // Edge setters keep the opposite edge where it was.
    constexpr void SetLeftEdge(float v) { float oldMax = rightEdge(); x = v; width = oldMax - x; }
    constexpr void SetBottomEdge(float v) { float oldMax = topEdge(); y = v; height = oldMax - y; }
    constexpr void SetRightEdge(float v) { width = v - x; }
    constexpr void SetTopEdge(float v) { height = v - y; }
    constexpr void SetMinCorner(Vector2 v) { SetLeftEdge(v.x); SetBottomEdge(v.y); }
    constexpr void SetMaxCorner(Vector2 v) { SetRightEdge(v.x); SetTopEdge(v.y); }
    // Moves the rect, keeping its size.
    constexpr void SetPosition(Vector2 v) { x = v.x; y = v.y; }
    constexpr void SetCenter(Vector2 v) { x = v.x - width / 2.0f; y = v.y - height / 2.0f; }
    constexpr void SetSize(Vector2 v) { width = v.x; height = v.y; }

    // Inclusive at the min edges, exclusive at the max edges, so tiled rects never share a point.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= leftEdge() && p.x < rightEdge() && p.y >= bottomEdge() && p.y < topEdge();
    }
    // Touching edges do not overlap.
    constexpr bool Overlaps(const Rect& o) const {
        return o.rightEdge() > leftEdge() && o.leftEdge() < rightEdge() && o.topEdge() > bottomEdge() && o.bottomEdge() < topEdge();
    }

    // Exact, with no tolerance, unlike the vectors.
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Deterministic per seed (xorshift128), so recorded sessions replay identically.
//
// Each engine has one source that every component draws from, seeded from
// the run's options (RandomSource.cpp), so a run with the same seed repeats:
//
//   float r = zelto::Random::Of(engine()).value();
class Random {
public:
    // The seed an engine's source starts with when the run names none.
    static constexpr uint32_t DEFAULT_SEED = 1;

    explicit Random(uint32_t seed) { Reseed(seed); }
    void Reseed(uint32_t seed);
    // The seed of the last Reseed.
    uint32_t seed() const { return mSeed; }

    // The engine's source, installed with DEFAULT_SEED if it has none yet.
    static Random& Of(Engine& engine);
    // Gives the engine a source with this seed, replacing any it had.
    static Random& Install(Engine& engine, uint32_t seed);

    // [0, 1], both ends reachable.
    float value();
    // [min, max], both ends reachable.
    float Range(float min, float max);
    // [min, max); min when max <= min.
    int Range(int min, int max);
    // Uniform within the unit ball / disc, surface included.
    Vector3 PointInBall();
    Vector2 PointInDisc();
    Vector3 PointOnSphere();
    // Uniformly distributed unit quaternion.
    Quaternion rotation();

private:
    uint32_t NextBits();
    uint32_t mState[4] = {};
    uint32_t mSeed = 0;
};

std::ostream& operator<<(std::ostream& os, Vector2 v);
std::ostream& operator<<(std::ostream& os, Vector3 v);
std::ostream& operator<<(std::ostream& os, Vector4 v);
std::ostream& operator<<(std::ostream& os, Quaternion q);
std::ostream& operator<<(std::ostream& os, const Matrix4& m);
std::ostream& operator<<(std::ostream& os, Color c);
std::ostream& operator<<(std::ostream& os, ColorBytes c);
std::ostream& operator<<(std::ostream& os, const Rect& r);

}  // namespace zelto
