// Bringing components to life and back: the one place that runs OnCreate, OnEnable and
// OnDisable, and keeps the update list in step with them.
#include "platform/engine/engine.h"
#include "platform/scene/guarded_call.h"

namespace crowdrun {

// Safe to call repeatedly: hooks run only when the wanted state differs from enabledActive_.
void Engine::Refresh(Component& c) {
    GameObject& go = *c.gameObject_;
    // Evaluated again after OnCreate, since that hook may deactivate the object or destroy the
    // component; OnEnable is then skipped.
    auto alive = [&] { return !go.dormant_ && !c.destroying_ && go.activeInHierarchy(); };
    if (!c.created_ && alive()) {
        // Set before the hook, so a nested Refresh cannot run OnCreate twice.
        c.created_ = true;
        GuardedCall(c, "OnCreate", [&] { c.OnCreate(); });
    }
    bool want = c.created_ && c.enabled_ && alive();
    if (want && !c.enabledActive_) {
        c.enabledActive_ = true;
        if (c.isBehaviour_) {
            if (c.started_)
                AddUpdatable(c);
            else
                QueueStart(c);
        }
        GuardedCall(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!want && c.enabledActive_) {
        c.enabledActive_ = false;
        RemoveUpdatable(c);
        GuardedCall(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Engine::RefreshTree(GameObject& root) {
    // A hook may free root itself; this reference shows it before components_ is read again.
    Ref<GameObject> self(&root);
    // Hooks may add or remove components and children; walk by index and re-check.
    for (size_t i = 0; i < root.components_.size(); ++i) {
        Refresh(*root.components_[i]);
        if (!self) return;
    }
    bool active = root.activeInHierarchy();
    if (!active) {
        for (auto& c : root.components_)
            if (c->isBehaviour_ && c->routineCount_ > 0)
                scheduler_.StopRoutinesOf(static_cast<Behaviour*>(c.get()));
    }
    // Copied as references because hooks in one child's subtree may move or destroy its siblings.
    std::vector<Ref<GameObject>> kids;
    kids.reserve(root.transform_.children_.size());
    for (Transform* t : root.transform_.children_) kids.emplace_back(&t->gameObject());
    for (auto& k : kids)
        if (GameObject* o = k.Get()) RefreshTree(*o);
}

void Engine::AddUpdatable(Component& b) {
    // updateSlot_ indexes pendingStarts_ while startQueued_ is set, otherwise updatables_, so a
    // queued component's slot doesn't count as membership here.
    if (b.updateSlot_ >= 0 && !b.startQueued_) return;
    b.updateSlot_ = static_cast<int32_t>(updatables_.size());
    updatables_.push_back(&b);
    updateHooks_.push_back(b.FrameHooks());
}

void Engine::RemoveUpdatable(Component& b) {
    // A component awaiting its start keeps its queue entry when disabled, and QueueStart won't add
    // a second.
    if (b.startQueued_ || b.updateSlot_ < 0) return;
    int32_t slot = b.updateSlot_;
    if (slot < static_cast<int32_t>(updatables_.size()) && updatables_[slot] == &b) {
        // Leaves a hole so other slots stay valid: clearing slot 1 of 3 keeps slot 2 in place.
        updatables_[slot] = nullptr;
        ++updatableHoles_;
    }
    b.updateSlot_ = -1;
}

void Engine::QueueStart(Component& b) {
    if (b.startQueued_) return;
    b.startQueued_ = true;
    b.updateSlot_ = static_cast<int32_t>(pendingStarts_.size());
    pendingStarts_.push_back(&b);
}

}  // namespace crowdrun
