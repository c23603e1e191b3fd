#pragma once
// World shapes and their contact tests, shared by colliders and the world. Internal.
#include <cmath>

#include "platform/math/vec.h"

namespace crowdrun::physics_detail {

struct WorldShape {
    Vec3 min, max;
    Vec3 center;  // spheres
    float radius = 0;
    bool sphere = false;
    bool solidVolume = false;  // false: zero size, never overlaps
};

// `size` is the box size, or (r, r, r) for a sphere; `point` is the world position of the
// collider's centre.
inline void MakeWorldShape(bool sphere, Vec3 size, Vec3 point, Quat q, Vec3 scale,
                           WorldShape& out) {
    Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    out.sphere = sphere;
    out.center = point;
    if (sphere) {
        float m = s.x > s.y ? s.x : s.y;
        m = m > s.z ? m : s.z;
        float r = size.x * m;
        out.solidVolume = r > 0;  // also false for NaN
        out.radius = r;
        out.min = point - Vec3{r, r, r};
        out.max = point + Vec3{r, r, r};
        return;
    }
    Vec3 h = Scale(s, size) * 0.5f;
    out.solidVolume = h.x > 0 && h.y > 0 && h.z > 0;
    Vec3 e = h;
    if (q.x != 0 || q.y != 0 || q.z != 0) {
        // Extents of the rotated box: |R| times the half size.
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        float r00 = 1 - 2 * (yy + zz), r01 = 2 * (xy - wz), r02 = 2 * (xz + wy);
        float r10 = 2 * (xy + wz), r11 = 1 - 2 * (xx + zz), r12 = 2 * (yz - wx);
        float r20 = 2 * (xz - wy), r21 = 2 * (yz + wx), r22 = 1 - 2 * (xx + yy);
        e = {std::fabs(r00) * h.x + std::fabs(r01) * h.y + std::fabs(r02) * h.z,
             std::fabs(r10) * h.x + std::fabs(r11) * h.y + std::fabs(r12) * h.z,
             std::fabs(r20) * h.x + std::fabs(r21) * h.y + std::fabs(r22) * h.z};
    }
    out.radius = 0;
    out.min = point - e;
    out.max = point + e;
}

// The box of MakeWorldShape for a unit scale and no turn, the same to the bit (a product by
// one changes nothing), with the products and the turn left out.
inline void MakePlainBox(Vec3 size, Vec3 point, WorldShape& out) {
    const Vec3 h = size * 0.5f;
    out.sphere = false;
    out.center = point;
    out.solidVolume = h.x > 0 && h.y > 0 && h.z > 0;
    out.radius = 0;
    out.min = point - h;
    out.max = point + h;
}

inline float SqrDistancePointBox(Vec3 p, Vec3 lo, Vec3 hi) {
    float d = 0;
    auto axis = [&](float v, float a, float b) {
        if (v < a)
            d += (a - v) * (a - v);
        else if (v > b)
            d += (v - b) * (v - b);
    };
    axis(p.x, lo.x, hi.x);
    axis(p.y, lo.y, hi.y);
    axis(p.z, lo.z, hi.z);
    return d;
}

// Exact overlap, touching included; the boxes' Z ranges are known to overlap already.
inline bool OverlapXY(const Vec3& amin, const Vec3& amax, const Vec3& bmin, const Vec3& bmax) {
    return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y;
}

struct Contact {
    Vec3 point;
    Vec3 normal;  // from B towards A
    float depth = 0;
};

inline float Coord(Vec3 v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}
inline Vec3 Axis(int i, float sign) {
    return i == 0 ? Vec3{sign, 0, 0} : (i == 1 ? Vec3{0, sign, 0} : Vec3{0, 0, sign});
}

// Sphere A against box B.
inline bool SphereBox(Vec3 c, float r, Vec3 lo, Vec3 hi, Contact& out) {
    Vec3 q{Clamp(c.x, lo.x, hi.x), Clamp(c.y, lo.y, hi.y), Clamp(c.z, lo.z, hi.z)};
    Vec3 d = c - q;
    float d2 = d.SqrLength();
    if (d2 > r * r) return false;
    if (d2 > 1e-12f) {
        float dist = std::sqrt(d2);
        out.normal = d / dist;
        out.depth = r - dist;
        out.point = q;
        return true;
    }
    // Centre inside the box: leave through the nearest face.
    int best = 0;
    float bestDist = INFINITY, sign = 1;
    for (int i = 0; i < 3; ++i) {
        float toMin = Coord(c, i) - Coord(lo, i);
        float toMax = Coord(hi, i) - Coord(c, i);
        if (toMin < bestDist) bestDist = toMin, best = i, sign = -1;
        if (toMax < bestDist) bestDist = toMax, best = i, sign = 1;
    }
    out.normal = Axis(best, sign);
    out.depth = bestDist + r;
    out.point = c + out.normal * bestDist;
    return true;
}

// Contact of A against B; false if they do not touch.
inline bool Penetration(const WorldShape& a, const WorldShape& b, Contact& out) {
    if (a.sphere && b.sphere) {
        Vec3 d = a.center - b.center;
        float rs = a.radius + b.radius;
        float d2 = d.SqrLength();
        if (d2 > rs * rs) return false;
        float dist = std::sqrt(d2);
        out.normal = dist > 1e-6f ? d / dist : Vec3::Up();
        out.depth = rs - dist;
        out.point = b.center + out.normal * (b.radius - out.depth * 0.5f);
        return true;
    }
    if (a.sphere) return SphereBox(a.center, a.radius, b.min, b.max, out);
    if (b.sphere) {
        if (!SphereBox(b.center, b.radius, a.min, a.max, out)) return false;
        out.normal = -out.normal;
        return true;
    }
    int best = -1;
    float bestDepth = INFINITY;
    for (int i = 0; i < 3; ++i) {
        float o = std::fmin(Coord(a.max, i), Coord(b.max, i)) -
                  std::fmax(Coord(a.min, i), Coord(b.min, i));
        if (o < 0) return false;
        if (o < bestDepth) bestDepth = o, best = i;
    }
    float ca = Coord(a.min, best) + Coord(a.max, best);
    float cb = Coord(b.min, best) + Coord(b.max, best);
    out.normal = Axis(best, ca >= cb ? 1.0f : -1.0f);
    out.depth = bestDepth;
    Vec3 lo{std::fmax(a.min.x, b.min.x), std::fmax(a.min.y, b.min.y), std::fmax(a.min.z, b.min.z)};
    Vec3 hi{std::fmin(a.max.x, b.max.x), std::fmin(a.max.y, b.max.y), std::fmin(a.max.z, b.max.z)};
    out.point = (lo + hi) * 0.5f;
    return true;
}

// Exact overlap test for two shapes whose boxes overlap along Z.
inline bool Overlaps(const WorldShape& a, const WorldShape& b) {
    if (!OverlapXY(a.min, a.max, b.min, b.max)) return false;
    if (a.sphere && b.sphere) {
        float rs = a.radius + b.radius;
        return (a.center - b.center).SqrLength() <= rs * rs;
    }
    if (a.sphere) return SqrDistancePointBox(a.center, b.min, b.max) <= a.radius * a.radius;
    if (b.sphere) return SqrDistancePointBox(b.center, a.min, a.max) <= b.radius * b.radius;
    return true;
}

}  // namespace crowdrun::physics_detail
