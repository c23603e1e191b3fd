/*
 * Shows text through a ring of copies made up front, so a new label creates no object. Show claims
 * the next slot, resets its age and places it at once; OnUpdate then ages the live slots, moves
 * them through Place and switches off those past their lifetime. OnCreate has to fill the ring
 * first, since Show does nothing without slots.
 */
#include "gameplay/effects/floating_label.h"

#include <algorithm>
#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/ui/text_mesh.h"

namespace crowdrun {

void FloatingLabel::OnCreate() {
    if (!label) {
        Log::Error("FloatingLabel on " + transform().Path() + ": no label template set");
        return;
    }
    slots_.resize(size_t(std::clamp(poolSize, 0, 64)));
    for (Slot& s : slots_) {
        GameObject* copy = Instantiate(*label);
        copy->SetActive(false);
        s.object = copy;
        s.text = copy->GetComponent<TextMesh>();
    }
}

void FloatingLabel::OnDestroy() {
    for (Slot& s : slots_)
        if (GameObject* obj = s.object.Get()) Destroy(obj);
    slots_.clear();
}

void FloatingLabel::Show(const Transform* follow, std::string_view text, Color color) {
    if (slots_.empty()) return;
    newest_ = next_;
    Slot& s = slots_[next_];
    // Slots are taken in turn even while still live: with 4 of them, a fifth label takes over the
    // first.
    next_ = (next_ + 1) % slots_.size();
    GameObject* obj = s.object.Get();
    if (!obj || !s.text) return;
    s.follow = const_cast<Transform*>(follow);
    s.anchor = follow ? follow->position() : transform().position();
    s.color = color;
    s.age = 0;
    s.live = true;
    s.text->SetText(std::string(text));
    s.text->SetColor(color);
    // Placed before it is switched on, so a reused copy does not appear where its last label
    // ended.
    Place(s);
    obj->SetActive(true);
}

void FloatingLabel::Place(Slot& s) {
    // Once the followed transform is gone, the anchor keeps its last value and the label finishes
    // its rise there.
    if (const Transform* f = s.follow.Get()) s.anchor = f->position();
    const float u = std::clamp(lifetime > 0 ? s.age / lifetime : 1.0f, 0.0f, 1.0f);
    // Fast at first, then slowing: at half its life a label has covered 0.75 of the way, 1.875 of
    // a rise of 2.5.
    const float eased = 1.0f - (1.0f - u) * (1.0f - u);
    // A quick pop past full size, then it settles; fades over the last 40 %.
    const float pop = u < 0.12f   ? 0.6f + u / 0.12f * 0.6f
                      : u < 0.25f ? 1.2f - (u - 0.12f) / 0.13f * 0.2f
                                  : 1.0f;
    Color c = s.color;
    c.a *= u < 0.6f ? 1.0f : std::max(0.0f, 1.0f - (u - 0.6f) / 0.4f);
    s.text->SetColor(c);
    Transform& t = s.object->transform();
    t.SetLocalPosition(s.anchor + Vec3{0, height + rise * eased, 0});
    t.SetLocalScale(Vec3{pop, pop, pop});
}

void FloatingLabel::OnUpdate() {
    const float dt = Time::deltaTime();
    for (Slot& s : slots_) {
        if (!s.live) continue;
        GameObject* obj = s.object.Get();
        s.age += dt;
        if (!obj || !s.text || s.age >= lifetime) {
            s.live = false;
            if (obj) obj->SetActive(false);
            continue;
        }
        Place(s);
    }
}

int FloatingLabel::activeCount() const {
    return int(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.live; }));
}

const TextMesh* FloatingLabel::newest() const {
    return newest_ < slots_.size() && slots_[newest_].live ? slots_[newest_].text : nullptr;
}

}  // namespace crowdrun
