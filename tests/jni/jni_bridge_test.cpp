/*
 * Calls Java from C++ and C++ from Java through the bridge, in a real JVM with test classes on the
 * Java side. Values travel as BridgeValue, whose held type picks the Java overload, and objects as
 * AndroidJavaObject handles that keep the Java object alive. The tests cover conversion, object
 * identity, errors, reference lifetime, and calls that arrive on other threads. Java exceptions
 * surface as BridgeError, and a handler's C++ exception goes back as a Java one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/android/jni/jni_android_bridge.h"
#include "platform/log/log.h"
#include "tests/jni/jvm_fixture.h"

namespace crowdrun {
namespace {

using namespace std::string_literals;

class JniBridgeTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test touches a JVM that did not
    // start.
    void SetUp() override { ASSERT_TRUE(jvm.ok()) << jvm.error(); }
    JvmSide jvm;
};

TEST_F(JniBridgeTest, ValuesCrossBothWaysByTheirJavaTypes) {
    struct Case {
        const char* method;
        BridgeValue arg;
        BridgeValue expected;
    };
    // The C++ type of each argument matters as much as its value: int32_t selects an int overload,
    // int64_t a long one. 2^40 does not fit an int, so a wrong choice would spoil the result. The
    // text cases carry an emoji and an embedded NUL, both of which JNI's modified UTF-8 encodes
    // differently from standard UTF-8.
    const Case cases[] = {
        {"twice", int32_t{21}, int32_t{42}},
        {"twice", int64_t{1} << 40, int64_t{1} << 41},
        {"half", 3.0, 1.5},
        {"half", 3.0f, 1.5f},
        {"not", true, false},
        // An exact String parameter wins over Object; an object goes to Object.
        {"describe", std::string("x"), std::string("String:x")},
        {"echo", std::string(""), std::string("")},
        {"echo", "登录成功 🎉 a\0b"s, "登录成功 🎉 a\0b"s},
        {"nothing", std::monostate{}, std::monostate{}},
    };
    for (const Case& c : cases) {
        std::vector<BridgeValue> args;
        // An empty BridgeValue would still count as one argument and change the signature looked
        // up, so this method gets an empty list.
        if (std::string(c.method) != "nothing") args.push_back(c.arg);
        EXPECT_EQ(jvm.Hook(c.method, args), c.expected)
            << c.method << BridgeArgsText(args) << " gave "
            << BridgeValueText(jvm.Hook(c.method, args));
    }
    // Java sees UTF-16: the emoji is two code units, the NUL one.
    EXPECT_EQ(jvm.Hook("length", {"登录🎉\0"s}), BridgeValue(int32_t{5}));
    // A Java char comes back as its code in an int32_t, not as a string.
    EXPECT_EQ(jvm.Hook("letter"), BridgeValue(int32_t{'A'}));
    // Bytes that are not UTF-8 arrive as U+FFFD rather than breaking the call.
    EXPECT_EQ(jvm.Hook("echo", {std::string("a\xff")}), BridgeValue(std::string("a\xEF\xBF\xBD")));

    EXPECT_EQ(jvm.bridge().GetStatic(kTestHooks, "ANSWER"), BridgeValue(int32_t{42}));
    EXPECT_EQ(jvm.bridge().GetStatic(kTestHooks, "greeting"), BridgeValue(std::string("你好")));
}

TEST_F(JniBridgeTest, ObjectsAreMadeCalledAndHandedBack) {
    JniAndroidBridge& b = jvm.bridge();
    AndroidJavaObject counter = b.NewObject("org.crowdrun.test.Counter", {int32_t{5}});
    ASSERT_FALSE(counter.isNull());
    EXPECT_EQ(counter.className(), "org.crowdrun.test.Counter");
    EXPECT_EQ(counter.CallAs<int32_t>("add", {int32_t{2}}), 7);
    EXPECT_EQ(counter.CallAs<int32_t>("count"), 7);
    // Passing the handle back must give Java the very same object, while an empty handle arrives
    // as null and compares unequal.
    EXPECT_TRUE(counter.CallBool("same", {counter}));
    EXPECT_FALSE(counter.CallBool("same", {AndroidJavaObject{}}));
    EXPECT_EQ(jvm.Hook("describe", {counter}), BridgeValue(std::string("Object:Counter(7)")));

    // The current activity is the HostActivity the side installed.
    AndroidJavaObject activity = b.CurrentActivity();
    EXPECT_EQ(activity.className(), kHostActivityClass);
}

TEST_F(JniBridgeTest, FailuresComeBackAsBridgeErrorsWithTheJavaText) {
    JniAndroidBridge& b = jvm.bridge();
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    // The cases hold this handle and the bridge by reference, so both must outlive the table.
    AndroidJavaObject counter = b.NewObject("org.crowdrun.test.Counter", {});
    const Case cases[] = {
        {[&] { jvm.Hook("fail", {std::string("bad level")}); },
         "java.lang.IllegalArgumentException: bad level"},
        {[&] { counter.Call("add", {int64_t{1}}); }, "no org.crowdrun.test.Counter.add(long)"},
        {[&] { counter.Call("missing"); }, "NoSuchMethodError"},
        {[&] { jvm.Hook("twice", {std::string("1")}); }, "twice(String)"},
        {[&] { b.CallStatic("org.crowdrun.Nowhere", "f", {}); },
         "java.lang.ClassNotFoundException: org.crowdrun.Nowhere"},
        {[&] { b.GetStatic(kTestHooks, "nothing"); }, "java.lang.NoSuchFieldException: nothing"},
        {[&] { b.NewObject("org.crowdrun.test.Counter", {std::string("x")}); }, "Counter(String)"},
        {[&] { b.Call(AndroidJavaObject{}, "count", {}); }, "null object"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Without this line a call that throws nothing would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const BridgeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
    // Nothing stayed pending: the next calls work.
    EXPECT_EQ(counter.CallAs<int32_t>("add", {int32_t{3}}), 3);
}

TEST_F(JniBridgeTest, ReferencesAreReleasedWithTheLastHandle) {
    {
        // The inner block ends both handles before the collection check below. The copy refers to
        // the same Java object, which is why 1000 calls through it show in the original's count.
        AndroidJavaObject counter = jvm.bridge().NewObject("org.crowdrun.test.Counter", {});
        AndroidJavaObject copy = counter;
        // Native code that stays attached gets no automatic cleanup of local references, so a leak
        // of one per call would add up here.
        for (int i = 0; i < 1000; ++i) copy.Call("add", {int32_t{1}});
        jvm.Hook("track", {counter});
        EXPECT_EQ(counter.CallAs<int32_t>("count"), 1000);
    }
    // A local or global ref left behind anywhere would keep it alive.
    EXPECT_EQ(jvm.Hook("trackedCollected"), BridgeValue(true));
}

TEST_F(JniBridgeTest, AThreadTheJvmDoesNotKnowIsAttached) {
    std::string seen;
    std::thread worker([&] {
        // An exception leaving a thread's function would end the whole process; its text goes into
        // the result instead, where the comparison shows it.
        try {
            seen = std::get<std::string>(jvm.Hook("threadName"));
        } catch (const std::exception& e) {
            seen = e.what();
        }
    });
    worker.join();
    // JNI needs an environment for each thread, so the bridge attaches this one by itself. As a
    // daemon it does not hold up the JVM's shutdown.
    EXPECT_EQ(seen, "crowdrun-native/daemon");
}

TEST_F(JniBridgeTest, ProxiesCallTheirHandlerFromJavaThreads) {
    JniAndroidBridge& b = jvm.bridge();
    // Atomic because the handler runs on a Java thread while the test reads the count on its own.
    std::atomic<int> runs{0};
    AndroidJavaObject runnable = b.CreateProxy(
        "java.lang.Runnable", [&](const std::string& m, const std::vector<BridgeValue>& args) {
            if (m == "run" && args.empty()) ++runs;
            return BridgeValue{};
        });
    // The hook returns the text of whatever the runnable threw, so an empty string means it
    // finished normally.
    EXPECT_EQ(jvm.Hook("runOnJavaThread", {runnable}), BridgeValue(std::string("")));
    EXPECT_EQ(runs, 1);

    // Arguments arrive unboxed; the result goes back boxed.
    AndroidJavaObject adder = b.CreateProxy(
        "org.crowdrun.test.JniTestHooks$Adder",
        [](const std::string& m, const std::vector<BridgeValue>& a) {
            // One handler serves the whole interface and tells methods apart by name; the
            // arguments are unpacked only once the name is known to match.
            if (m != "add") return BridgeValue{};
            return BridgeValue(std::get<int32_t>(a[0]) + std::stoi(std::get<std::string>(a[1])));
        });
    EXPECT_EQ(jvm.Hook("useAdder", {adder}), BridgeValue(int32_t{42}));
    AndroidJavaObject callable = b.CreateProxy(
        "java.util.concurrent.Callable", [](const std::string&, const std::vector<BridgeValue>&) {
            return BridgeValue(std::string("done"));
        });
    EXPECT_EQ(jvm.Hook("callIt", {callable}), BridgeValue(std::string("done")));

    // A C++ exception in the handler becomes a Java exception, never crosses into the JVM.
    AndroidJavaObject failing =
        b.CreateProxy("java.lang.Runnable",
                      [](const std::string&, const std::vector<BridgeValue>&) -> BridgeValue {
                          throw BridgeError("handler broke");
                      });
    EXPECT_EQ(jvm.Hook("runOnJavaThread", {failing}),
              BridgeValue(std::string("java.lang.RuntimeException: handler broke")));
}

TEST_F(JniBridgeTest, RunOnUiThreadRunsOnTheActivitysUiThread) {
    std::atomic<bool> ran{false};
    std::thread::id where;
    jvm.bridge().RunOnUiThread(jvm.activity(), [&] {
        where = std::this_thread::get_id();
        // Set after the thread id, so whoever sees true also sees the id.
        ran = true;
    });
    // The closure writes to locals of this test, so the wait has to come before they are read.
    ASSERT_TRUE(jvm.AwaitIdle());
    EXPECT_TRUE(ran);
    EXPECT_NE(where, std::this_thread::get_id());
}

}  // namespace
}  // namespace crowdrun
