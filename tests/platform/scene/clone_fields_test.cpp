// Instantiate copies every scene-data field into the copy's own storage, wherever the type
// keeps it: in the component itself, or in something the component owns.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

struct Tuning {
    float speed = 1;
    std::string label = "plain";
};

class Tuned : public Behaviour {
    CROWDRUN_COMPONENT(Tuned)
public:
    void Fields(FieldVisitor& v) override {
        v("count", count);
        v("speed", tuning->speed);  // lives in the owned block, not in the component
        v("label", tuning->label);
        v("target", target);
    }
    int32_t count = 0;
    std::unique_ptr<Tuning> tuning = std::make_unique<Tuning>();
    Ref<GameObject> target;
};

class CloneFieldsTest : public EngineTest {};

TEST_F(CloneFieldsTest, FieldsOutsideTheComponentReachTheCopysOwnStorage) {
    GameObject* tpl = GameObject::Create("Template");
    GameObject* child = GameObject::Create("Child", &tpl->transform());
    auto* t = tpl->AddComponent<Tuned>();
    t->count = 7;
    t->tuning->speed = 3.5f;
    t->tuning->label = "a text too long for the small-string buffer";
    t->target = child;

    GameObject* copy = engine.Instantiate(*tpl);
    auto* c = copy->GetComponent<Tuned>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 7);
    EXPECT_EQ(c->tuning->speed, 3.5f);
    EXPECT_EQ(c->tuning->label, "a text too long for the small-string buffer");
    EXPECT_NE(c->tuning.get(), t->tuning.get());
    ASSERT_EQ(copy->transform().childCount(), 1);
    EXPECT_EQ(c->target.Get(), &copy->transform().GetChild(0)->gameObject())
        << "a reference into the copied tree points at the copy";

    c->tuning->speed = 9;
    c->count = 1;
    EXPECT_EQ(t->tuning->speed, 3.5f) << "the template keeps its own values";
    EXPECT_EQ(t->count, 7);
}

}  // namespace
}  // namespace crowdrun
