#include "platform/memory/trivial_vector.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace crowdrun {
namespace {

struct Entry {
    uint32_t key;
    float value;
    int32_t tag;
};

Entry Pattern(size_t i) {
    return {static_cast<uint32_t>(i * 2654435761u), static_cast<float>(i) * 0.5f,
            -static_cast<int32_t>(i)};
}

void ExpectPattern(const TrivialVector<Entry>& v, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        ASSERT_EQ(v[i].key, Pattern(i).key) << "entry " << i;
        ASSERT_EQ(v[i].value, Pattern(i).value) << "entry " << i;
        ASSERT_EQ(v[i].tag, Pattern(i).tag) << "entry " << i;
    }
}

// From a few entries on the heap to megabytes in pages of their own, one push at a time and
// in big reserves: every growth keeps what was there.
TEST(TrivialVector, GrowingKeepsEveryEntryOnTheHeapAndInOwnPages) {
    TrivialVector<Entry> v;
    for (size_t i = 0; i < 200000; ++i) {
        v.push_back(Pattern(i));
        ASSERT_GE(v.capacity(), v.size());
    }
    ExpectPattern(v, 0, v.size());
    v.reserve(v.size() * 3);
    ASSERT_EQ(v.size(), 200000u);
    ExpectPattern(v, 0, v.size());
    EXPECT_EQ(v.back().tag, Pattern(199999).tag);
    v.pop_back();
    EXPECT_EQ(v.size(), 199999u);
    EXPECT_EQ(v.end() - v.begin(), 199999);
}

TEST(TrivialVector, ResizeValueInitialisesWhatItAddsAfterAShrink) {
    TrivialVector<Entry> v;
    for (size_t i = 0; i < 50000; ++i) v.push_back(Pattern(i + 1));
    v.resize(10);
    v.resize(40000);
    for (size_t i = 10; i < 40000; ++i) {
        ASSERT_EQ(v[i].key, 0u) << i;
        ASSERT_EQ(v[i].value, 0.f) << i;
        ASSERT_EQ(v[i].tag, 0) << i;
    }
    v.clear();
    EXPECT_TRUE(v.empty());
    v.resize(3);
    EXPECT_EQ(v[2].key, 0u);
}

TEST(TrivialVector, CopiesAreIndependentAndMovesLeaveTheSourceEmpty) {
    for (size_t n : {size_t{5}, size_t{30000}}) {  // on the heap, in own pages
        TrivialVector<Entry> a;
        for (size_t i = 0; i < n; ++i) a.push_back(Pattern(i));
        TrivialVector<Entry> b(a);
        b[0].tag = 12345;
        EXPECT_EQ(a[0].tag, Pattern(0).tag);
        ExpectPattern(b, 1, n);

        TrivialVector<Entry> c(std::move(b));
        EXPECT_TRUE(b.empty());
        EXPECT_EQ(c.size(), n);
        EXPECT_EQ(c[0].tag, 12345);

        a = c;
        EXPECT_EQ(a[0].tag, 12345);
        a = std::move(c);
        EXPECT_TRUE(c.empty());
        ExpectPattern(a, 1, n);
        c.push_back(Pattern(7));  // a moved-from list is usable again
        EXPECT_EQ(c[0].key, Pattern(7).key);
    }
}

}  // namespace
}  // namespace crowdrun
