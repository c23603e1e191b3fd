#include "platform/memory/block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/scene/object.h"

namespace crowdrun {
namespace {

// Objects of a few sizes, each filling its whole body with a byte of its own: a block handed
// out twice, or too small for its object, shows as a changed byte.
template <size_t Bytes>
class Filled : public Object {
public:
    explicit Filled(uint8_t mark) : mark_(mark) { std::memset(body_, mark, sizeof body_); }
    bool Intact() const {
        for (uint8_t b : body_)
            if (b != mark_) return false;
        return true;
    }

private:
    uint8_t mark_;
    uint8_t body_[Bytes];
};

TEST(BlockPool, ObjectsOfEverySizeGetBlocksOfTheirOwn) {
    std::vector<std::unique_ptr<Object>> objects;
    std::vector<bool (*)(const Object&)> checks;
    auto add = [&](auto made) {
        using T = typename decltype(made)::element_type;
        checks.push_back([](const Object& o) { return static_cast<const T&>(o).Intact(); });
        objects.push_back(std::move(made));
    };
    for (int i = 0; i < 3000; ++i) {
        const auto mark = static_cast<uint8_t>(i);
        add(std::make_unique<Filled<1>>(mark));
        add(std::make_unique<Filled<100>>(mark));
        add(std::make_unique<Filled<183>>(mark));
        add(std::make_unique<Filled<500>>(mark));   // the largest pooled size
        add(std::make_unique<Filled<2000>>(mark));  // past it: the global heap
        if (i % 3 == 0) {
            // Free some as we go, so that new blocks come off the freed lists too.
            objects.erase(objects.end() - 4);
            checks.erase(checks.end() - 4);
        }
    }
    for (size_t i = 0; i < objects.size(); ++i) ASSERT_TRUE(checks[i](*objects[i])) << i;
}

TEST(BlockPool, AFreedBlockServesTheNextObjectOfItsSize) {
    if (!BlockPool::Pooled()) GTEST_SKIP() << "the sanitizer's heap serves every block";
    auto first = std::make_unique<Filled<150>>(1);
    const void* at = first.get();
    first.reset();
    auto other = std::make_unique<Filled<40>>(2);  // another size: another list
    auto again = std::make_unique<Filled<150>>(3);
    EXPECT_EQ(static_cast<const void*>(again.get()), at);
    EXPECT_NE(static_cast<const void*>(other.get()), at);

    // A container's storage through the allocator comes from the same lists.
    std::vector<int64_t, BlockAllocator<int64_t>> list(20, 7);
    list.resize(60, 8);
    EXPECT_EQ(list[19], 7);
    EXPECT_EQ(list[59], 8);
    EXPECT_GE(BlockPool::ChunkBytes(), size_t{64 * 1024});
}

TEST(BlockPool, BlocksOfOneSizeAreCutSideBySideWhateverIsTakenBetween) {
    if (!BlockPool::Pooled()) GTEST_SKIP() << "the sanitizer's heap serves every block";
    // Enough blocks of two rare sizes that, whatever other tests left on their lists, the
    // last ones taken are cut from chunks.
    constexpr size_t kObject = 432, kOther = 400;
    std::vector<std::byte*> objects;
    std::vector<void*> others;
    for (int i = 0; i < 1000; ++i) {
        objects.push_back(static_cast<std::byte*>(BlockPool::Take(kObject)));
        others.push_back(BlockPool::Take(kOther));
    }
    // Consecutive objects lie one block apart, except where a new chunk begins (one in
    // every 151 blocks of this size).
    int adjacent = 0;
    for (size_t i = objects.size() - 200; i < objects.size(); ++i)
        adjacent += objects[i] - objects[i - 1] == static_cast<std::ptrdiff_t>(kObject);
    EXPECT_GE(adjacent, 197);
    for (std::byte* b : objects) BlockPool::Give(b, kObject);
    for (void* b : others) BlockPool::Give(b, kOther);
}

}  // namespace
}  // namespace crowdrun
