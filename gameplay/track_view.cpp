/*
 * Turns the running scene into plain lists and numbers that a caller can weigh before steering the
 * crowd. Gates and obstacles are measured by their collider box where they have one, then sorted
 * by Z; sliding and spinning obstacles first have their box grown to the whole sweep. ApplyGate
 * takes one listed gate and predicts the crowd count behind it. Nothing is cached, so a result
 * describes the scene only at the moment of the call, and the object pointers in it should not be
 * kept for later frames.
 */
#include "gameplay/track_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gameplay/enemy_crowd.h"
#include "gameplay/finish_line.h"
#include "gameplay/hurdel.h"
#include "gameplay/m_calculation.h"
#include "gameplay/movement.h"
#include "gameplay/ping_pong_move.h"
#include "gameplay/player_increas_dec.h"
#include "gameplay/rotate_self.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"

namespace crowdrun {
namespace {

// Without a collider the result is a point of zero size that counts as switched off, so callers
// built on it report the object as inactive.
void ShapeOf(GameObject& obj, Vec3& position, Vec3& size, bool& colliderOn) {
    if (Collider* c = obj.GetComponent<Collider>()) {
        Bounds b = c->bounds();
        position = b.center;
        size = b.size();
        colliderOn = c->enabled();
    } else {
        position = obj.transform().position();
        size = Vec3{};
        colliderOn = false;
    }
}

GameObject* PairOf(GameObject& gate) {
    Transform* group = gate.transform().parent();
    // Index 4 is read below, so a group needs at least five children; a smaller one has no pair to
    // report.
    if (!group || group->childCount() < 5) return nullptr;
    GameObject& third = group->GetChild(3)->gameObject();
    GameObject& fourth = group->GetChild(4)->gameObject();
    if (&gate == &third) return &fourth;
    if (&gate == &fourth) return &third;
    return nullptr;
}

// A moving obstacle covers everything it sweeps: a sliding wall its whole slide, a spinning
// bar the square around its pivot.
void Sweep(GameObject& obj, ObstacleInfo& info) {
    // The box grows evenly around its present centre: an amplitude of 1.5 in x adds 6 to the
    // width, 3 on either side. The sign of the amplitude does not matter.
    if (PingPongMove* slide = obj.GetComponentInParent<PingPongMove>()) {
        Vec3 a = slide->amplitude;
        // Wherever it is now, the slide lies within twice the amplitude of it.
        info.size.x += 4 * std::fabs(a.x);
        info.size.z += 4 * std::fabs(a.z);
    }
    // Runs after the slide step, so an obstacle with both motions spins its already widened box.
    // The farthest corner from the pivot sets the reach: a bar 6 by 1 centred on the pivot reaches
    // about 3.04, giving a square of about 6.08 a side. Height stays as it was.
    if (RotateSelf* spin = obj.GetComponentInParent<RotateSelf>()) {
        Vec3 pivot = spin->transform().position();
        Vec3 half = info.size * 0.5f;
        float reach = 0;
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                float dx = info.position.x + sx * half.x - pivot.x;
                float dz = info.position.z + sz * half.z - pivot.z;
                reach = std::max(reach, std::sqrt(dx * dx + dz * dz));
            }
        info.position = Vec3{pivot.x, info.position.y, pivot.z};
        info.size = Vec3{2 * reach, info.size.y, 2 * reach};
    }
}

}  // namespace

std::vector<GateInfo> ListGates() {
    std::vector<GateInfo> out;
    for (M_Calculation* calc : Engine::Current().FindObjectsOfType<M_Calculation>(true)) {
        GameObject& obj = calc->gameObject();
        GateInfo info;
        info.gate = &obj;
        info.pair = PairOf(obj);
        // The first flag set wins, so this order must match the one the crowd uses. With no flag
        // set the op stays kNone, which ApplyGate treats as no change.
        if (calc->plus_b) {
            info.op = GateInfo::kAdd;
            info.operand = calc->plus;
        } else if (calc->minus_b) {
            info.op = GateInfo::kSub;
            info.operand = calc->minus;
        } else if (calc->multiplay_b) {
            info.op = GateInfo::kMul;
            info.operand = calc->multiplay;
        } else if (calc->devide_b) {
            info.op = GateInfo::kDiv;
            info.operand = calc->devide;
        }
        bool colliderOn = false;
        ShapeOf(obj, info.position, info.size, colliderOn);
        // Gates that no longer act stay in the list with this flag off; callers must check it
        // before planning around one.
        info.active = colliderOn && obj.activeInHierarchy() && obj.CompareTag("action");
        out.push_back(info);
    }
    // Stable, so gates at the same Z, such as two side by side, keep the order they were found in.
    std::stable_sort(out.begin(), out.end(), [](const GateInfo& a, const GateInfo& b) {
        return a.position.z < b.position.z;
    });
    return out;
}

std::vector<ObstacleInfo> ListObstacles() {
    std::vector<ObstacleInfo> out;
    for (hurdel* h : Engine::Current().FindObjectsOfType<hurdel>(false)) {
        ObstacleInfo info;
        info.obstacle = &h->gameObject();
        bool colliderOn = false;
        ShapeOf(h->gameObject(), info.position, info.size, colliderOn);
        info.active = colliderOn;
        // Must follow ShapeOf, since it widens the box measured there.
        Sweep(h->gameObject(), info);
        out.push_back(info);
    }
    for (EnemyCrowd* e : Engine::Current().FindObjectsOfType<EnemyCrowd>(false)) {
        ObstacleInfo info;
        info.obstacle = &e->gameObject();
        bool colliderOn = false;
        ShapeOf(e->gameObject(), info.position, info.size, colliderOn);
        info.enemies = e->remaining();
        // A beaten enemy crowd remains listed but inactive, even while its collider is still
        // enabled.
        info.active = colliderOn && info.enemies > 0;
        out.push_back(info);
    }
    std::stable_sort(out.begin(), out.end(), [](const ObstacleInfo& a, const ObstacleInfo& b) {
        return a.position.z < b.position.z;
    });
    return out;
}

// Counts in 64 bits so that adding or multiplying cannot overflow before the final cap at
// INT32_MAX. Negative add and subtract operands count as zero, and subtraction stops at an empty
// crowd: 5 minus 8 gives 0.
int ApplyGate(const GateInfo& gate, int crowd) {
    int64_t n = crowd;
    switch (gate.op) {
        case GateInfo::kAdd:
            n += std::max(gate.operand, 0);
            break;
        case GateInfo::kSub:
            n = std::max<int64_t>(0, n - std::max(gate.operand, 0));
            break;
        case GateInfo::kMul:
            // Multiplying never shrinks the crowd: an operand of 0 or less leaves the count as it
            // was.
            n = std::max<int64_t>(n, n * gate.operand);
            break;
        case GateInfo::kDiv:
            // Division rounds up, so 7 runners through a divide by 2 leave 4, and a zero or
            // negative divisor changes nothing. The minimum matters for large counts, where float
            // rounding could otherwise raise the result: 16777219 divided by 1 comes out as
            // 16777220.
            if (gate.operand > 0)
                n = std::min<int64_t>(
                    n, static_cast<int64_t>(
                           std::ceil(static_cast<float>(n) / static_cast<float>(gate.operand))));
            break;
        default:
            break;
    }
    return static_cast<int>(std::min<int64_t>(n, INT32_MAX));
}

Player_increas_dec* FindCrowd() {
    return Engine::Current().FindObjectOfType<Player_increas_dec>();
}

int CrowdSize() {
    Player_increas_dec* crowd = FindCrowd();
    return crowd ? crowd->crowdCount() : 0;
}

std::optional<Vec3> CrowdRootPosition() {
    Player_increas_dec* crowd = FindCrowd();
    if (!crowd) return std::nullopt;
    return crowd->transform().position();
}

std::optional<CrowdLimits> FindCrowdLimits() {
    Player_increas_dec* crowd = FindCrowd();
    if (!crowd) return std::nullopt;
    // The limits may sit above the crowd root or below it; a parent's component takes precedence.
    SidewayMovement* side = crowd->gameObject().GetComponentInParent<SidewayMovement>();
    if (!side) side = crowd->gameObject().GetComponentInChildren<SidewayMovement>();
    if (!side) return std::nullopt;
    return CrowdLimits{side->_minLimitAmount, side->_maxLimitAmount};
}

std::optional<float> FinishLineZ() {
    std::optional<float> best;
    for (finishLine* f : Engine::Current().FindObjectsOfType<finishLine>(false)) {
        float z = f->transform().position().z;
        // The near face of the collider is where the crowd first touches the finish, so it is used
        // rather than the centre.
        if (Collider* c = f->GetComponent<Collider>()) z = c->bounds().min().z;
        if (!best || z < *best) best = z;
    }
    return best;
}

}  // namespace crowdrun
