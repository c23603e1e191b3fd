#pragma once
// What every JNI call of the bridge needs: this thread's JNIEnv (attaching a thread the JVM
// does not know yet), a pending Java exception turned into its text and cleared, Java strings
// to and from UTF-8, and a local-reference frame that releases everything made inside it.
//
// Internal to platform/android/jni/: the rest of the tree sees only jni_android_bridge.h.
#include <jni.h>

#include <string>
#include <string_view>

namespace crowdrun::jni {

// The VM this process talks to; set once by whoever made or received it.
void InstallVm(JavaVM* vm);
JavaVM* InstalledVm();

// This thread's JNIEnv. A native thread the JVM does not know is attached as a daemon and
// detached when it ends. BridgeError when there is no VM.
JNIEnv* CurrentEnv();

// Clears a pending exception and returns its text ("java.lang.IllegalStateException: why");
// empty when none is pending.
std::string TakeException(JNIEnv* env);
// BridgeError("<what>: <exception text>") when an exception is pending, cleared first.
void ThrowIfException(JNIEnv* env, const std::string& what);

// Through UTF-16, not JNI's modified UTF-8, so text outside the BMP and NULs survive both ways.
// Bytes that are not UTF-8 become U+FFFD.
std::string ToUtf8(JNIEnv* env, jstring s);
jstring NewJavaString(JNIEnv* env, std::string_view utf8);  // BridgeError on failure

// Local references made while it lives are released when it ends.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env, jint capacity = 16);
    ~LocalFrame();
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* env_;
};

}  // namespace crowdrun::jni
