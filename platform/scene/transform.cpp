/*
 * Keeps the object tree and each object's placement in it. Only local position, rotation and scale
 * are stored; world values are worked out on each call by walking up the parents, so moving a
 * parent needs no update of its children. World setters convert back to local values through the
 * parent's inverse. A child is listed in its parent's children_ and a root in its scene's roots_,
 * and SetParent keeps these lists and the object's scene_ in step.
 */
#include "platform/scene/transform.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace crowdrun {

std::unique_ptr<Component> Transform::NewOfSameType() const {
    Log::Error("a Transform is part of its object and cannot be copied alone");
    return nullptr;
}

// Applies each ancestor's scale, then rotation, then offset, from the nearest up. Local (1, 0, 0)
// under an unrotated parent at (10, 0, 0) with scale 2 gives 1 * 2 + 10 = 12 on x.
Vec3 Transform::position() const {
    Vec3 p = localPosition_;
    for (const Transform* t = parent_; t; t = t->parent_)
        p = t->localRotation_ * Scale(t->localScale_, p) + t->localPosition_;
    return p;
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

// Multiplies scales axis by axis and ignores rotations, so it is only approximate when a rotated
// object sits under a non-uniform scale.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s = Scale(t->localScale_, s);
    return s;
}

// Starts at this transform, not the parent, so the object's own placement counts; a zero point
// gives position().
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const Transform* t = this; t; t = t->parent_)
        p = t->localRotation_ * Scale(t->localScale_, p) + t->localPosition_;
    return p;
}

// Undoes the outermost ancestor first, then offset, rotation and scale at each level. An axis with
// scale 0 has no inverse and yields 0 instead of infinity.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = localRotation_.Inverse() * (p - localPosition_);
    auto inv = [](float s) { return s != 0 ? 1.0f / s : 0.0f; };
    return Scale(p, {inv(localScale_.x), inv(localScale_.y), inv(localScale_.z)});
}

void Transform::SetPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

void Transform::SetRotation(Quat q) {
    // Solves parent * local = q for local. Normalizing keeps rounding errors from piling up over
    // many turns.
    localRotation_ = (parent_ ? parent_->rotation().Inverse() * q : q).Normalized();
}

void Transform::Translate(Vec3 delta, Space space) {
    if (space == Space::World)
        SetPosition(position() + delta);
    else
        SetPosition(position() + rotation() * delta);
}

void Transform::Rotate(Vec3 eulerDeg, Space space) {
    Quat r = Quat::Euler(eulerDeg);
    // Multiplying on the right turns about the object's own axes; the world case multiplies on the
    // left of the world rotation.
    if (space == Space::Self)
        localRotation_ = (localRotation_ * r).Normalized();
    else
        SetRotation(r * rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    Quat r = Quat::AngleAxis(degrees, axis);
    if (space == Space::Self)
        localRotation_ = (localRotation_ * r).Normalized();
    else
        SetRotation(r * rotation());
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
    Vec3 dir = worldPoint - position();
    // Closer than about 1e-6 there is no usable direction, so the rotation stays.
    if (dir.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, up));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Starting at newParent itself also catches parenting an object to itself. A cycle would make
    // every walk up the parents endless.
    for (Transform* t = newParent; t; t = t->parent_) {
        if (t == this) {
            Log::Error("cannot parent \"" + gameObject().name() + "\" under its own descendant");
            return;
        }
    }
    GameObject& go = gameObject();
    // World placement, active state and scene are read before unlinking, because they can depend
    // on the old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = go.activeInHierarchy();
    Scene* scene = go.scene();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (go.scene_) {
        auto& roots = go.scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &go), roots.end());
        go.scene_ = nullptr;
    }
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
    } else {
        Engine* e = Engine::TryCurrent();
        // An object that becomes a root stays in the scene it was in, or goes to the active scene
        // if it had none. With no engine either, it is in no roots list.
        go.scene_ = scene ? scene : (e ? &e->activeScene() : nullptr);
        if (go.scene_) go.scene_->roots_.push_back(&go);
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // World scale 6 under a parent of scale 2 becomes local 3. Where the parent's scale is 0,
        // the world figure is kept as the local one.
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    // The new ancestors may switch the object on or off; the tree is refreshed only if that
    // changed and the object is awake with a registry slot.
    if (go.activeInHierarchy() != wasActive && !go.dormant_ && go.registrySlot_ >= 0)
        Engine::Current().RefreshTree(go);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("child index " + std::to_string(index) + " out of range on \"" +
                   gameObject().name() + "\" (" + std::to_string(childCount()) + " children)");
        return nullptr;
    }
    return children_[index];
}

// Takes one segment per pass: "Left/Arrow" looks for "Left", then for "Arrow" from index 5. The
// first child with a matching name is followed, without going back to try a namesake. An empty
// path looks for a child with an empty name and does not return this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    size_t start = 0;
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        const Transform* next = nullptr;
        for (Transform* c : t->children_) {
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        }
        t = next;
        start = slash + 1;
    }
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    if (parent_) {
        list = &parent_->children_;
        auto it = std::find(list->begin(), list->end(), this);
        return static_cast<int>(it - list->begin());
    }
    if (Scene* s = gameObject().scene_) {
        auto& roots = s->roots_;
        auto it = std::find(roots.begin(), roots.end(), &gameObject());
        return static_cast<int>(it - roots.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto move = [&](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        // The item is removed before clamping, so index counts places among the others: moving A
        // to 1 in [A, B, C] gives [B, A, C], and 5 is clamped to 2, the end.
        list.erase(it);
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, item);
    };
    if (parent_)
        move(parent_->children_, this);
    else if (Scene* s = gameObject().scene_)
        move(s->roots_, &gameObject());
}

void Transform::SetAsLastSibling() {
    // Larger than any real list, so the clamp puts it last.
    SetSiblingIndex(1 << 30);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// True for the transform itself as well as its ancestors.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Siblings with equal names give equal paths, so a path need not identify one object.
std::string Transform::Path() const {
    std::string p = "/" + gameObject().name();
    for (const Transform* t = parent_; t; t = t->parent_) p = "/" + t->gameObject().name() + p;
    return p;
}

}  // namespace crowdrun
