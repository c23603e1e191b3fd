#include "platform/scene/pointer_slots.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace crowdrun {
namespace {

TEST(PointerSlotsTest, AgreesWithAMapThroughGrowthAndRemovals) {
    // Keys packed closely (as listeners in one allocation run are) collide in long probe runs,
    // which is where removal by backward shift can lose a key.
    std::vector<long> storage(4096);
    std::unordered_map<const void*, uint32_t> expected;
    PointerSlots slots;
    std::mt19937 rng(5);
    for (int step = 0; step < 60000; ++step) {
        const void* key = &storage[rng() % storage.size()];
        const int op = static_cast<int>(rng() % 3);
        if (op == 0) {
            slots.Erase(key);
            expected.erase(key);
        } else {
            const auto value = static_cast<uint32_t>(rng());
            slots.Set(key, value);
            expected[key] = value;
        }
        if (step % 997 == 0) {
            ASSERT_EQ(slots.size(), expected.size());
            for (auto& s : storage) {
                auto it = expected.find(&s);
                ASSERT_EQ(slots.Find(&s), it == expected.end() ? PointerSlots::kNone : it->second);
            }
        }
    }
    for (auto& [key, value] : expected) slots.Erase(key);
    EXPECT_EQ(slots.size(), 0u);
    EXPECT_EQ(slots.Find(&storage[0]), PointerSlots::kNone);
    EXPECT_EQ(slots.Find(nullptr), PointerSlots::kNone);
}

}  // namespace
}  // namespace crowdrun
