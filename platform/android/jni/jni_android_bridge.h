#pragma once
// The engine's Android bridge over JNI, against a real Java VM: the phone's, or a desktop JVM
// that jvm_host.h starts.
//
// Calls are resolved by name through reflection: the public methods (constructors, static
// fields) of the class whose parameter types fit the arguments, int32_t for int, std::string
// for String (or CharSequence, Object), an AndroidJavaObject for any object type it is an
// instance of; an exact String parameter wins over a wider one. Resolutions are cached per
// class, name and argument count. Results convert back by the declared type: void reads as
// null, byte/short/char/int as int32_t, a String (declared so or not) as std::string, other
// objects as AndroidJavaObject, a null reference as null.
//
// Every JNI call is checked: a pending Java exception is cleared and thrown as BridgeError with
// the exception's text; no reference outlives the call but the global ref an AndroidJavaObject
// holds, released with its last copy. Calls may come from any thread; one the JVM does not
// know is attached.
//
// Incoming: the bridge registers org.crowdrun.player.GamePlayer.nativeSendMessage, which posts
// (object, method, text) to the engine's external message queue; the engine runs it on the main
// thread between frames, so a message from any Java thread is queued, never run there. A null
// argument drops the message with a logged error. Proxies made by CreateProxy are backed by
// org.crowdrun.player.NativeProxyHandler; Java calls their methods on its own threads, and the
// handler runs there (the toast and date-picker code post UI work that way).
#include <memory>
#include <string>
#include <vector>

#include "platform/android/android_bridge.h"

struct JavaVM_;

namespace crowdrun {

inline constexpr const char* kProxyHandlerClass = "org.crowdrun.player.NativeProxyHandler";

class JniAndroidBridge : public AndroidBridge {
public:
    // Takes the VM (not owned; it outlives the bridge), finds the game's classes through the
    // player class's class loader and registers the native methods. BridgeError if the player
    // class or the proxy handler class is missing.
    explicit JniAndroidBridge(JavaVM_* vm);
    ~JniAndroidBridge() override;

    const char* Name() const override { return "jni"; }
    BridgeValue Call(const AndroidJavaObject& target, const std::string& method,
                     const std::vector<BridgeValue>& args) override;
    BridgeValue CallStatic(const std::string& className, const std::string& method,
                           const std::vector<BridgeValue>& args) override;
    BridgeValue GetStatic(const std::string& className, const std::string& field) override;
    AndroidJavaObject NewObject(const std::string& className,
                                const std::vector<BridgeValue>& args) override;
    AndroidJavaObject CreateProxy(const std::string& interfaceName, ProxyHandler handler) override;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace crowdrun
