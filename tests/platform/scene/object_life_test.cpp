/*
 * Checks what outlives an object: the references to it, the life tokens that tell others it is
 * gone, and the name texts shared between objects. References and tokens must keep reporting a
 * dead target as dead even after memory is reused, and shared texts must act as if each holder had
 * its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/object.h"
#include "platform/scene/shared_name.h"

namespace crowdrun {
namespace {

TEST(ObjectLife, RefsToAFreedObjectNeverReadItsSuccessor) {
    // Life blocks are recycled: a block still held by a Ref must not go to the next object.
    Engine engine;
    std::vector<Ref<GameObject>> held;
    for (int i = 0; i < 3000; ++i) held.emplace_back(GameObject::Create("old"));
    // The references stay in the vector while their targets die, which keeps their life blocks in
    // use during the next round of creation.
    for (auto& r : held) engine.DestroyImmediate(r.Get());
    std::vector<Ref<GameObject>> fresh;
    for (int i = 0; i < 3000; ++i) fresh.emplace_back(GameObject::Create("new"));
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_FALSE(held[i]) << i;
        // A reference to a destroyed object reads as false but still counts as set, which tells it
        // apart from one that never had a target.
        EXPECT_TRUE(held[i].WasSet()) << i;
        ASSERT_TRUE(fresh[i]) << i;
        EXPECT_EQ(fresh[i]->name(), "new");
    }
}

TEST(ObjectLife, CopiesMovesAndSelfAssignmentKeepTheTarget) {
    Engine engine;
    GameObject* o = GameObject::Create("kept");
    Ref<GameObject> a(o);
    Ref<GameObject> b = a;
    Ref<GameObject> c = std::move(b);
    // Moving takes the target away from the source, so b is unset and not merely dead.
    EXPECT_FALSE(b.WasSet());
    // Assigning a reference to itself must not release the target before taking it again.
    a = a;
    c = std::move(c);
    b = c;
    for (const Ref<GameObject>* r : {&a, &b, &c}) EXPECT_EQ(r->Get(), o);
    EXPECT_TRUE(a.SharesLife(o->LifeIfAny()));
    // Reset gives up only this reference; b and c still follow the object until it is destroyed.
    a.Reset();
    EXPECT_FALSE(a.WasSet());
    engine.DestroyImmediate(o);
    EXPECT_FALSE(b);
    EXPECT_FALSE(c);
}

TEST(ObjectLife, RefsCopiedOnAnotherThreadLetGoCleanly) {
    // A toast posted from a worker copies a Ref there; the counts must stay exact.
    Engine engine;
    GameObject* o = GameObject::Create("shared");
    Ref<GameObject> main(o);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([main] {
            for (int i = 0; i < 20000; ++i) {
                // The copy adds a holder and the move hands it on, so each round must end with the
                // count it began with. Four threads do this 20000 times each on one shared count,
                // 80000 rounds in all.
                Ref<GameObject> copy = main;
                Ref<GameObject> moved = std::move(copy);
            }
        });
    // The workers must be finished before the object is destroyed below.
    for (auto& w : workers) w.join();
    EXPECT_EQ(main.Get(), o);
    engine.DestroyImmediate(o);
    EXPECT_FALSE(main);
}

TEST(LifeTokenTest, CopiesReadGoneOnceTheOwnerMarksIt) {
    // A token that was never made reads as gone; Made() tells the two cases apart.
    LifeToken none;
    EXPECT_TRUE(none.Gone());
    LifeToken owner = LifeToken::Make();
    LifeToken watcher = owner;
    EXPECT_FALSE(watcher.Gone());
    owner.MarkGone();
    EXPECT_TRUE(watcher.Gone());
    // The owner lets go of its token, yet the watcher can still read the mark.
    owner.Reset();
    EXPECT_TRUE(watcher.Gone());
    EXPECT_TRUE(watcher.Made());
}

TEST(SharedNameTest, EachHolderReadsBackItsOwnText) {
    SharedName a("Runner(Clone)");
    SharedName b = a;
    SharedName c(std::string("Runner"));
    c += "(Clone)";
    // Addresses are compared, not characters: c reached the same text by appending and still ends
    // up on the shared copy.
    EXPECT_EQ(&a.str(), &c.str()) << "equal texts share one copy";
    b = SharedName("Leader");
    EXPECT_EQ(a.str(), "Runner(Clone)");
    EXPECT_EQ(b.str(), "Leader");
    EXPECT_TRUE(c == "Runner(Clone)");
    // A text whose last holder went is made afresh, not read from freed memory.
    { SharedName once("only once"); }
    EXPECT_EQ(SharedName("only once").str(), "only once");
    EXPECT_EQ(SharedName().str(), "");
}

TEST(SharedNameTest, RenamingOneObjectLeavesItsCopiesAlone) {
    Engine engine;
    GameObject* original = GameObject::Create("Runner");
    GameObject* copy1 = engine.Instantiate(*original);
    GameObject* copy2 = engine.Instantiate(*original);
    EXPECT_EQ(copy1->name(), "Runner(Clone)");
    // Both copies carry the same text, so the rename has to give copy1 another one and not edit
    // the shared text in place.
    copy1->SetName("Leader");
    EXPECT_EQ(copy1->name(), "Leader");
    EXPECT_EQ(copy2->name(), "Runner(Clone)");
    EXPECT_EQ(original->name(), "Runner");
}

}  // namespace
}  // namespace crowdrun
