/*
 * Converts rotations between axis-angle, Euler, look-direction and quaternion form, and holds the
 * angle helpers and the hex colour parser. EulerAngles undoes Euler and so depends on its Y * X *
 * Z order; changing one means changing the other.
 */
#include "platform/math/vec.h"

#include <cstdlib>
#include <cstring>

namespace crowdrun {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    // 90 degrees about +Y gives (0, 0.7071, 0, 0.7071).
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    // Z first, then X, then Y, each about the world axes.
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) *
           AngleAxis(zDeg, Vec3::Forward());
}

Quat Quat::Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return Identity();
    return {x / l, y / l, z / l, w / l};
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    float sinX = 2.0f * (w * x - y * z);
    // Rounding can push the value just past 1, where asin returns NaN.
    sinX = Clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: fold the roll into the yaw.
        ex = std::asin(sinX);
        // Within about 0.26 degrees of vertical, yaw and roll turn about the same axis and only
        // their combination is known. Euler(90, 30, 10) reads back as (90, 20, 0).
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    }
    return {WrapAngle360(ex * kRad2Deg), WrapAngle360(ey * kRad2Deg), WrapAngle360(ez * kRad2Deg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < 1e-12f) return Identity();
    Vec3 r = Cross(up, f).Normalized();
    // `up` parallel to `forward` has no cross product, so +X stands in: looking along +Y gives u =
    // -Z.
    if (r.SqrLength() < 1e-12f) r = Vec3::Right();
    Vec3 u = Cross(f, r);
    // Rotation matrix columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch solves first for a component that is large enough to divide by; s is four times
    // it. A half turn about Y has trace -1 and takes the m11 branch: s = 4, y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

float WrapAngle360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 here.
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    // Tiny negative inputs can round to exactly 360 after the addition.
    if (a >= 359.9999f && a < 360.0f && std::fabs(degrees) < 1e-3f) a = 0;
    return a;
}

float DeltaAngle(float a, float b) {
    // From 350 to 10 the difference is -340, which the second correction turns into 20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

bool ApproxRotation(const Quat& a, const Quat& b, float toleranceDeg) {
    // q and -q are the same rotation, hence the absolute value. Both inputs must be unit length.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    d = Clamp(d, 0.0f, 1.0f);
    float angle = 2.0f * std::acos(d) * kRad2Deg;
    return angle < toleranceDeg;
}

bool Color::FromHex(const char* text, Color& out) {
    if (!text || text[0] != '#') return false;
    size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8) return false;
    // Alpha stays 255, fully opaque, when only six digits are given.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        char buf[3] = {text[1 + 2 * i], text[2 + 2 * i], 0};
        char* end = nullptr;
        long c = std::strtol(buf, &end, 16);
        // Parsing must consume both characters: "1g" stops after one and fails.
        if (end != buf + 2) return false;
        v[i] = static_cast<unsigned>(c);
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

}  // namespace crowdrun
