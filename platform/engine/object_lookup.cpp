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

std::vector<Component*> Engine::InHierarchyOrder(std::vector<Component*> candidates,
                                                 bool includeInactive, size_t limit) const {
    std::vector<Component*> out;
    if (candidates.empty() || limit == 0) return out;
    // The candidates' objects and their ancestors: the only branches the walk enters.
    std::vector<const GameObject*> onPath;
    for (Component* c : candidates)
        for (const GameObject* a = c->gameObject_; a;
             a = a->transform_.parent_ ? &a->transform_.parent_->gameObject() : nullptr)
            onPath.push_back(a);
    std::sort(onPath.begin(), onPath.end());
    onPath.erase(std::unique(onPath.begin(), onPath.end()), onPath.end());
    std::sort(candidates.begin(), candidates.end());
    auto isOnPath = [&](const GameObject& o) {
        return std::binary_search(onPath.begin(), onPath.end(), &o);
    };
    // ForEachObject's walk and its skips; false once `limit` are found.
    auto enter = [&](auto& self, const GameObject& o) -> bool {
        if (o.dormant_ || o.destroying_) return true;
        if (!includeInactive && !o.activeSelf_) return true;
        for (const auto& c : o.components_)
            if (std::binary_search(candidates.begin(), candidates.end(), c.get())) {
                out.push_back(c.get());
                if (out.size() >= limit) return false;
            }
        const auto& children = o.transform_.children_;
        for (size_t i = 0; i < children.size(); ++i) {
            const GameObject& child = children[i]->gameObject();
            if (isOnPath(child) && !self(self, child)) return false;
        }
        return true;
    };
    for (Scene* s : {activeScene_.get(), persistentScene_.get()})
        for (size_t i = 0; i < s->roots_.size(); ++i)
            if (isOnPath(*s->roots_[i]) && !enter(enter, *s->roots_[i])) return out;
    return out;
}

}  // namespace crowdrun
