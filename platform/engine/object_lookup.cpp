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

// Appends to `out` the members in [first, last) (sorted by `key`) that `list` holds, in its
// order: one pass that ends when all are met (a scene's own objects come before what was
// spawned later).
template <class T, class It, class Key>
void AppendInListOrder(const std::vector<T*>& list, It first, It last, Key key,
                       std::vector<T*>& out) {
    constexpr size_t kFew = 8;  // compared one by one; more are looked up by halves
    const auto count = static_cast<size_t>(last - first);
    if (count == 0) return;
    auto isMember = [&](const T* e) {
        if (count <= kFew) {
            for (It m = first; m != last; ++m)
                if (key(*m) == e) return true;
            return false;
        }
        It m =
            std::lower_bound(first, last, e, [&](const auto& a, const T* b) { return key(a) < b; });
        return m != last && key(*m) == e;
    };
    size_t met = 0;
    for (T* e : list) {
        if (!isMember(e)) continue;
        out.push_back(e);
        if (++met == count) break;
    }
}

// Reused from call to call: a lookup runs several times a frame. Nothing in a lookup calls
// back into game code, so one set per thread is enough.
struct LookupScratch {
    std::vector<std::pair<const GameObject*, const Transform*>> links;
    std::vector<const GameObject*> roots[2];  // of the active scene, of the persistent one
    std::vector<GameObject*> rootOrder;
    std::vector<Transform*> childOrder;
};

}  // namespace

std::vector<Component*> Engine::InHierarchyOrder(std::vector<Component*> candidates,
                                                 bool includeInactive, size_t limit) const {
    std::vector<Component*> out;
    if (candidates.empty() || limit == 0) return out;
    thread_local LookupScratch scratch;
    // The branches that lead to a candidate, as (parent, child) links and roots: the only
    // ones the walk enters.
    auto& links = scratch.links;
    auto& roots = scratch.roots;
    links.clear();
    roots[0].clear();
    roots[1].clear();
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
    auto& childOrder = scratch.childOrder;
    childOrder.clear();
    // ForEachObject's walk and its skips; false once `limit` are found.
    auto enter = [&](auto& self, const GameObject& o) -> bool {
        if (o.dormant_ || o.destroying_) return true;
        if (!includeInactive && !o.activeSelf_) return true;
        for (const auto& c : o.components_)
            if (std::binary_search(candidates.begin(), candidates.end(), c.get())) {
                out.push_back(c.get());
                if (out.size() >= limit) return false;
            }
        // The links from `o`, sorted by child: the children to enter, in the parent's order.
        const auto first = std::lower_bound(
            links.begin(), links.end(), std::make_pair(&o, static_cast<const Transform*>(nullptr)));
        auto last = first;
        while (last != links.end() && last->first == &o) ++last;
        const size_t from = childOrder.size();
        AppendInListOrder(
            o.transform_.children_, first, last, [](const auto& l) { return l.second; },
            childOrder);
        for (size_t i = from, to = childOrder.size(); i < to; ++i)
            if (!self(self, childOrder[i]->gameObject())) return false;
        childOrder.resize(from);
        return true;
    };
    const Scene* scenes[2] = {activeScene_.get(), persistentScene_.get()};
    for (int s = 0; s < 2; ++s) {
        auto& rootOrder = scratch.rootOrder;
        rootOrder.clear();
        AppendInListOrder(
            scenes[s]->roots_, roots[s].begin(), roots[s].end(),
            [](const GameObject* r) { return r; }, rootOrder);
        for (GameObject* root : rootOrder)
            if (!enter(enter, *root)) return out;
    }
    return out;
}

}  // namespace crowdrun
