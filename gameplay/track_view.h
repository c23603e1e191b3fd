#pragma once
// A read-only look at the live level for the autoplay bot: the gates and obstacles ahead,
// the crowd and its limits, the finish. Built fresh from the scene on every call; nothing
// here changes the game.
#include <optional>
#include <vector>

#include "platform/math/vec.h"

namespace crowdrun {

class GameObject;
class Player_increas_dec;

struct GateInfo {
    enum Op { kNone = -1, kAdd = 0, kSub = 1, kMul = 2, kDiv = 3 };
    GameObject* gate = nullptr;
    // The other gate of its pair (child 3 or 4 of the same parent), or null.
    GameObject* pair = nullptr;
    // What passing it would do, in the order the crowd applies the flags.
    int op = kNone;
    int operand = 0;
    Vec3 position;  // world centre of its collider (the object's position without one)
    Vec3 size;      // world size of its collider; zero without one
    // Still takes effect: tagged "action", active, and its collider enabled.
    bool active = false;
};

struct ObstacleInfo {
    GameObject* obstacle = nullptr;
    // What it may cover: a moving obstacle's box takes in all of its sweep.
    Vec3 position;
    Vec3 size;
    bool active = false;
    // An enemy crowd: the red runners still standing, each costing one runner of the crowd
    // that touches the block. 0 for an obstacle, which costs every runner that touches it.
    int enemies = 0;
};

// Sorted by Z, nearest the start first.
std::vector<GateInfo> ListGates();
// Obstacles and enemy crowds.
std::vector<ObstacleInfo> ListObstacles();

// The crowd count after passing `gate` with `crowd` runners, as the crowd would compute it.
int ApplyGate(const GateInfo& gate, int crowd);

Player_increas_dec* FindCrowd();
int CrowdSize();  // 0 without a crowd
std::optional<Vec3> CrowdRootPosition();
struct CrowdLimits {
    float minX = 0;
    float maxX = 0;
};
// The SidewayMovement limits of the crowd root.
std::optional<CrowdLimits> FindCrowdLimits();
// Z of the nearest finish line's trigger start, or its object's Z without a collider.
std::optional<float> FinishLineZ();

}  // namespace crowdrun
