#include "platform/tween/tween_system.h"

#include <utility>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace crowdrun {

void TweenSystem::Update() {
    Engine* engine = Engine::TryCurrent();
    if (!engine || tweens_.empty()) return;
    const TimeState& time = engine->time();
    const long long frame = time.frameCount;
    const float scaled = time.deltaTime;
    const float unscaled = time.unscaledDeltaTime;
    // Callbacks may add tweens (they wait for the next frame) or kill any tween (it is
    // only flagged); nothing leaves the list until the sweep.
    // A tween killed by a callback after its own step this frame is found dead next frame.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween* t = tweens_[i].get();
        if (t->active_ && t->createdFrame_ != frame)
            t->Step(t->ignoreTimeScale_ ? unscaled : scaled);
        if (!t->active_) sweepDue_ = true;
    }
    if (sweepDue_) Sweep();
}

void TweenSystem::Shutdown() {
    shutDown_ = true;
    for (auto& t : tweens_) t->active_ = false;
    Sweep();
}

void TweenSystem::Add(TweenHandle tween) {
    if (!tween || !tween->active_ || tween->registered_) return;
    if (shutDown_) {
        tween->Kill();
        return;
    }
    Engine* engine = Engine::TryCurrent();
    tween->createdFrame_ = engine ? engine->time().frameCount : 0;
    tween->registered_ = true;
    tweens_.push_back(std::move(tween));
}

template <class Pred>
int TweenSystem::KillWhere(Pred pred, bool complete) {
    // Completion callbacks may append to the list; only the tweens present now are killed.
    int killed = 0;
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        TweenHandle t = tweens_[i];
        if (!t->active_ || !pred(*t)) continue;
        t->Kill(complete);
        sweepDue_ = true;
        ++killed;
    }
    return killed;
}

void TweenSystem::KillAll(bool complete) {
    KillWhere([](const Tween&) { return true; }, complete);
}

int TweenSystem::Kill(Object* target, bool complete) {
    if (!target) return 0;
    auto* object = dynamic_cast<GameObject*>(target);
    return KillWhere(
        [&](const Tween& t) {
            Object* own = t.Target();
            if (own == target) return true;
            if (!object || !own) return false;
            auto* c = dynamic_cast<Component*>(own);
            return c && &c->gameObject() == object;
        },
        complete);
}

size_t TweenSystem::ActiveCount() const {
    size_t n = 0;
    for (auto& t : tweens_)
        if (t->active_) ++n;
    return n;
}

void TweenSystem::Sweep() {
    sweepDue_ = false;
    std::vector<TweenHandle> dead;
    size_t w = 0;
    for (size_t r = 0; r < tweens_.size(); ++r) {
        if (tweens_[r]->active_) {
            if (w != r) tweens_[w] = std::move(tweens_[r]);
            ++w;
        } else {
            dead.push_back(std::move(tweens_[r]));
        }
    }
    tweens_.resize(w);
    // Released after the list is settled: dropping callbacks runs arbitrary destructors.
    for (auto& t : dead) t->Release();
}

}  // namespace crowdrun
