#pragma once
// Frame time and clocks.
//   deltaTime         scaled seconds of this frame (0 while the time scale is 0)
//   unscaledDeltaTime seconds of this frame ignoring the time scale
//   time              scaled clock: seconds since start at the time scale
//   unscaledTime      unscaled clock: seconds since start ignoring the time scale
//   realtimeSinceStartup  the engine clock's seconds since the engine started
// The game's clocks are single-precision, as it reads them; the engine keeps doubles.
namespace crowdrun {

struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    double realtimeStart = 0;
    double realtimeNow = 0;
    long long frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static double timeAsDouble();
    static double unscaledTimeAsDouble();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values are clamped to 0
    static float fixedDeltaTime();
    static long long frameCount();
};

}  // namespace crowdrun
