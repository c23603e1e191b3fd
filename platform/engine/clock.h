#pragma once
// Real-time sources. The engine reads real time only through a Clock, so headless runs and
// tests can inject one and advance it exactly.
#include <chrono>

namespace crowdrun {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double NowSeconds() = 0;
};

class SteadyClock : public Clock {
public:
    double NowSeconds() override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

// Advanced by hand; RunFrame(dt) moves it by dt when it is the engine's clock.
class ManualClock : public Clock {
public:
    double NowSeconds() override { return now_; }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0;
};

}  // namespace crowdrun
