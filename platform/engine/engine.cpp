// The engine's frame loop, object registry and destruction. Instantiate is in clone.cpp.
//
// Index
//   [SECTION] Construction and the current engine
//   [SECTION] Frames
//   [SECTION] Stages
//   [SECTION] Objects: create and destroy
//   [SECTION] Finding objects
//   [SECTION] Persistent scene
//   [SECTION] Construction scope
#include "platform/engine/engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>

#include "platform/log/log.h"
#include "platform/scene/component_index.h"
#include "platform/scene/guarded_call.h"

namespace crowdrun {

namespace {
// Read from other threads too (messages and dispatched actions posted from outside).
std::atomic<Engine*> g_current{nullptr};

// Appends to out without clearing it, each parent before its children. FreeTree walks the result
// backwards and so meets children before their parents.
void CollectPreOrder(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* c : root.transform().children()) CollectPreOrder(c->gameObject(), out);
}
}  // namespace

// [SECTION] Construction and the current engine

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    // manualClock_ is set only when the config brings no clock, and RunFrame advances the clock
    // only through that pointer. A ManualClock passed in the config must be advanced by its owner.
    if (config_.clock) {
        clock_ = config_.clock;
    } else {
        auto manual = std::make_shared<ManualClock>();
        manualClock_ = manual.get();
        clock_ = manual;
    }
    time_.fixedDeltaTime = config_.fixedDeltaTime;
    // All three start from one reading, so the first RunFrameFromClock measures just the time
    // since construction.
    time_.realtimeStart = time_.realtimeNow = lastClock_ = clock_->NowSeconds();
    activeScene_ = std::make_unique<Scene>();
    activeScene_->name_ = "Untitled";
    activeScene_->loaded_ = true;
    persistentScene_ = std::make_unique<Scene>();
    persistentScene_->name_ = "DontDestroyOnLoad";
    persistentScene_->loaded_ = true;
    // Published last, with release order: a thread that gets the pointer through the acquire load
    // in TryCurrent also sees the fields set above. A newly built engine replaces the one that was
    // current before.
    g_current.store(this, std::memory_order_release);
}

Engine::~Engine() {
    // Systems shut down while the scenes still exist. The loop walks a copy, so a Shutdown that
    // changes systems_ does not disturb it.
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->Shutdown();
    loader_.AbandonPending();
    // Quitting runs OnDisable and OnDestroy like any destruction.
    for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
        while (!scene->roots_.empty()) DestroyNow(*scene->roots_.back());
    }
    while (!objects_.empty()) DestroyNow(*objects_.back());
    scheduler_.ClearRoutines();
    systems_.clear();
    ownedSystems_.clear();
    knownSystems_.clear();
    // The exchange clears g_current only if it still points here, so an engine built later stays
    // current. It needs a local variable because a failed exchange writes the value it found into
    // its first argument.
    Engine* self = this;
    g_current.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

Engine& Engine::Current() {
    Engine* current = g_current.load(std::memory_order_acquire);
    if (!current) {
        Log::Error("no engine is running");
        std::terminate();
    }
    return *current;
}

Engine* Engine::TryCurrent() {
    return g_current.load(std::memory_order_acquire);
}

// Keys count up from 0 across the process, shared by all engines. Relaxed order is enough, since a
// key needs to be unique and orders no other memory.
size_t Engine::NewSystemKey() {
    static std::atomic<size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Adding the same system again does nothing. Systems are called in the order they were first
// added.
void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end())
        systems_.push_back(system);
}

// [SECTION] Frames

void Engine::RunFrame(float unscaledDt) {
    // A negative step would turn the game's time back, so it becomes an empty frame.
    if (unscaledDt < 0) unscaledDt = 0;
    if (manualClock_) manualClock_->Advance(unscaledDt);
    time_.realtimeNow = clock_->NowSeconds();
    lastClock_ = time_.realtimeNow;
    time_.frameCount++;
    time_.unscaledDeltaTime = unscaledDt;
    time_.unscaledTime += unscaledDt;
    // The cap comes before the time scale and leaves the unscaled times alone. With a maximum of
    // 0.1 and a timeScale of 2, a 0.5 s hitch gives deltaTime 0.2 while unscaledDeltaTime stays
    // 0.5.
    float scaled = std::min(unscaledDt, config_.maximumDeltaTime) * time_.timeScale;
    time_.deltaTime = scaled;
    time_.time += scaled;
    inFrame_ = true;

    // The order matters to game code: starts come before updates, so a component started this
    // frame also gets its first OnUpdate in it, and objects passed to Destroy during the stages
    // stay registered until StageDestruction.
    StageMessages();
    StageFixed(scaled);
    StageStarts();
    StageUpdates();
    // Each pass walks its own copy of the list, because a system may add another while running.
    // One added during Update is first called in the LateUpdate pass of the same frame.
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->Update();
    scheduler_.Step();
    StageLateUpdates();
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->LateUpdate();
    StageDestruction();
    loader_.Step();
    inFrame_ = false;
}

// RunFrame stores the reading it took in lastClock_, so the step covers the time since the
// previous frame, whichever way that frame was started.
void Engine::RunFrameFromClock() {
    double now = clock_->NowSeconds();
    float dt = static_cast<float>(now - lastClock_);
    RunFrame(dt);
}

// Cuts the time into frames of frameDt and a shorter last one: 0.05 s at 0.02 runs 0.02, 0.02 and
// 0.01. Zero or negative seconds run no frame.
void Engine::Advance(float seconds, float frameDt) {
    if (frameDt <= 0) frameDt = 1.0f / 60.0f;
    double left = seconds;
    // The tolerance keeps a rounding remainder from running as one more, almost empty, frame.
    while (left > 1e-7) {
        float dt = static_cast<float>(std::min<double>(frameDt, left));
        RunFrame(dt);
        left -= dt;
    }
}

void Engine::RunFrames(int n, float frameDt) {
    for (int i = 0; i < n; ++i) RunFrame(frameDt);
}

// Tells the systems first, then the enabled behaviours of active objects. The receivers are
// collected before the first hook runs, so a behaviour that a hook creates is not told. RunFrame
// does not look at paused_; whoever drives the frames has to stop calling it.
void Engine::SetApplicationPaused(bool paused) {
    paused_ = paused;
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->ApplicationPause(paused);
    std::vector<Behaviour*> targets;
    ForEachObject(
        [&](GameObject& o) {
            for (auto& c : o.components_)
                if (c->isBehaviour_ && c->enabledActive_)
                    targets.push_back(static_cast<Behaviour*>(c.get()));
        },
        false);
    for (Behaviour* b : targets)
        GuardedCall(*b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

// [SECTION] Stages

void Engine::StageMessages() {
    // Dispatched actions run before the named messages, so an object that an action creates can
    // already receive one. Find skips inactive objects, so a message to one of those is dropped as
    // missing.
    dispatcher_.RunPending();
    for (auto& m : external_.TakeAll()) {
        GameObject* target = Find(m.objectName);
        if (!target) {
            Log::Error("message for missing object \"" + m.objectName + "\" (" + m.method +
                       ") dropped");
            continue;
        }
        target->SendMessage(m.method, &m.text);
    }
}

void Engine::StageFixed(float scaledDt) {
    // Time left over after the last whole step carries to the next frame: with a step of 0.02, a
    // frame of 0.05 runs two steps and keeps 0.01.
    fixedAccumulator_ += scaledDt;
    const double step = time_.fixedDeltaTime;
    int steps = 0;
    // The small tolerance lets a sum that rounding left just short of a step still count as one.
    // The step limit bounds the work of one frame.
    while (fixedAccumulator_ + 1e-9 >= step && steps < config_.maxFixedStepsPerFrame) {
        time_.inFixedStep = true;
        // The length is read once, so entries appended by a hook wait for the next pass. The hook
        // mask is tested first, which skips a component without this hook before its pointer is
        // even read.
        for (size_t i = 0, n = updatables_.size(); i < n; ++i) {
            if (!(updateHooks_[i] & kHookFixedUpdate)) continue;
            if (Component* c = updatables_[i]) {
                auto* b = static_cast<Behaviour*>(c);
                GuardedCall(*b, "OnFixedUpdate", [&] { b->OnFixedUpdate(); });
            }
        }
        for (EngineSystem* s : std::vector<EngineSystem*>(systems_))
            s->FixedStep(static_cast<float>(step));
        time_.inFixedStep = false;
        fixedAccumulator_ -= step;
        ++steps;
    }
    // After a long hitch the owed steps are dropped rather than run in a burst.
    if (steps == config_.maxFixedStepsPerFrame && fixedAccumulator_ >= step) fixedAccumulator_ = 0;
}

void Engine::StageStarts() {
    std::vector<Component*> starting;
    // Taken out before any hook runs: a component queued during an OnStart lands in the emptied
    // pendingStarts_ and starts at the next call.
    starting.swap(pendingStarts_);
    for (Component* c : starting) {
        if (!c) continue;
        c->startQueued_ = false;
        // While a start is queued, updateSlot_ is an index into pendingStarts_. It has to be reset
        // before AddUpdatable, where the component joins the update list.
        c->updateSlot_ = -1;
        if (!c->enabledActive_ || c->started_) continue;
        // Set before the hook, so a component queued again from its own OnStart is not started
        // twice.
        c->started_ = true;
        AddUpdatable(*c);
        auto* b = static_cast<Behaviour*>(c);
        GuardedCall(*b, "OnStart", [&] { b->OnStart(); });
    }
}

void Engine::StageUpdates() {
    // Compact only here, never while the list is being walked.
    if (updatableHoles_ > 64 && updatableHoles_ * 4 > updatables_.size()) {
        // Slides the live entries down in order and rewrites each updateSlot_ to match, with the
        // hook masks moving in step. Both limits must be passed: 80 holes in 300 entries compact
        // to 220, since 320 > 300, while 70 holes stay, since 280 is not.
        size_t w = 0;
        for (size_t i = 0; i < updatables_.size(); ++i) {
            Component* c = updatables_[i];
            if (!c) continue;
            c->updateSlot_ = static_cast<int32_t>(w);
            updateHooks_[w] = updateHooks_[i];
            updatables_[w++] = c;
        }
        updatables_.resize(w);
        updateHooks_.resize(w);
        updatableHoles_ = 0;
    }
    for (size_t i = 0, n = updatables_.size(); i < n; ++i) {
        if (!(updateHooks_[i] & kHookUpdate)) continue;
        if (Component* c = updatables_[i]) {
            auto* b = static_cast<Behaviour*>(c);
            GuardedCall(*b, "OnUpdate", [&] { b->OnUpdate(); });
        }
    }
}

void Engine::StageLateUpdates() {
    for (size_t i = 0, n = updatables_.size(); i < n; ++i) {
        if (!(updateHooks_[i] & kHookLateUpdate)) continue;
        if (Component* c = updatables_[i]) {
            auto* b = static_cast<Behaviour*>(c);
            GuardedCall(*b, "OnLateUpdate", [&] { b->OnLateUpdate(); });
        }
    }
}

void Engine::StageDestruction() {
    if (!timedDestroys_.empty()) {
        std::vector<TimedDestroy> due;
        // Entries not yet due move to the front in their old order and the rest are cut off. At
        // time 12 an entry due at 12 goes now and one due at 12.5 stays.
        auto it = std::stable_partition(timedDestroys_.begin(), timedDestroys_.end(),
                                        [&](const TimedDestroy& d) { return d.due > time_.time; });
        due.assign(std::make_move_iterator(it), std::make_move_iterator(timedDestroys_.end()));
        timedDestroys_.erase(it, timedDestroys_.end());
        for (auto& d : due) {
            // The entry holds a reference rather than a pointer, so a target destroyed before its
            // delay ran out comes back null and is skipped.
            Object* o = d.target.GetObject();
            if (!o) continue;
            if (d.isObject)
                Destroy(static_cast<GameObject*>(o));
            else
                Destroy(static_cast<Component*>(o));
        }
    }
    // Destruction hooks may destroy more; loop until nothing is left.
    while (!pendingDestroyComponents_.empty() || !pendingDestroyObjects_.empty()) {
        std::vector<Component*> comps;
        // Swapped into a local list because the hooks may call Destroy again; those requests fill
        // the emptied member and are handled by the next round, still in this frame.
        comps.swap(pendingDestroyComponents_);
        for (Component* c : comps) DestroyComponentNow(*c);
        std::vector<GameObject*> objs;
        objs.swap(pendingDestroyObjects_);
        std::vector<Ref<GameObject>> detached;
        // A single object gains nothing from a batch and detaches itself in DestroyNow.
        detachBatch_ = objs.size() > 1 ? &detached : nullptr;
        for (GameObject* o : objs) DestroyNow(*o);
        // Turned off before FinishDetached, whose hooks may destroy further objects: those must
        // detach at once, as nobody would come back for later additions to this list.
        detachBatch_ = nullptr;
        FinishDetached(detached);
    }
}

// [SECTION] Objects: create and destroy

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    return CreateObject(SharedName(name), parent);
}

GameObject* Engine::CreateObject(const SharedName& name, Transform* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject());
    GameObject* raw = obj.get();
    raw->name_ = name;
    // The slot is the object's index in objects_, which lets UnregisterObject remove it without a
    // search.
    raw->registrySlot_ = static_cast<int32_t>(objects_.size());
    objects_.push_back(std::move(obj));
    // Inside a ConstructionScope the object stays dormant, hidden from Find and ForEachObject,
    // until the outermost scope closes.
    if (constructionBatch_) {
        raw->dormant_ = true;
        constructionBatch_->push_back(raw);
    }
    // An object is listed either among its parent's children or among a scene's roots. Only a root
    // gets scene_, so code that needs a child's scene has to go up to the root.
    if (parent) {
        raw->transform_.parent_ = parent;
        parent->children_.push_back(&raw->transform_);
    } else {
        Scene* scene = creationScene_ ? creationScene_ : activeScene_.get();
        raw->scene_ = scene;
        scene->roots_.push_back(raw);
    }
    return raw;
}

// Removes by moving the last entry into the gap, so the order of objects_ is not kept: taking B
// from A, B, C, D leaves A, D, C with D's slot set to 1. An object already removed has slot -1 and
// is ignored.
void Engine::UnregisterObject(GameObject* obj) {
    int32_t slot = obj->registrySlot_;
    if (slot < 0 || slot >= static_cast<int32_t>(objects_.size()) || objects_[slot].get() != obj)
        return;
    std::unique_ptr<GameObject> doomed = std::move(objects_[slot]);
    if (slot != static_cast<int32_t>(objects_.size()) - 1) {
        objects_[slot] = std::move(objects_.back());
        objects_[slot]->registrySlot_ = slot;
    }
    objects_.pop_back();
    doomed->registrySlot_ = -1;
    // With no hold open the object is freed on return, when the registry is already consistent
    // again.
    if (freeHolds_ > 0) heldFrees_.push_back(std::move(doomed));
}

Engine::FreeHold::FreeHold(Engine& e) : engine_(e) {
    ++engine_.freeHolds_;
}

// Holds nest, and the last one to close frees the memory. A DestroyImmediate called from a hook
// opens a second hold inside the first, and closing that one frees nothing yet.
Engine::FreeHold::~FreeHold() {
    if (--engine_.freeHolds_ == 0 && !engine_.heldFrees_.empty()) {
        // Moved out first: a destructor that reaches the engine finds the list empty.
        auto held = std::move(engine_.heldFrees_);
        engine_.heldFrees_.clear();
    }
}

// Marks the whole tree at the time of the request, so searches skip it for the rest of the frame
// and a second Destroy on any part of it returns early.
void Engine::MarkDestroying(GameObject& obj) {
    obj.destroying_ = true;
    for (auto& c : obj.components_) c->destroying_ = true;
    for (Transform* t : obj.transform_.children()) MarkDestroying(t->gameObject());
}

void Engine::Destroy(GameObject* obj, float delay) {
    if (!obj || obj->registrySlot_ < 0) return;
    // The delay counts in scaled game time: 2 s asked for at time 10 is due at 12, which takes 4
    // real seconds at a timeScale of 0.5. The object is not marked yet and stays findable until
    // then.
    if (delay > 0) {
        timedDestroys_.push_back({RefBase(obj), true, time_.time + delay});
        return;
    }
    if (obj->destroying_) return;
    MarkDestroying(*obj);
    pendingDestroyObjects_.push_back(obj);
}

void Engine::Destroy(Component* c, float delay) {
    if (!c) return;
    // The transform is a member of its GameObject, not an entry in components_, so it cannot be
    // taken off alone.
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("a Transform cannot be destroyed; destroy its GameObject instead");
        return;
    }
    if (delay > 0) {
        timedDestroys_.push_back({RefBase(c), false, time_.time + delay});
        return;
    }
    if (c->destroying_) return;
    c->destroying_ = true;
    pendingDestroyComponents_.push_back(c);
}

void Engine::DestroyImmediate(GameObject* obj) {
    if (obj) DestroyNow(*obj);
}

void Engine::DestroyNow(GameObject& root) {
    // Skips an object that is already freed, or whose hooks have run and which waits in the batch
    // for FinishDetached.
    if (root.registrySlot_ < 0 || root.detachQueued_) return;
    MarkDestroying(root);
    std::vector<GameObject*> tree;
    // Listed before any hook runs, so the loops below do not depend on child lists that the hooks
    // may change.
    CollectPreOrder(root, tree);

    // OnDisable everywhere first, then OnDestroy, as one object tree going away. A hook may
    // free objects of this tree at once (DestroyImmediate); their memory is held until the
    // hooks are done, and a freed object (no longer registered) is skipped.
    GameObject* r = nullptr;
    {
        FreeHold hold(*this);
        for (GameObject* o : tree) {
            if (o->registrySlot_ < 0) continue;
            for (size_t i = 0; i < o->components_.size(); ++i) Refresh(*o->components_[i]);
        }
        for (GameObject* o : tree) {
            if (o->registrySlot_ < 0) continue;
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                if (c.created_) {
                    // Cleared before the call, so a hook that destroys its own object does not get
                    // OnDestroy again; DestroyComponentNow tests the same flag later.
                    c.created_ = false;
                    GuardedCall(c, "OnDestroy", [&] { c.OnDestroy(); });
                }
            }
        }
        // Must be read while the hold is open, because a root freed by a hook loses its memory
        // when the hold closes. One that is still registered outlives it.
        if (tree.front()->registrySlot_ >= 0) r = tree.front();
    }
    if (!r) return;
    if (detachBatch_ && r->transform_.parent_) {
        // Many children of one parent going in one frame (a crowd at the finish) leave their
        // parent's list in one pass at the end of the batch; see FinishDetached.
        r->detachQueued_ = true;
        detachBatch_->emplace_back(r);
        return;
    }
    // Detach from the parent or the scene; what goes is usually near the end.
    if (Transform* p = r->transform_.parent_) {
        auto& sib = p->children_;
        auto it = std::find(sib.rbegin(), sib.rend(), &r->transform_);
        // base() of a reverse iterator points one past its element, so std::next comes first to
        // erase the element that was found.
        if (it != sib.rend()) sib.erase(std::next(it).base());
        r->transform_.parent_ = nullptr;
    } else if (r->scene_) {
        auto& roots = r->scene_->roots_;
        auto it = std::find(roots.rbegin(), roots.rend(), r);
        if (it != roots.rend()) roots.erase(std::next(it).base());
        r->scene_ = nullptr;
    }
    FreeTree(*r);
}

void Engine::FreeTree(GameObject& root) {
    // Collected again, since hooks may have added or removed children after DestroyNow made its
    // list. Going backwards frees children before parents: R, A, B with B under A goes B, A, R.
    std::vector<GameObject*> tree;
    CollectPreOrder(root, tree);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* o = *it;
        // The loop can walk components_ directly because DestroyComponentNow leaves that list
        // alone when the owner is marked as destroying.
        for (auto& c : o->components_) DestroyComponentNow(*c);
        UnregisterObject(o);
    }
}

void Engine::FinishDetached(std::vector<Ref<GameObject>>& batch) {
    std::vector<Transform*> parents;
    for (auto& ref : batch)
        if (GameObject* o = ref.Get()) parents.push_back(o->transform_.parent_);
    // Sorting brings equal parents together so each is swept once: 500 runners under one parent
    // cost one pass over its children instead of 500 searches.
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (Transform* p : parents)
        std::erase_if(p->children_, [](Transform* t) { return t->gameObject_->detachQueued_; });
    // Freeing starts only after all the parents' lists have been swept, while the parent pointers
    // collected above are no longer needed.
    for (auto& ref : batch) {
        GameObject* o = ref.Get();
        if (!o) continue;  // went with its parent's tree
        o->transform_.parent_ = nullptr;
        FreeTree(*o);
    }
}

// Serves both a single component and, through FreeTree, the parts of a whole object. In the second
// case DestroyNow has usually run OnDestroy already, and created_ keeps it from running twice.
void Engine::DestroyComponentNow(Component& c) {
    GameObject* owner = c.gameObject_;
    bool wholeObject = owner && owner->destroying_;
    c.destroying_ = true;
    Refresh(c);
    if (c.created_) {
        c.created_ = false;
        GuardedCall(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    // The entry is set to null rather than erased, because erasing would shift the others away
    // from their stored slots; StageStarts skips nulls. The slot is then reset so that
    // RemoveUpdatable does not see an index meant for pendingStarts_.
    if (c.startQueued_) {
        int32_t slot = c.updateSlot_;
        if (slot >= 0 && slot < static_cast<int32_t>(pendingStarts_.size()) &&
            pendingStarts_[slot] == &c)
            pendingStarts_[slot] = nullptr;
        c.startQueued_ = false;
        c.updateSlot_ = -1;
    }
    RemoveUpdatable(c);
    if (c.isBehaviour_) {
        if (c.routineCount_ > 0) scheduler_.StopRoutinesOf(static_cast<Behaviour*>(&c));
    }
    if (!wholeObject && owner) {
        // A single component goes; the object keeps the rest in order.
        auto& list = owner->components_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
        // Erasing drops the owning pointer and frees the component, so c must not be used after
        // this.
        if (it != list.end()) list.erase(it);
    }
}

// [SECTION] Finding objects

template <class Visit>
bool Engine::WalkObjects(GameObject& o, bool includeInactive, Visit& visit) const {
    // Returning here leaves out the whole subtree, even with includeInactive. A true result means
    // that the visitor asked to stop, and it ends the walk at all levels.
    if (o.dormant_ || o.destroying_) return false;
    if (!includeInactive && !o.activeSelf_) return false;
    if (visit(o)) return true;
    // By index: a visit may add children.
    for (size_t i = 0; i < o.transform_.children_.size(); ++i)
        if (WalkObjects(o.transform_.children_[i]->gameObject(), includeInactive, visit))
            return true;
    return false;
}

// Visits the active scene's trees first, then the persistent ones, parents before children.
void Engine::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    auto visit = [&](GameObject& o) {
        fn(o);
        return false;
    };
    for (Scene* s : {activeScene_.get(), persistentScene_.get()}) {
        for (size_t i = 0; i < s->roots_.size(); ++i)
            WalkObjects(*s->roots_[i], includeInactive, visit);
    }
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    bool fromRoot = nameOrPath.front() == '/';
    if (fromRoot) nameOrPath.remove_prefix(1);
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Splits at slashes: "A/B" gives A and B. An empty part counts too, so "A/" looks for a child
    // of A with an empty name.
    while (start <= nameOrPath.size()) {
        size_t slash = nameOrPath.find('/', start);
        if (slash == std::string_view::npos) slash = nameOrPath.size();
        parts.push_back(nameOrPath.substr(start, slash - start));
        start = slash + 1;
    }
    // The first match in walk order; the walk stops there.
    GameObject* found = nullptr;
    // Matches the last part against the object and the others against its parents, going up. "A/B"
    // finds a B directly under an A at any depth; "/A/B" also requires that A has no parent.
    auto visit = [&](GameObject& o) {
        if (o.name_ != parts.back()) return false;
        const Transform* t = &o.transform_;
        for (size_t i = parts.size() - 1; i-- > 0;) {
            t = t->parent_;
            if (!t || t->gameObject().name_ != parts[i]) return false;
        }
        if (fromRoot && t->parent_) return false;
        found = &o;
        return true;
    };
    for (Scene* s : {activeScene_.get(), persistentScene_.get()}) {
        for (size_t i = 0; i < s->roots_.size(); ++i)
            if (WalkObjects(*s->roots_[i], false, visit)) return found;
    }
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachObject(
        [&](GameObject& o) {
            if (*o.tag_ == tag) out.push_back(&o);
        },
        false);
    return out;
}

// [SECTION] Persistent scene

void Engine::MarkPersistent(GameObject& obj) {
    if (obj.transform_.parent_) {
        Log::Warning("DontDestroyOnLoad only works for root objects: \"" + obj.name() + "\"");
        return;
    }
    if (obj.scene_ == persistentScene_.get()) return;
    // Only the root changes lists; its children follow through their parent links. The object goes
    // to the end of the persistent roots, and the old scene's other roots keep their order.
    if (obj.scene_) {
        auto& roots = obj.scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &obj), roots.end());
    }
    obj.scene_ = persistentScene_.get();
    persistentScene_->roots_.push_back(&obj);
}

// [SECTION] Construction scope

ConstructionScope::ConstructionScope(Engine& engine)
    : engine_(engine), previous_(engine.constructionBatch_) {
    // The list of the last scope that finished: a crowd's burst opens thousands of scopes.
    built_.swap(engine_.spareBatch_);
    engine_.constructionBatch_ = &built_;
}

void ConstructionScope::GiveBackList() {
    constexpr size_t kKeptCapacity = 256;
    // Emptied first, since the next scope takes the spare list as it is. The larger of the two
    // buffers is kept, but one above 256 entries is let go with the scope.
    built_.clear();
    if (built_.capacity() <= kKeptCapacity && built_.capacity() > engine_.spareBatch_.capacity())
        built_.swap(engine_.spareBatch_);
}

ConstructionScope::~ConstructionScope() {
    // Restored before anything is woken, so objects created by the hooks below do not join this
    // finished list.
    engine_.constructionBatch_ = previous_;
    if (abandoned_) {
        GiveBackList();
        return;
    }
    if (previous_) {
        // Nested in a larger build: that one brings everything to life together.
        previous_->insert(previous_->end(), built_.begin(), built_.end());
        GiveBackList();
        return;
    }
    if (built_.size() == 1) {
        // One object (a copied runner): nothing runs between finding and waking it.
        GameObject* o = built_.front();
        GiveBackList();
        Transform* p = o->transform_.parent_;
        const bool root = !p || !p->gameObject().dormant_;
        o->dormant_ = false;
        if (root) engine_.RefreshTree(*o);
        return;
    }
    std::vector<Ref<GameObject>> roots;
    for (GameObject* o : built_) {
        Transform* p = o->transform_.parent_;
        if (!p || !p->gameObject().dormant_) roots.emplace_back(o);
    }
    // The roots had to be picked while the flags were still set, because a dormant parent means
    // that the child wakes with it. Clearing all flags before the first refresh lets the first
    // hook find every object of the build.
    for (GameObject* o : built_) o->dormant_ = false;
    GiveBackList();
    for (auto& r : roots)
        if (GameObject* o = r.Get()) engine_.RefreshTree(*o);
}

void ConstructionScope::Abandon() {
    abandoned_ = true;
    engine_.constructionBatch_ = previous_;
    std::vector<Ref<GameObject>> refs(built_.begin(), built_.end());
    // Parentless objects go first and take their trees along. The second pass removes what is
    // left, such as objects built under a parent that existed before. The references turn null for
    // those already freed.
    for (auto& r : refs) {
        GameObject* o = r.Get();
        if (o && !o->transform_.parent_) engine_.DestroyNow(*o);
    }
    for (auto& r : refs)
        if (GameObject* o = r.Get()) engine_.DestroyNow(*o);
    built_.clear();
}

}  // namespace crowdrun
