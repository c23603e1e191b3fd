// Lookups by type through the component index: which of the candidates a walk over the
// loaded scenes would meet, and in which order.
#include <algorithm>

#include "platform/engine/engine.h"

namespace crowdrun {

Component* Engine::FirstInHierarchy(const std::vector<Component*>& candidates,
                                    bool includeInactive) const {
    // The walk skips objects being built, prefab templates, objects being destroyed and, unless
    // asked, inactive ones, each with everything below it.
    auto rootScene = [&](const GameObject& o) -> int {
        const GameObject* root = &o;
        for (const GameObject* a = &o; a;
             a = a->transform_.parent_ ? &a->transform_.parent_->gameObject() : nullptr) {
            if (a->dormant_ || a->destroying_ || a->registrySlot_ < 0) return -1;
            if (!includeInactive && !a->activeSelf_) return -1;
            root = a;
        }
        if (root->scene_ == activeScene_.get()) return 0;
        if (root->scene_ == persistentScene_.get()) return 1;
        return -1;
    };
    Component* only = nullptr;
    size_t seen = 0;
    for (Component* c : candidates) {
        if (!c->gameObject_ || rootScene(*c->gameObject_) < 0) continue;
        only = c;
        if (++seen > 1) break;
    }
    if (seen <= 1) return only;

    // Several: compare their places (scene, root, child after child: an object comes before
    // everything below it), then their order on a shared object.
    auto place = [&](const Component& c) {
        std::pair<std::vector<size_t>, size_t> out;
        std::vector<size_t>& path = out.first;
        const GameObject& go = *c.gameObject_;
        const auto& list = go.components_;
        out.second = static_cast<size_t>(
            std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; }) -
            list.begin());
        const GameObject* o = &go;
        for (; o->transform_.parent_; o = &o->transform_.parent_->gameObject()) {
            const auto& sib = o->transform_.parent_->children_;
            path.push_back(static_cast<size_t>(std::find(sib.begin(), sib.end(), &o->transform_) -
                                               sib.begin()));
        }
        const auto& roots = o->scene_->roots_;
        path.push_back(
            static_cast<size_t>(std::find(roots.begin(), roots.end(), o) - roots.begin()));
        path.push_back(o->scene_ == activeScene_.get() ? 0 : 1);
        std::reverse(path.begin(), path.end());
        return out;
    };
    Component* best = nullptr;
    std::pair<std::vector<size_t>, size_t> bestPlace;
    for (Component* c : candidates) {
        if (!c->gameObject_ || rootScene(*c->gameObject_) < 0) continue;
        auto p = place(*c);
        if (!best || p < bestPlace) {
            best = c;
            bestPlace = std::move(p);
        }
    }
    return best;
}

namespace {

// Of `members` (sorted), those `list` holds, in its order: one pass that ends when all are
// met (a scene's own objects come before what was spawned later).
template <class T>
std::vector<T*> InListOrder(const std::vector<T*>& list, const std::vector<const T*>& members) {
    constexpr size_t kFew = 8;  // compared one by one; more are looked up by halves
    std::vector<T*> out;
    if (members.empty()) return out;
    const bool few = members.size() <= kFew;
    for (T* e : list) {
        const bool member = few ? std::find(members.begin(), members.end(), e) != members.end()
                                : std::binary_search(members.begin(), members.end(), e);
        if (!member) continue;
        out.push_back(e);
        if (out.size() == members.size()) break;
    }
    return out;
}

}  // namespace

std::vector<Component*> Engine::InHierarchyOrder(std::vector<Component*> candidates,
                                                 bool includeInactive, size_t limit) const {
    std::vector<Component*> out;
    if (candidates.empty() || limit == 0) return out;
    // The branches that lead to a candidate, as (parent, child) links and roots: the only
    // ones the walk enters.
    std::vector<std::pair<const GameObject*, const Transform*>> links;
    std::vector<const GameObject*> roots[2];  // of the active scene, of the persistent one
    for (Component* c : candidates) {
        const GameObject* o = c->gameObject_;
        if (!o) continue;
        for (; o->transform_.parent_; o = &o->transform_.parent_->gameObject())
            links.emplace_back(&o->transform_.parent_->gameObject(), &o->transform_);
        // A root lists its scene; a prefab template's or another engine's is in neither.
        if (o->scene_ == activeScene_.get()) roots[0].push_back(o);
        if (o->scene_ == persistentScene_.get()) roots[1].push_back(o);
    }
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    for (auto& r : roots) {
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
    }
    std::sort(candidates.begin(), candidates.end());
    std::vector<const Transform*> below;
    // ForEachObject's walk and its skips; false once `limit` are found.
    auto enter = [&](auto& self, const GameObject& o) -> bool {
        if (o.dormant_ || o.destroying_) return true;
        if (!includeInactive && !o.activeSelf_) return true;
        for (const auto& c : o.components_)
            if (std::binary_search(candidates.begin(), candidates.end(), c.get())) {
                out.push_back(c.get());
                if (out.size() >= limit) return false;
            }
        below.clear();
        for (auto l = std::lower_bound(links.begin(), links.end(),
                                       std::make_pair(&o, static_cast<const Transform*>(nullptr)));
             l != links.end() && l->first == &o; ++l)
            below.push_back(l->second);
        for (Transform* child : InListOrder(o.transform_.children_, below))
            if (!self(self, child->gameObject())) return false;
        return true;
    };
    const Scene* scenes[2] = {activeScene_.get(), persistentScene_.get()};
    for (int s = 0; s < 2; ++s)
        for (GameObject* root : InListOrder(scenes[s]->roots_, roots[s]))
            if (!enter(enter, *root)) return out;
    return out;
}

}  // namespace crowdrun
