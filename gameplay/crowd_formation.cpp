#include "gameplay/crowd_formation.h"

#include <algorithm>
#include <cmath>

#include "gameplay/player_increas_dec.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"

namespace crowdrun {
namespace {

constexpr float kGoldenAngle = 2.39996323f;

}  // namespace

Vec2 CrowdFormation::UnitPlace(int index) {
    if (static_cast<size_t>(index) >= unit_.size()) {
        size_t from = unit_.size();
        unit_.resize(std::max<size_t>(static_cast<size_t>(index) + 1, from * 2));
        for (size_t k = from; k < unit_.size(); ++k) {
            const float r = std::sqrt(static_cast<float>(k));
            const float a = kGoldenAngle * static_cast<float>(k);
            unit_[k] = Vec2{r * std::cos(a), r * std::sin(a)};
        }
    }
    return unit_[static_cast<size_t>(index)];
}

CrowdFormation::Shape CrowdFormation::ShapeFor(int count, float rootX) const {
    Shape s;
    const float radius = spacing * std::sqrt(static_cast<float>(std::max(count - 1, 0)));
    const float halfWidth = std::clamp(maxHalfWidth, 0.0f, std::max(0.0f, (maxX - minX) / 2));
    if (radius <= 0) return s;
    if (radius > halfWidth) {
        // As wide as it may be: the same area, longer; past maxDepth the runners close up.
        s.sx = halfWidth / radius;
        s.sz = std::min(1 / s.sx, std::max(maxDepth, halfWidth) / radius);
    }
    const float half = radius * s.sx;
    const float centre = std::clamp(rootX, minX + half, std::max(minX + half, maxX - half));
    s.dx = centre - rootX;
    return s;
}

Vec3 CrowdFormation::Offset(const Shape& s, Vec2 unit) const {
    return Vec3{s.dx + unit.x * spacing * s.sx, 0, unit.y * spacing * s.sz};
}

void CrowdFormation::OnLateUpdate() {
    if (!crowd_) crowd_ = GetComponent<Player_increas_dec>();
    Player_increas_dec* crowd = crowd_.Get();
    if (!crowd) return;
    const std::vector<Ref<GameObject>>& runners = crowd->crowd();
    const int count = static_cast<int>(runners.size());
    if (count == 0) return;
    // The root is where the player steers; the leader takes the disc's centre, which only
    // leaves the root's line when the disc would reach past a rail.
    const float rootX = transform().position().x;
    const Shape s = ShapeFor(count, rootX);
    const float follow = 1 - std::exp(-easeRate * Time::deltaTime());
    UnitPlace(count - 1);  // the table holds every place before the loop reads it
    for (int k = 0; k < count; ++k) {
        GameObject* runner = runners[static_cast<size_t>(k)].Get();
        if (!runner) continue;  // reached the finish
        Transform& t = runner->transform();
        const Vec3 target = Offset(s, unit_[static_cast<size_t>(k)]);
        Vec3 p = t.localPosition();
        p.x += (target.x - p.x) * follow;
        p.z += (target.z - p.z) * follow;
        // On the ground, whatever the easing: a new runner spawned by a rail never shows
        // beside the track. The root has no rotation or scale, so local X is world X - root X.
        p.x = std::clamp(rootX + p.x, minX, maxX) - rootX;
        t.SetLocalPosition(p);
    }
}

}  // namespace crowdrun
