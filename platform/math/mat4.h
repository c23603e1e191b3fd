#pragma once
// 4x4 matrices for world, view and projection transforms, and rays.
// Storage is column-major (m[column * 4 + row]), so data() can go to OpenGL untransposed.
// Points are column vectors: M * p, and A * B applies B first.
#include "platform/math/vec.h"

namespace crowdrun {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr Mat4() = default;

    static constexpr Mat4 Identity() { return {}; }
    static Mat4 Translate(Vec3 t);
    static Mat4 Scale(Vec3 s);
    static Mat4 Rotate(const Quat& q);
    // Translation * Rotation * Scale: what a transform's local values describe.
    static Mat4 TRS(Vec3 t, const Quat& r, Vec3 s);
    // OpenGL-style projections: view space looks down -Z, clip z in [-w, w].
    static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Mat4 Orthographic(float left, float right, float bottom, float top, float zNear,
                             float zFar);

    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }
    const float* data() const { return m; }

    Mat4 operator*(const Mat4& o) const;
    bool operator==(const Mat4&) const = default;

    // Full transform with the division by w (projections).
    Vec3 MultiplyPoint(Vec3 p) const;
    // Affine transform of a point; ignores the bottom row.
    Vec3 MultiplyPoint3x4(Vec3 p) const;
    // Direction: no translation.
    Vec3 MultiplyVector(Vec3 v) const;
    Vec3 GetPosition() const { return {m[12], m[13], m[14]}; }

    Mat4 Transposed() const;
    // General inverse; a singular matrix gives the identity.
    Mat4 Inverse() const;
    bool IsSingular() const;
};

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace crowdrun
