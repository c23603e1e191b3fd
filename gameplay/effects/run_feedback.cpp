/*
 * Passes each run event to the registered listeners, one after another, before the reporting call
 * returns. The public reports all go through Each, which lets listeners add or remove themselves,
 * or report again, from inside a callback. The list holds plain pointers it does not own, so a
 * listener must be removed before it is destroyed.
 */
#include "gameplay/effects/run_feedback.h"

#include <algorithm>

namespace crowdrun {
namespace {

struct Listeners {
    std::vector<IRunFeedbackListener*> list;
    int reporting = 0;  // reports under way; removals only blank their slot meanwhile
};

Listeners& All() {
    static Listeners listeners;
    return listeners;
}

}  // namespace

void RunFeedback::Add(IRunFeedbackListener* listener) {
    auto& l = All().list;
    // A listener added twice is kept once, so it hears each event once.
    if (listener && std::find(l.begin(), l.end(), listener) == l.end()) l.push_back(listener);
}

void RunFeedback::Remove(IRunFeedbackListener* listener) {
    Listeners& all = All();
    auto it = std::find(all.list.begin(), all.list.end(), listener);
    if (it == all.list.end()) return;
    // Erasing here would shift the entries under a running Each. If A removes B from A, B, C, the
    // blank leaves C at index 2, where the loop still finds it.
    if (all.reporting > 0) {
        *it = nullptr;
    } else {
        all.list.erase(it);
    }
}

size_t RunFeedback::ListenerCount() {
    const auto& l = All().list;
    return size_t(std::count_if(l.begin(), l.end(), [](auto* p) { return p != nullptr; }));
}

template <class F>
void RunFeedback::Each(F&& f) {
    Listeners& all = All();
    ++all.reporting;
    // By index and up to the size at the start: listeners added meanwhile wait.
    const size_t n = all.list.size();
    for (size_t i = 0; i < n; ++i)
        if (IRunFeedbackListener* l = all.list[i]) f(*l);
    // Reports can nest, so only the outermost one drops the blanks; an inner one would move
    // entries the outer loop has yet to visit.
    if (--all.reporting == 0) std::erase(all.list, nullptr);
}

void RunFeedback::GatePassed(const GatePass& pass) {
    Each([&](IRunFeedbackListener& l) { l.OnGatePassed(pass); });
}

void RunFeedback::ObstacleHit(Vec3 where) {
    Each([&](IRunFeedbackListener& l) { l.OnObstacleHit(where); });
}

void RunFeedback::RunnerKnockedOut(Vec3 where, std::optional<Color> tint) {
    Each([&](IRunFeedbackListener& l) { l.OnRunnerKnockedOut(where, tint); });
}

void RunFeedback::RunnerFinished(Vec3 where, int arrival) {
    Each([&](IRunFeedbackListener& l) { l.OnRunnerFinished(where, arrival); });
}

void RunFeedback::LevelWon() {
    Each([](IRunFeedbackListener& l) { l.OnLevelWon(); });
}

void RunFeedback::LevelLost() {
    Each([](IRunFeedbackListener& l) { l.OnLevelLost(); });
}

}  // namespace crowdrun
