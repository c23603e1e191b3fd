#pragma once
// What happens during a run, told to whoever shows or plays it: the crowd controller, the
// obstacles and the finish line report here, and the effect pieces in this folder listen.
// Reporting costs a walk over the (few) listeners and changes nothing of the run itself.
//
//     RunFeedback::RunnerKnockedOut(runner.position());        // a burst and a pop
//     RunFeedback::RunnerKnockedOut(enemy.position(), kRed);   // in the enemy's colour
//
// A listener added during a report hears the next one; one removed during a report is
// skipped from then on.
#include <optional>
#include <string_view>
#include <vector>

#include "gameplay/m_calculation.h"
#include "platform/math/vec.h"

namespace crowdrun {

class Transform;

struct GatePass {
    Vec3 gatePosition;                 // the gate that was taken, in the world
    const Transform* crowd = nullptr;  // the crowd root, for what follows the crowd
    M_Calculation::Effect effect = M_Calculation::Effect::None;
    std::string_view label;  // the gate's label as the player read it ("+12", "x2")
    int before = 0;          // crowd size before and after the gate
    int after = 0;
};

class IRunFeedbackListener {
public:
    virtual ~IRunFeedbackListener() = default;
    virtual void OnGatePassed(const GatePass& /*pass*/) {}
    // A runner touched an obstacle (before it is knocked out).
    virtual void OnObstacleHit(Vec3 /*where*/) {}
    // A runner left the crowd by a knock-out (an obstacle, a clash); `tint` overrides the
    // burst's colours when set.
    virtual void OnRunnerKnockedOut(Vec3 /*where*/, std::optional<Color> /*tint*/) {}
    // A runner crossed the finish line; `arrival` counts from 0 for the first one.
    virtual void OnRunnerFinished(Vec3 /*where*/, int /*arrival*/) {}
    virtual void OnLevelWon() {}
    virtual void OnLevelLost() {}
};

class RunFeedback {
public:
    static void Add(IRunFeedbackListener* listener);
    static void Remove(IRunFeedbackListener* listener);
    static size_t ListenerCount();

    static void GatePassed(const GatePass& pass);
    static void ObstacleHit(Vec3 where);
    static void RunnerKnockedOut(Vec3 where, std::optional<Color> tint = std::nullopt);
    static void RunnerFinished(Vec3 where, int arrival);
    static void LevelWon();
    static void LevelLost();

private:
    template <class F>
    static void Each(F&& f);
};

}  // namespace crowdrun
