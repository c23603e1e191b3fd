// The fuzz corpus of the SDK message receiver, replayed as the fuzzer feeds it. Seeds named
// "drop_*" are malformed and must be dropped; every other seed reaches one callback.
#include <gtest/gtest.h>

#include "tests/fuzz/sdk_receive_world.h"
#include "tests/sdk/sdk_fixture.h"
#include "tests/support/fuzz_corpus.h"

namespace crowdrun {
namespace {

class ReceiveCorpusTest : public SdkFixture {};

TEST_F(ReceiveCorpusTest, EveryInputReachesOneCallbackOrIsDroppedWithOneLine) {
    SdkReceiveWorld world;
    for (const auto& input : test::ReadFuzzCorpus("sdk_receive")) {
        log.Clear();
        int calls = -1;
        EXPECT_NO_THROW(calls = world.Deliver(input.text)) << input.name;
        const bool dropped = log.Contains(LogLevel::Warning, "SDK message dropped");
        EXPECT_LE(log.Count(LogLevel::Warning), 1u) << input.name;
        if (test::FoundByFuzzer(input)) {
            EXPECT_TRUE(calls == 0 || calls == 1) << input.name;
            EXPECT_FALSE(dropped && calls == 1) << input.name;
        } else if (test::NameStartsWith(input, "drop_")) {
            EXPECT_EQ(calls, 0) << input.name;
            EXPECT_TRUE(dropped) << input.name;
        } else {
            EXPECT_EQ(calls, 1) << input.name;
            EXPECT_FALSE(dropped) << input.name;
        }
    }
}

}  // namespace
}  // namespace crowdrun
