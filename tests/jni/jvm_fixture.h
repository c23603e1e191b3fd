#pragma once
// The JVM tests: the bridge's Java classes and the tests' own (java/) on a real JVM, started
// through the invocation API. A process holds one JVM, so these tests have a binary of their
// own; every test makes a fresh bridge and a fresh HostActivity on it.
//
// Under ASan the JVM's own use of SIGSEGV (null checks, safepoints) must reach the JVM:
// tests/CMakeLists.txt runs these tests with handle_segv=0 and allow_user_segv_handler=1.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/android/jni/host_android_side.h"

namespace crowdrun {

inline constexpr const char* kTestHooks = "org.crowdrun.test.JniTestHooks";

inline HostAndroidSideConfig JvmTestConfig() {
    HostAndroidSideConfig c;
    c.loginDelayMs = 0;
    c.videoDelayMs = 0;
    c.logRequests = false;
    c.classPath = {CROWDRUN_JNI_TEST_JAR};
    // CheckJNI aborts on a misused reference or an exception left pending.
    c.jvmOptions = {"-Xcheck:jni", "-Xmx128m", "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1"};
    return c;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The Java side of one test, with shorthands for what the tests ask of it.
class JvmSide {
public:
    JvmSide() { side_ = HostAndroidSide::Start(JvmTestConfig(), error_); }
    bool ok() const { return side_ != nullptr; }
    const std::string& error() const { return error_; }

    JniAndroidBridge& bridge() { return side_->bridge(); }
    const AndroidJavaObject& activity() const { return side_->activity(); }
    BridgeValue Hook(const std::string& method, const std::vector<BridgeValue>& args = {}) {
        return bridge().CallStatic(kTestHooks, method, args);
    }
    // Each request the activity took, "type|msg".
    std::vector<std::string> Requests() {
        return Lines(activity().CallAs<std::string>("requests"));
    }
    std::vector<std::string> FlagQueries() {
        return Lines(activity().CallAs<std::string>("flagQueries"));
    }
    // Waits until the channel SDK's answers due so far have reached the game's queue.
    bool AwaitIdle() { return activity().CallBool("awaitIdle", {int32_t{5000}}); }
    AndroidJavaObject Sdk() { return activity().CallAs<AndroidJavaObject>("sdk"); }

private:
    std::unique_ptr<HostAndroidSide> side_;
    std::string error_;
};

}  // namespace crowdrun
