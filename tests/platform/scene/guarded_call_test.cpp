// The guard around calls into game code: whatever the call throws is logged in one line and
// goes no further; the description is only built when something was thrown.
#include "platform/scene/guarded_call.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/time/dispatcher.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

class GuardedCallTest : public EngineTest {};

TEST_F(GuardedCallTest, LogsWhatWasThrownOnceAndReportsIt) {
    int described = 0;
    auto describe = [&] {
        ++described;
        return std::string("exception in Thing.OnUpdate");
    };
    EXPECT_TRUE(GuardedCall(describe, [] {}));
    EXPECT_EQ(described, 0);
    EXPECT_FALSE(GuardedCall(describe, [] { throw std::runtime_error("boom"); }));
    EXPECT_FALSE(GuardedCall(describe, [] { throw 42; }));
    ASSERT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_EQ(log.Lines()[0].text, "exception in Thing.OnUpdate: boom");
    EXPECT_EQ(log.Lines()[1].text, "exception in Thing.OnUpdate");
    EXPECT_EQ(described, 2);
}

// A dispatched action that throws anything, even what is no std::exception, leaves the
// actions after it to run.
TEST_F(GuardedCallTest, AThrowingDispatchedActionStopsNoOther) {
    int ran = 0;
    engine.dispatcher().Enqueue([] { throw 7; });
    engine.dispatcher().Enqueue([] { throw std::logic_error("bad"); });
    engine.dispatcher().Enqueue([&] { ++ran; });
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "exception in a dispatched action: bad"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

}  // namespace
}  // namespace crowdrun
