#pragma once
// The engine's bridge to the Android runtime: calls on Java classes and objects, the current
// activity, runnables on the Android UI thread and proxies implementing Java interfaces.
//
// Every failure (no activity, no such class, method or field, arguments of the wrong types,
// an exception thrown on the Java side, a handle whose bridge is gone) throws BridgeError;
// callers catch it, log it and go on. Calls are synchronous and made from the main thread.
//
// Argument types map one to one onto Java: int32_t int, int64_t long, float, double, bool
// boolean, std::string String, AndroidJavaObject any object, std::monostate null (a void
// result reads as null). Pass int32_t where Java wants an int: a long is another method.
//
// Implementations:
//   SimulatedAndroidBridge (simulated_android_bridge.h): desktop and tests.
//   JniAndroidBridge (jni/jni_android_bridge.h): a real JVM, the phone's or a desktop one.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace crowdrun {

// Our own player class; its static field holds the running activity.
inline constexpr const char* kPlayerClass = "org.crowdrun.player.GamePlayer";
inline constexpr const char* kCurrentActivityField = "currentActivity";
inline constexpr const char* kActivityClass = "org.crowdrun.player.GameActivity";
inline constexpr const char* kRunnableInterface = "java.lang.Runnable";

class BridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AndroidBridge;
class AndroidJavaObject;

using BridgeValue = std::variant<std::monostate, int32_t, int64_t, float, double, bool, std::string,
                                 AndroidJavaObject>;

// Same order as the alternatives of BridgeValue.
enum class BridgeType { Null, Int, Long, Float, Double, Bool, String, Object };

// Shared by a bridge and every handle it made; cleared when the bridge goes.
struct BridgeLife {
    AndroidBridge* bridge = nullptr;
};

// A handle to a Java object; empty is Java's null. Copies refer to the same object.
class AndroidJavaObject {
public:
    // What a bridge keeps per object; the JNI bridge derives from it to hold its global ref.
    struct Handle {
        virtual ~Handle() = default;
        std::shared_ptr<BridgeLife> life;
        uint64_t id = 0;
        std::string className;
    };

    AndroidJavaObject() = default;
    explicit AndroidJavaObject(std::shared_ptr<const Handle> handle) : handle_(std::move(handle)) {}

    bool isNull() const { return handle_ == nullptr; }
    explicit operator bool() const { return handle_ != nullptr; }
    const std::string& className() const;
    uint64_t id() const { return handle_ ? handle_->id : 0; }
    const Handle* handle() const { return handle_.get(); }
    bool operator==(const AndroidJavaObject& o) const;

    // Instance calls through the bridge that made this handle.
    BridgeValue Call(const std::string& method, const std::vector<BridgeValue>& args = {}) const;
    // The result must be of type T (BridgeValue: anything); otherwise BridgeError.
    template <class T>
    T CallAs(const std::string& method, const std::vector<BridgeValue>& args = {}) const;
    bool CallBool(const std::string& method, const std::vector<BridgeValue>& args = {}) const {
        return CallAs<bool>(method, args);
    }

private:
    AndroidBridge& Bridge() const;
    std::shared_ptr<const Handle> handle_;
};

BridgeType BridgeTypeOf(const BridgeValue& v);
// Java's names: int, long, float, double, boolean, String, Object, null.
const char* BridgeTypeName(BridgeType t);
// For logs and messages: 5, 5L, 1.5f, "text", true, null, Object(android.content.Intent#3).
std::string BridgeValueText(const BridgeValue& v);
std::string BridgeArgsText(const std::vector<BridgeValue>& args);

// What a proxy receives when Java calls one of its interface's methods; its result goes back
// to Java (null for void methods).
using ProxyHandler =
    std::function<BridgeValue(const std::string& method, const std::vector<BridgeValue>& args)>;

class AndroidBridge {
public:
    AndroidBridge();
    virtual ~AndroidBridge();
    AndroidBridge(const AndroidBridge&) = delete;
    AndroidBridge& operator=(const AndroidBridge&) = delete;

    // The bridge of this process; without one set, a bridge on which every call throws
    // BridgeError("no Android runtime ...").
    static AndroidBridge& Current();
    // Not owned; null restores the unavailable bridge.
    static void SetCurrent(AndroidBridge* bridge);

    virtual const char* Name() const = 0;

    virtual BridgeValue Call(const AndroidJavaObject& target, const std::string& method,
                             const std::vector<BridgeValue>& args) = 0;
    virtual BridgeValue CallStatic(const std::string& className, const std::string& method,
                                   const std::vector<BridgeValue>& args) = 0;
    virtual BridgeValue GetStatic(const std::string& className, const std::string& field) = 0;
    virtual AndroidJavaObject NewObject(const std::string& className,
                                        const std::vector<BridgeValue>& args) = 0;
    // A Java object implementing `interfaceName` whose methods all go to `handler`.
    virtual AndroidJavaObject CreateProxy(const std::string& interfaceName,
                                          ProxyHandler handler) = 0;

    // Shorthands over the operations above.
    bool CallBool(const AndroidJavaObject& target, const std::string& method,
                  const std::vector<BridgeValue>& args = {});
    AndroidJavaObject GetStaticObject(const std::string& className, const std::string& field);
    // kPlayerClass.currentActivity; BridgeError if it is null.
    AndroidJavaObject CurrentActivity();
    // activity.runOnUiThread(a Runnable proxy that runs `action`).
    void RunOnUiThread(const AndroidJavaObject& activity, std::function<void()> action);

protected:
    // Handles made by this bridge carry this; a handle outliving the bridge fails cleanly.
    const std::shared_ptr<BridgeLife>& life() const { return life_; }
    // BridgeError unless `target` is a live, non-null handle made by this bridge.
    void CheckOwnHandle(const AndroidJavaObject& target, const std::string& method) const;

private:
    std::shared_ptr<BridgeLife> life_;
};

template <class T>
T AndroidJavaObject::CallAs(const std::string& method, const std::vector<BridgeValue>& args) const {
    BridgeValue result = Call(method, args);
    if constexpr (std::is_same_v<T, BridgeValue>) {
        return result;
    } else {
        if (T* value = std::get_if<T>(&result)) return std::move(*value);
        throw BridgeError(className() + "." + method + " returned " +
                          BridgeTypeName(BridgeTypeOf(result)) + ", not the type asked for");
    }
}

}  // namespace crowdrun
