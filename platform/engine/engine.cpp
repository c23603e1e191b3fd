// The engine's frame loop, object registry, destruction and scene switching.
//
// Index
//   [SECTION] Construction and the current engine
//   [SECTION] Frames
//   [SECTION] Stages
//   [SECTION] Objects: create, destroy, instantiate
//   [SECTION] Finding objects
//   [SECTION] Scenes
//   [SECTION] Routines and delayed calls
#include "platform/engine/engine.h"


#include <algorithm>
#include "platform/scene/component_index.h"
#include <cmath>
#include <exception>
#include <functional>

#include "platform/engine/guarded_call.h"
#include "platform/log/log.h"

namespace crowdrun {

namespace {
Engine* g_current = nullptr;

void CollectPreOrder(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* c : root.transform().children()) CollectPreOrder(c->gameObject(), out);
}
}  // namespace

struct Engine::RoutineRecord {
    Behaviour* owner = nullptr;
    std::shared_ptr<RoutineState> state;
    std::vector<IRoutine*> stack;
    std::unique_ptr<IRoutine> owned;
    long long startedFrame = -1;
};

// [SECTION] Construction and the current engine

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    if (config_.clock) {
        clock_ = config_.clock;
    } else {
        auto manual = std::make_shared<ManualClock>();
        manualClock_ = manual.get();
        clock_ = manual;
    }
    time_.fixedDeltaTime = config_.fixedDeltaTime;
    time_.realtimeStart = time_.realtimeNow = lastClock_ = clock_->NowSeconds();
    activeScene_ = std::make_unique<Scene>();
    activeScene_->name_ = "Untitled";
    activeScene_->loaded_ = true;
    persistentScene_ = std::make_unique<Scene>();
    persistentScene_->name_ = "DontDestroyOnLoad";
    persistentScene_->loaded_ = true;
    g_current = this;
}

Engine::~Engine() {
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->Shutdown();
    AbandonPendingLoad();
    // Quitting runs OnDisable and OnDestroy like any destruction.
    for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
        while (!scene->roots_.empty()) DestroyNow(*scene->roots_.back());
    }
    while (!objects_.empty()) DestroyNow(*objects_.back());
    routines_.clear();
    systems_.clear();
    ownedSystems_.clear();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() {
    if (!g_current) {
        Log::Error("no engine is running");
        std::terminate();
    }
    return *g_current;
}

Engine* Engine::TryCurrent() { return g_current; }

void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end())
        systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// [SECTION] Frames

void Engine::RunFrame(float unscaledDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    if (manualClock_) manualClock_->Advance(unscaledDt);
    time_.realtimeNow = clock_->NowSeconds();
    lastClock_ = time_.realtimeNow;
    time_.frameCount++;
    time_.unscaledDeltaTime = unscaledDt;
    time_.unscaledTime += unscaledDt;
    float scaled = std::min(unscaledDt, config_.maximumDeltaTime) * time_.timeScale;
    time_.deltaTime = scaled;
    time_.time += scaled;
    inFrame_ = true;

    StageMessages();
    StageFixed(scaled);
    StageStarts();
    StageUpdates();
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->Update();
    StageRoutines();
    StageLateUpdates();
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->LateUpdate();
    StageDestruction();
    StageSceneSwitch();
    inFrame_ = false;
}

void Engine::RunFrameFromClock() {
    double now = clock_->NowSeconds();
    float dt = static_cast<float>(now - lastClock_);
    RunFrame(dt);
}

void Engine::Advance(float seconds, float frameDt) {
    if (frameDt <= 0) frameDt = 1.0f / 60.0f;
    double left = seconds;
    while (left > 1e-7) {
        float dt = static_cast<float>(std::min<double>(frameDt, left));
        RunFrame(dt);
        left -= dt;
    }
}

void Engine::RunFrames(int n, float frameDt) {
    for (int i = 0; i < n; ++i) RunFrame(frameDt);
}

void Engine::SetApplicationPaused(bool paused) {
    paused_ = paused;
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->ApplicationPause(paused);
    std::vector<Behaviour*> targets;
    ForEachObject(
        [&](GameObject& o) {
            for (auto& c : o.components_)
                if (c->isBehaviour_ && c->enabledActive_) targets.push_back(static_cast<Behaviour*>(c.get()));
        },
        false);
    for (Behaviour* b : targets)
        GuardedCall(*b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

// [SECTION] Stages

void Engine::StageMessages() {
    dispatcher_.RunPending();
    for (auto& m : external_.TakeAll()) {
        GameObject* target = Find(m.objectName);
        if (!target) {
            Log::Error("message for missing object \"" + m.objectName + "\" (" + m.method + ") dropped");
            continue;
        }
        target->SendMessage(m.method, &m.text);
    }
}

void Engine::StageFixed(float scaledDt) {
    fixedAccumulator_ += scaledDt;
    const double step = time_.fixedDeltaTime;
    int steps = 0;
    while (fixedAccumulator_ + 1e-9 >= step && steps < config_.maxFixedStepsPerFrame) {
        time_.inFixedStep = true;
        for (size_t i = 0, n = updatables_.size(); i < n; ++i) {
            if (Component* c = updatables_[i]) {
                auto* b = static_cast<Behaviour*>(c);
                GuardedCall(*b, "OnFixedUpdate", [&] { b->OnFixedUpdate(); });
            }
        }
        for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->FixedStep(static_cast<float>(step));
        time_.inFixedStep = false;
        fixedAccumulator_ -= step;
        ++steps;
    }
    // After a long hitch the owed steps are dropped rather than run in a burst.
    if (steps == config_.maxFixedStepsPerFrame && fixedAccumulator_ >= step) fixedAccumulator_ = 0;
}

void Engine::StageStarts() {
    std::vector<Component*> starting;
    starting.swap(pendingStarts_);
    for (Component* c : starting) {
        if (!c) continue;
        c->startQueued_ = false;
        c->updateSlot_ = -1;
        if (!c->enabledActive_ || c->started_) continue;
        c->started_ = true;
        AddUpdatable(*c);
        auto* b = static_cast<Behaviour*>(c);
        GuardedCall(*b, "OnStart", [&] { b->OnStart(); });
    }
}

void Engine::StageUpdates() {
    // Compact only here, never while the list is being walked.
    if (updatableHoles_ > 64 && updatableHoles_ * 4 > updatables_.size()) {
        size_t w = 0;
        for (Component* c : updatables_) {
            if (!c) continue;
            c->updateSlot_ = static_cast<int32_t>(w);
            updatables_[w++] = c;
        }
        updatables_.resize(w);
        updatableHoles_ = 0;
    }
    for (size_t i = 0, n = updatables_.size(); i < n; ++i) {
        if (Component* c = updatables_[i]) {
            auto* b = static_cast<Behaviour*>(c);
            GuardedCall(*b, "OnUpdate", [&] { b->OnUpdate(); });
        }
    }
}

void Engine::StageLateUpdates() {
    for (size_t i = 0, n = updatables_.size(); i < n; ++i) {
        if (Component* c = updatables_[i]) {
            auto* b = static_cast<Behaviour*>(c);
            GuardedCall(*b, "OnLateUpdate", [&] { b->OnLateUpdate(); });
        }
    }
}

void Engine::StageDestruction() {
    if (!timedDestroys_.empty()) {
        std::vector<TimedDestroy> due;
        auto it = std::stable_partition(timedDestroys_.begin(), timedDestroys_.end(),
                                        [&](const TimedDestroy& d) { return d.due > time_.time; });
        due.assign(std::make_move_iterator(it), std::make_move_iterator(timedDestroys_.end()));
        timedDestroys_.erase(it, timedDestroys_.end());
        for (auto& d : due) {
            Object* o = d.target.GetObject();
            if (!o) continue;
            if (d.isObject) Destroy(static_cast<GameObject*>(o));
            else Destroy(static_cast<Component*>(o));
        }
    }
    // Destruction hooks may destroy more; loop until nothing is left.
    while (!pendingDestroyComponents_.empty() || !pendingDestroyObjects_.empty()) {
        std::vector<Component*> comps;
        comps.swap(pendingDestroyComponents_);
        for (Component* c : comps) DestroyComponentNow(*c);
        std::vector<GameObject*> objs;
        objs.swap(pendingDestroyObjects_);
        std::vector<Ref<GameObject>> detached;
        detachBatch_ = objs.size() > 1 ? &detached : nullptr;
        for (GameObject* o : objs) DestroyNow(*o);
        detachBatch_ = nullptr;
        FinishDetached(detached);
    }
}

// [SECTION] Objects: create, destroy, instantiate

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject());
    GameObject* raw = obj.get();
    raw->name_ = std::move(name);
    raw->registrySlot_ = static_cast<int32_t>(objects_.size());
    objects_.push_back(std::move(obj));
    if (constructionBatch_) {
        raw->dormant_ = true;
        constructionBatch_->push_back(raw);
    }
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

void Engine::UnregisterObject(GameObject* obj) {
    int32_t slot = obj->registrySlot_;
    if (slot < 0 || slot >= static_cast<int32_t>(objects_.size()) || objects_[slot].get() != obj) return;
    std::unique_ptr<GameObject> doomed = std::move(objects_[slot]);
    if (slot != static_cast<int32_t>(objects_.size()) - 1) {
        objects_[slot] = std::move(objects_.back());
        objects_[slot]->registrySlot_ = slot;
    }
    objects_.pop_back();
    doomed->registrySlot_ = -1;
}

void Engine::MarkDestroying(GameObject& obj) {
    obj.destroying_ = true;
    for (auto& c : obj.components_) c->destroying_ = true;
    for (Transform* t : obj.transform_.children()) MarkDestroying(t->gameObject());
}

void Engine::Destroy(GameObject* obj, float delay) {
    if (!obj || obj->registrySlot_ < 0) return;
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
    if (root.registrySlot_ < 0 || root.detachQueued_) return;
    MarkDestroying(root);
    std::vector<GameObject*> tree;
    CollectPreOrder(root, tree);
    std::vector<Ref<GameObject>> alive(tree.begin(), tree.end());

    // OnDisable everywhere first, then OnDestroy, as one object tree going away.
    for (auto& ref : alive) {
        GameObject* o = ref.Get();
        if (!o) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) Refresh(*o->components_[i]);
    }
    for (auto& ref : alive) {
        GameObject* o = ref.Get();
        if (!o) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.created_) {
                c.created_ = false;
                GuardedCall(c, "OnDestroy", [&] { c.OnDestroy(); });
            }
        }
    }
    GameObject* r = alive.front().Get();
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
    std::vector<GameObject*> tree;
    CollectPreOrder(root, tree);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* o = *it;
        for (auto& c : o->components_) DestroyComponentNow(*c);
        UnregisterObject(o);
    }
}

void Engine::FinishDetached(std::vector<Ref<GameObject>>& batch) {
    std::vector<Transform*> parents;
    for (auto& ref : batch)
        if (GameObject* o = ref.Get()) parents.push_back(o->transform_.parent_);
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (Transform* p : parents)
        std::erase_if(p->children_, [](Transform* t) { return t->gameObject_->detachQueued_; });
    for (auto& ref : batch) {
        GameObject* o = ref.Get();
        if (!o) continue;  // went with its parent's tree
        o->transform_.parent_ = nullptr;
        FreeTree(*o);
    }
}

void Engine::DestroyComponentNow(Component& c) {
    GameObject* owner = c.gameObject_;
    bool wholeObject = owner && owner->destroying_;
    c.destroying_ = true;
    Refresh(c);
    if (c.created_) {
        c.created_ = false;
        GuardedCall(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    if (c.startQueued_) {
        int32_t slot = c.updateSlot_;
        if (slot >= 0 && slot < static_cast<int32_t>(pendingStarts_.size()) && pendingStarts_[slot] == &c)
            pendingStarts_[slot] = nullptr;
        c.startQueued_ = false;
        c.updateSlot_ = -1;
    }
    RemoveUpdatable(c);
    if (c.isBehaviour_) {
        if (c.routineCount_ > 0) StopRoutinesOf(static_cast<Behaviour*>(&c));
    }
    if (!wholeObject && owner) {
        // A single component goes; the object keeps the rest in order.
        auto& list = owner->components_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
        if (it != list.end()) list.erase(it);
    }
}

GameObject* Engine::CloneTree(const GameObject& original, Transform* parent,
                              std::vector<std::pair<Object*, Object*>>& map) {
    GameObject* copy = CreateObject(original.name_, parent);
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    copy->activeSelf_ = original.activeSelf_;
    copy->transform_.localPosition_ = original.transform_.localPosition_;
    copy->transform_.localRotation_ = original.transform_.localRotation_;
    copy->transform_.localScale_ = original.transform_.localScale_;
    map.emplace_back(const_cast<GameObject*>(&original), copy);
    map.emplace_back(const_cast<Transform*>(&original.transform_), &copy->transform_);
    copy->components_.reserve(original.components_.size());
    for (auto& c : original.components_) {
        auto clone = c->NewOfSameType();
        clone->enabled_ = c->enabled_;
        clone->gameObject_ = copy;
        map.emplace_back(c.get(), clone.get());
        ComponentIndex::Add(*clone);
        copy->components_.push_back(std::move(clone));
    }
    for (Transform* child : original.transform_.children_)
        CloneTree(child->gameObject(), &copy->transform_, map);
    return copy;
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    std::vector<std::pair<Object*, Object*>> map;
    map.reserve(8);
    GameObject* copy;
    {
        ConstructionScope scope(*this);
        copy = CloneTree(original, parent, map);
        copy->name_ += "(Clone)";
        std::sort(map.begin(), map.end());
        struct Ctx {
            std::vector<std::pair<Object*, Object*>>* map;
        } ctx{&map};
        RefRemap remap = [](Object* o, void* vctx) -> Object* {
            auto& m = *static_cast<Ctx*>(vctx)->map;
            auto it = std::lower_bound(m.begin(), m.end(), std::make_pair(o, static_cast<Object*>(nullptr)));
            return (it != m.end() && it->first == o) ? it->second : o;
        };
        for (auto& [from, to] : map) {
            auto* src = dynamic_cast<Component*>(from);
            if (!src || dynamic_cast<Transform*>(src)) continue;
            CopyFields(*src, *static_cast<Component*>(to), remap, &ctx);
        }
    }
    return copy;
}

GameObject* Engine::Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                                Transform* parent) {
    // Place the copy before it comes to life, so OnCreate sees its final position.
    std::vector<std::pair<Object*, Object*>> map;
    GameObject* copy;
    {
        ConstructionScope scope(*this);
        copy = Instantiate(original, parent);
        copy->transform_.SetPosition(position);
        copy->transform_.SetRotation(rotation);
    }
    return copy;
}

// [SECTION] Finding objects

void Engine::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (o.dormant_ || o.destroying_) return;
        if (!includeInactive && !o.activeSelf_) return;
        fn(o);
        for (size_t i = 0; i < o.transform_.children_.size(); ++i)
            walk(o.transform_.children_[i]->gameObject());
    };
    for (Scene* s : {activeScene_.get(), persistentScene_.get()}) {
        for (size_t i = 0; i < s->roots_.size(); ++i) walk(*s->roots_[i]);
    }
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    bool fromRoot = nameOrPath.front() == '/';
    if (fromRoot) nameOrPath.remove_prefix(1);
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= nameOrPath.size()) {
        size_t slash = nameOrPath.find('/', start);
        if (slash == std::string_view::npos) slash = nameOrPath.size();
        parts.push_back(nameOrPath.substr(start, slash - start));
        start = slash + 1;
    }
    GameObject* found = nullptr;
    ForEachObject(
        [&](GameObject& o) {
            if (found || o.name_ != parts.back()) return;
            const Transform* t = &o.transform_;
            for (size_t i = parts.size() - 1; i-- > 0;) {
                t = t->parent_;
                if (!t || t->gameObject().name_ != parts[i]) return;
            }
            if (fromRoot && t->parent_) return;
            found = &o;
        },
        false);
    return found;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachObject([&](GameObject& o) { if (*o.tag_ == tag) out.push_back(&o); }, false);
    return out;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& o) { if (!found && *o.tag_ == tag) found = &o; }, false);
    return found;
}

// [SECTION] Scenes

void Engine::MarkPersistent(GameObject& obj) {
    if (obj.transform_.parent_) {
        Log::Warning("DontDestroyOnLoad only works for root objects: \"" + obj.name_ + "\"");
        return;
    }
    if (obj.scene_ == persistentScene_.get()) return;
    if (obj.scene_) {
        auto& roots = obj.scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &obj), roots.end());
    }
    obj.scene_ = persistentScene_.get();
    persistentScene_->roots_.push_back(&obj);
}

void Engine::RequestLoad(int buildIndex, std::shared_ptr<AsyncOperation> async) {
    const auto& list = SceneManager::BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        const std::string line = "cannot load scene with build index " + std::to_string(buildIndex) +
                                 ": the build has " + std::to_string(list.size()) + " scenes";
        Log::Error(line);
        if (async) {
            async->failed_ = true;
            async->done_ = true;
        }
        if (loadFailure_) loadFailure_(buildIndex, line);
        return;
    }
    AbandonPendingLoad();
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->buildIndex = buildIndex;
    pendingLoad_->async = std::move(async);
}

void Engine::AbandonPendingLoad() {
    if (!pendingLoad_) return;
    // Its objects never came to life; they go before the scene they point at.
    if (pendingLoad_->building) {
        while (!pendingLoad_->building->roots_.empty()) DestroyNow(*pendingLoad_->building->roots_.back());
    }
    if (pendingLoad_->async) pendingLoad_->async->done_ = pendingLoad_->async->failed_ = true;
    pendingLoad_.reset();
}

bool Engine::BuildScene(int buildIndex, Scene& into, std::vector<GameObject*>& built) {
    const SceneEntry& entry = SceneManager::BuildList()[buildIndex];
    into.name_ = entry.name;
    into.buildIndex_ = buildIndex;
    Scene* prevScene = creationScene_;
    auto* prevBatch = constructionBatch_;
    creationScene_ = &into;
    constructionBatch_ = &built;
    std::string error;
    bool ok = false;
    try {
        if (entry.build) ok = entry.build(into, error);
        else ok = SceneManager::ReadFile(entry, into, error);
    } catch (const std::exception& e) {
        error = e.what();
        ok = false;
    }
    creationScene_ = prevScene;
    constructionBatch_ = prevBatch;
    if (!ok) {
        lastLoadError_ = "scene \"" + entry.name + "\" failed to load: " + (error.empty() ? "unknown error" : error);
        Log::Error(lastLoadError_);
        // Nothing here ever came to life, so no hook runs.
        while (!into.roots_.empty()) DestroyNow(*into.roots_.back());
        built.clear();
    }
    return ok;
}

void Engine::SwitchTo(std::unique_ptr<Scene> scene, std::vector<GameObject*>& built) {
    StageDestruction();
    while (!activeScene_->roots_.empty()) DestroyNow(*activeScene_->roots_.back());
    // Invokes and routines of the old scene died with their behaviours.
    activeScene_ = std::move(scene);
    activeScene_->loaded_ = true;
    for (GameObject* o : built) o->dormant_ = false;
    std::vector<Ref<GameObject>> roots;
    for (GameObject* o : built)
        if (!o->transform_.parent_) roots.emplace_back(o);
    for (auto& r : roots)
        if (GameObject* o = r.Get()) RefreshTree(*o);
}

bool Engine::LoadSceneNow(int buildIndex) {
    const auto& list = SceneManager::BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        Log::Error("cannot load scene with build index " + std::to_string(buildIndex));
        return false;
    }
    auto scene = std::make_unique<Scene>();
    std::vector<GameObject*> built;
    if (!BuildScene(buildIndex, *scene, built)) return false;
    SwitchTo(std::move(scene), built);
    return true;
}

void Engine::StageSceneSwitch() {
    if (!pendingLoad_) return;
    PendingLoad& p = *pendingLoad_;
    if (p.stage == 0) {
        p.building = std::make_unique<Scene>();
        if (!BuildScene(p.buildIndex, *p.building, p.built)) {
            if (p.async) p.async->failed_ = p.async->done_ = true;
            const int failed = p.buildIndex;
            pendingLoad_.reset();
            if (loadFailure_) loadFailure_(failed, lastLoadError_);
            return;
        }
        if (p.async) {
            // An asynchronous load shows its progress for a frame before the switch.
            p.async->progress_ = 0.9f;
            p.stage = 1;
            return;
        }
    }
    auto load = std::move(pendingLoad_);
    SwitchTo(std::move(load->building), load->built);
    if (load->async) {
        load->async->progress_ = 1.0f;
        load->async->done_ = true;
    }
}

// [SECTION] Routines and delayed calls

RoutineHandle Engine::StartRoutine(Behaviour* owner, IRoutine* routine, std::unique_ptr<IRoutine> owned) {
    if (!routine) return {};
    auto rec = std::make_shared<RoutineRecord>();
    rec->owner = owner;
    rec->state = std::make_shared<RoutineState>();
    rec->owned = std::move(owned);
    rec->stack.push_back(routine);
    rec->startedFrame = time_.frameCount;
    if (owner) owner->routineCount_++;
    routines_.push_back(rec);
    RoutineHandle handle(rec->state);
    StepRoutine(*rec);
    return handle;
}

void Engine::StepRoutine(RoutineRecord& r) {
    try {
        while (r.state->running && !r.stack.empty()) {
            IRoutine* top = r.stack.back();
            if (!top->MoveNext()) {
                r.stack.pop_back();
                continue;  // the outer routine goes on in this same step
            }
            if (IRoutine* inner = top->Current()) {
                r.stack.push_back(inner);
                continue;  // an inner routine takes its first step at once
            }
            return;
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an error: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an error");
    }
    r.state->running = false;
}

void Engine::StopRoutine(const RoutineHandle& handle) {
    if (handle.State()) handle.State()->running = false;
}

void Engine::StopRoutinesOf(Behaviour* owner) {
    for (auto& r : routines_) {
        if (r->owner == owner) {
            r->state->running = false;
            r->owner = nullptr;
        }
    }
    owner->routineCount_ = 0;
}

size_t Engine::RoutineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                             [](auto& r) { return r->state->running; }));
}

void Engine::ScheduleInvoke(Behaviour* owner, const MethodEntry* method, float delay, float repeat) {
    invokes_.push_back({Ref<Component>(owner), method, time_.time + std::max(0.0f, delay), repeat, invokeOrder_++});
}

void Engine::CancelInvokes(const Behaviour* owner, std::string_view method) {
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const InvokeRecord& r) {
                                      return r.owner.Get() == owner && (method.empty() || r.method->name == method);
                                  }),
                   invokes_.end());
}

bool Engine::HasInvoke(const Behaviour* owner, std::string_view method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeRecord& r) {
        return r.owner.Get() == owner && (method.empty() || r.method->name == method);
    });
}

void Engine::StageRoutines() {
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto rec = routines_[i];
        if (!rec->state->running || rec->startedFrame == time_.frameCount) continue;
        StepRoutine(*rec);
    }
    auto doneEnd = std::remove_if(routines_.begin(), routines_.end(), [](auto& r) {
        if (r->state->running) return false;
        if (r->owner && r->owner->routineCount_ > 0) r->owner->routineCount_--;
        return true;
    });
    routines_.erase(doneEnd, routines_.end());

    if (invokes_.empty()) return;
    // One pass, however many fall due together (a crowd grown by thousands schedules as many).
    auto firstDue = std::stable_partition(invokes_.begin(), invokes_.end(), [&](const InvokeRecord& r) {
        return r.due > time_.time + 1e-9;
    });
    std::vector<InvokeRecord> due(std::make_move_iterator(firstDue), std::make_move_iterator(invokes_.end()));
    invokes_.erase(firstDue, invokes_.end());
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& inv : due) {
        Component* c = inv.owner.Get();
        if (!c || c->destroying_) continue;
        GuardedCall(*c, inv.method->name, [&] { inv.method->call(*c, nullptr); });
        if (inv.repeat > 0 && inv.owner.Get() && !c->destroying_)
            invokes_.push_back({inv.owner, inv.method, inv.due + inv.repeat, inv.repeat, invokeOrder_++});
    }
}

// [SECTION] Construction scope

ConstructionScope::ConstructionScope(Engine& engine) : engine_(engine), previous_(engine.constructionBatch_) {
    engine_.constructionBatch_ = &built_;
}

ConstructionScope::~ConstructionScope() {
    engine_.constructionBatch_ = previous_;
    if (abandoned_) return;
    if (previous_) {
        // Nested in a larger build: that one brings everything to life together.
        previous_->insert(previous_->end(), built_.begin(), built_.end());
        return;
    }
    std::vector<Ref<GameObject>> roots;
    for (GameObject* o : built_) {
        Transform* p = o->transform_.parent_;
        if (!p || !p->gameObject().dormant_) roots.emplace_back(o);
    }
    for (GameObject* o : built_) o->dormant_ = false;
    for (auto& r : roots)
        if (GameObject* o = r.Get()) engine_.RefreshTree(*o);
}

void ConstructionScope::Abandon() {
    abandoned_ = true;
    engine_.constructionBatch_ = previous_;
    std::vector<Ref<GameObject>> refs(built_.begin(), built_.end());
    for (auto& r : refs) {
        GameObject* o = r.Get();
        if (o && !o->transform_.parent_) engine_.DestroyNow(*o);
    }
    for (auto& r : refs)
        if (GameObject* o = r.Get()) engine_.DestroyNow(*o);
    built_.clear();
}

}  // namespace crowdrun
