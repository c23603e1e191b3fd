#pragma once
// The game's Android side on a desktop JVM: the JVM started with the bridge's Java classes
// (android/app's bridge sources and android/host's stand-in activity and channel SDK), the JNI
// bridge made the process's AndroidBridge, and org.crowdrun.host.HostActivity installed as
// GamePlayer.currentActivity. What `crowdrun --sdk jni` and the JVM tests run on.
#include <memory>
#include <string>
#include <vector>

#include "platform/android/jni/jni_android_bridge.h"

namespace crowdrun {

inline constexpr const char* kHostActivityClass = "org.crowdrun.host.HostActivity";

struct HostAndroidSideConfig {
    // How long the host channel SDK takes to answer a login and a rewarded video.
    int loginDelayMs = 500;
    int videoDelayMs = 2000;
    // The activity prints every request it takes.
    bool logRequests = true;
    // Before the bridge's own jar (tests add their classes here).
    std::vector<std::string> classPath;
    std::vector<std::string> jvmOptions;
};

class HostAndroidSide {
public:
    // Null, with the reason in `error`, when there is no JVM or the classes are missing.
    static std::unique_ptr<HostAndroidSide> Start(const HostAndroidSideConfig& config,
                                                  std::string& error);
    ~HostAndroidSide();
    HostAndroidSide(const HostAndroidSide&) = delete;
    HostAndroidSide& operator=(const HostAndroidSide&) = delete;

    // The jar with the bridge's Java classes: $CROWDRUN_BRIDGE_JAR, else the one this build made.
    static std::string BridgeJar();

    JniAndroidBridge& bridge() { return *bridge_; }
    // The HostActivity now in GamePlayer.currentActivity.
    const AndroidJavaObject& activity() const { return activity_; }

private:
    HostAndroidSide() = default;
    std::unique_ptr<JniAndroidBridge> bridge_;
    AndroidJavaObject activity_;
};

}  // namespace crowdrun
