#pragma once
// Numbers that pop up over the crowd and drift away ("+12", "-7", "x2"): a small pool of
// copies of a `label` template with a TextMesh, made up front. Each label follows the
// transform it was shown over, rises by `rise` over its life, pops in and fades out.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace crowdrun {

class TextMesh;

class FloatingLabel : public Behaviour {
    CROWDRUN_COMPONENT(FloatingLabel)
public:
    Ref<GameObject> label;  // template with a TextMesh
    int32_t poolSize = 4;
    float lifetime = 1.1f;
    float height = 4.2f;  // above the followed transform at the start
    float rise = 2.5f;

    void Fields(FieldVisitor& v) override {
        v("label", label);
        v("poolSize", poolSize);
        v("lifetime", lifetime);
        v("height", height);
        v("rise", rise);
    }

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // Shows `text` over `follow` (or at its last place once it is gone) in `color`.
    void Show(const Transform* follow, std::string_view text, Color color);

    int activeCount() const;
    // The text of the most recently shown label (tests).
    const TextMesh* newest() const;

private:
    struct Slot {
        Ref<GameObject> object;
        TextMesh* text = nullptr;  // valid while `object` lives
        Ref<Transform> follow;
        Vec3 anchor;
        Color color;
        float age = 0;
        bool live = false;
    };
    void Place(Slot& s);

    std::vector<Slot> slots_;
    size_t next_ = 0;
    size_t newest_ = 0;
};

}  // namespace crowdrun
