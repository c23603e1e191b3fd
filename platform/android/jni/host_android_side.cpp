/*
 * Starts a desktop JVM with the bridge's jar on its class path, builds the JNI bridge on it and
 * has Java install the activity. SetCurrent comes last in Start, so a failure returns null before
 * it is reached. The finished object owns both the bridge and the activity's handle.
 */
#include "platform/android/jni/host_android_side.h"

#include <cstdlib>
#include <filesystem>

#include "platform/android/jni/jvm_host.h"

namespace crowdrun {

// A variable that is set but empty counts as unset. The last fallback is relative to the working
// directory.
std::string HostAndroidSide::BridgeJar() {
    if (const char* jar = std::getenv("CROWDRUN_BRIDGE_JAR"); jar && *jar) return jar;
#ifdef CROWDRUN_BUILT_BRIDGE_JAR
    return CROWDRUN_BUILT_BRIDGE_JAR;
#else
    return "crowdrun_bridge.jar";
#endif
}

std::unique_ptr<HostAndroidSide> HostAndroidSide::Start(const HostAndroidSideConfig& config,
                                                        std::string& error) {
    JvmOptions options;
    options.classPath = config.classPath;
    const std::string jar = BridgeJar();
    std::error_code ec;
    // With an error_code, a path that cannot be examined reads as missing instead of throwing.
    if (!std::filesystem::exists(jar, ec)) {
        error = "the bridge's Java classes are missing (" + jar + "; set CROWDRUN_BRIDGE_JAR)";
        return nullptr;
    }
    options.classPath.push_back(jar);
    options.options = config.jvmOptions;
    JavaVM_* vm = StartJvm(options, error);
    if (!vm) return nullptr;

    std::unique_ptr<HostAndroidSide> side(new HostAndroidSide);
    try {
        side->bridge_ = std::make_unique<JniAndroidBridge>(vm);
        BridgeValue made =
            side->bridge_->CallStatic(kHostActivityClass, "install",
                                      {int32_t{config.loginDelayMs}, int32_t{config.videoDelayMs}});
        auto* activity = std::get_if<AndroidJavaObject>(&made);
        // A null activity, or a result of another type, ends the start here.
        if (!activity || activity->isNull())
            throw BridgeError("HostActivity.install gave no activity");
        side->activity_ = *activity;
        side->bridge_->Call(side->activity_, "setLogRequests", {config.logRequests});
    } catch (const std::exception& e) {
        error = std::string("the Java side did not start: ") + e.what();
        return nullptr;
    }
    AndroidBridge::SetCurrent(side->bridge_.get());
    return side;
}

HostAndroidSide::~HostAndroidSide() {
    // The bridge's destructor takes it out of AndroidBridge::Current().
    activity_ = {};
    bridge_.reset();
}

}  // namespace crowdrun
