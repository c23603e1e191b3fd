#pragma once
// Keeps the crowd a crowd: every runner eases toward a packed place of its own around the
// leading runner, who holds the centre, and no runner ever stands beside the track.
//
// The places form a sunflower disc (runner k at spacing * sqrt(k) from the centre, turned by
// the golden angle), so neighbours sit about `spacing` apart in a small crowd. A disc wider
// than `maxHalfWidth` is squeezed sideways and stretched along the track, up to `maxDepth`;
// past that the runners close up. The blob thus keeps the footprint the levels are laid out
// for (a crowd steered to one rail clears an obstacle at the other), and a blob near a rail
// is shifted inwards, so it keeps its shape instead of piling up at the edge. Runner k keeps
// place k while the runners before it stay.
//
// Runs after the frame's updates (after the crowd root has moved and been clamped), in one
// pass over the crowd without allocations: the unit places are kept in a table that only
// grows with the largest crowd seen.
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace crowdrun {

class Player_increas_dec;

class CrowdFormation : public Behaviour {
    CROWDRUN_COMPONENT(CrowdFormation)
public:
    float spacing = 0.4f;  // distance between neighbouring runners in a small crowd
    float easeRate = 6;    // per second: the share of the way to its place a runner covers
    float minX = -4.6f;    // world X range the runners stand in: the ground, less a runner
    float maxX = 4.6f;
    float maxHalfWidth = 1.6f;  // the blob's reach across the track from its centre
    float maxDepth = 3.5f;      // and along it

    void Fields(FieldVisitor& v) override {
        v("spacing", spacing);
        v("easeRate", easeRate);
        v("minX", minX);
        v("maxX", maxX);
        v("maxHalfWidth", maxHalfWidth);
        v("maxDepth", maxDepth);
    }
    void OnLateUpdate() override;

private:
    struct Shape {
        float sx = 1, sz = 1;  // squeeze across, stretch along
        float dx = 0;          // shift of the disc's centre from the leader
    };
    // The disc for a crowd of `count` with its root at world X `rootX`.
    Shape ShapeFor(int count, float rootX) const;
    Vec3 Offset(const Shape& s, Vec2 unit) const;
    Vec2 UnitPlace(int index);

    Ref<Player_increas_dec> crowd_;
    std::vector<Vec2> unit_;  // sunflower places for spacing 1
};

}  // namespace crowdrun
