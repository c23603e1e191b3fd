/*
 * Keeps the Java VM when the library loads, then builds one JNI bridge on it and makes that the
 * current AndroidBridge. JNI_OnLoad has to run first, since InstallPhoneBridge needs the VM it
 * keeps. A failed install leaves g_bridge empty, so the call can be repeated.
 */
#include "platform/android/jni/android_entry.h"

#include <jni.h>

#include <memory>

#include "platform/android/jni/jni_android_bridge.h"
#include "platform/android/jni/jni_support.h"
#include "platform/log/log.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace crowdrun {
namespace {

std::unique_ptr<JniAndroidBridge> g_bridge;

#ifdef __ANDROID__
// stderr goes nowhere on a phone: the engine's lines go to logcat.
class LogcatSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override {
        const int priority = level == LogLevel::Error     ? ANDROID_LOG_ERROR
                             : level == LogLevel::Warning ? ANDROID_LOG_WARN
                                                          : ANDROID_LOG_INFO;
        // A string_view need not end in a zero, so the precision limits what is read.
        __android_log_print(priority, "crowdrun", "%.*s", int(line.size()), line.data());
    }
};
#endif

}  // namespace

bool InstallPhoneBridge(std::string& error) {
#ifdef __ANDROID__
    static LogcatSink logcat;
    // A static initializer runs once, so a retry after a failure adds no second sink.
    static const bool sinkAdded = (Log::AddSink(&logcat), Log::SetConsoleEnabled(false), true);
    (void)sinkAdded;
#endif
    if (g_bridge) return true;
    JavaVM* vm = jni::InstalledVm();
    if (!vm) {
        error = "the native library was not loaded by a Java VM";
        return false;
    }
    try {
        g_bridge = std::make_unique<JniAndroidBridge>(vm);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // g_bridge stays the owner; just the pointer is handed over.
    AndroidBridge::SetCurrent(g_bridge.get());
    return true;
}

}  // namespace crowdrun

// System.loadLibrary("main") lands here first.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    crowdrun::jni::InstallVm(vm);
    return JNI_VERSION_1_6;
}
