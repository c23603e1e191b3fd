#pragma once
// The engine system that owns and steps every live tween:
// Engine::Current().System<TweenSystem>(). The DO* factories register their tweens here.
#include <cstddef>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/tween/tween.h"

namespace crowdrun {

class TweenSystem : public EngineSystem {
public:
    // Steps each tween by the frame's scaled or unscaled delta; completion callbacks run here.
    void Update() override;
    // Ends every tween silently; tweens made afterwards (in OnDestroy hooks) never run.
    void Shutdown() override;

    // Takes a tween into the system (once); it runs from the next frame on. The DO* factories
    // call this; a custom Tween subclass from another module would too.
    void Add(TweenHandle tween);
    // Kills every tween; with complete = true each jumps to its end and fires OnComplete.
    void KillAll(bool complete = false);
    // Kills the tweens whose target is `target`; for a GameObject, also those targeting
    // any of its components (its transform). Returns how many were killed.
    int Kill(Object* target, bool complete = false);
    // Live tweens, delayed and paused ones included.
    size_t ActiveCount() const;

private:
    template <class Pred>
    int KillWhere(Pred pred, bool complete);
    void Sweep();

    std::vector<TweenHandle> tweens_;
    bool shutDown_ = false;
    bool sweepDue_ = false;
};

}  // namespace crowdrun
