/*
 * Keeps one host Android side for the process when the JNI bridge is compiled in; otherwise
 * starting fails with a reason and stopping does nothing.
 */
#include "app/jni_android_side.h"

#include <memory>

#ifdef HAVE_CROWDRUN_JNI
#include "platform/android/jni/host_android_side.h"
#endif

namespace crowdrun {

#ifdef HAVE_CROWDRUN_JNI

namespace {
std::unique_ptr<HostAndroidSide> g_side;
}  // namespace

bool StartJniAndroidSide(std::string& error) {
    // A repeated start keeps the running side and leaves error untouched.
    if (g_side) return true;
    g_side = HostAndroidSide::Start(HostAndroidSideConfig{}, error);
    return g_side != nullptr;
}

void StopJniAndroidSide() {
    g_side.reset();
}

#else

bool StartJniAndroidSide(std::string& error) {
    error =
        "this build has no JNI bridge (no JDK was found when it was configured; install "
        "default-jdk-headless and configure again)";
    return false;
}

void StopJniAndroidSide() {}

#endif

}  // namespace crowdrun
