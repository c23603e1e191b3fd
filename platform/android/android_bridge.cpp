/*
 * Holds what all Android bridges share: handle checks, typed results, log text and the choice of
 * the current bridge. A handle reaches its bridge through a shared BridgeLife record, not through
 * Current(), so its calls go to its maker even after another bridge is set. The bridge's
 * destructor clears that record, which turns later calls on surviving handles into BridgeError
 * instead of a use of a dead pointer.
 */
#include "platform/android/android_bridge.h"

#include <atomic>
#include <cstdio>

namespace crowdrun {
namespace {

// Desktop and headless builds without a simulated bridge: every call fails the way a phone
// without the runtime would, so callers take their failure path.
class UnavailableAndroidBridge : public AndroidBridge {
public:
    const char* Name() const override { return "unavailable"; }
    BridgeValue Call(const AndroidJavaObject& target, const std::string& method,
                     const std::vector<BridgeValue>&) override {
        Fail(target.className() + "." + method);
    }
    BridgeValue CallStatic(const std::string& className, const std::string& method,
                           const std::vector<BridgeValue>&) override {
        Fail(className + "." + method);
    }
    BridgeValue GetStatic(const std::string& className, const std::string& field) override {
        Fail(className + "." + field);
    }
    AndroidJavaObject NewObject(const std::string& className,
                                const std::vector<BridgeValue>&) override {
        Fail("new " + className);
    }
    AndroidJavaObject CreateProxy(const std::string& interfaceName, ProxyHandler) override {
        Fail("proxy " + interfaceName);
    }

private:
    // Being noreturn lets the overrides above end without a return value.
    [[noreturn]] static void Fail(const std::string& what) {
        throw BridgeError("no Android runtime on this platform (" + what + ")");
    }
};

// Built on first use and kept out of g_current, where null is what stands for it.
UnavailableAndroidBridge& Unavailable() {
    static UnavailableAndroidBridge bridge;
    return bridge;
}

std::atomic<AndroidBridge*> g_current{nullptr};

}  // namespace

const std::string& AndroidJavaObject::className() const {
    // The method returns a reference, so the text for null needs storage that outlives the call.
    static const std::string kNull = "null";
    return handle_ ? handle_->className : kNull;
}

bool AndroidJavaObject::operator==(const AndroidJavaObject& o) const {
    // Two nulls are equal, and a null never equals an object.
    if (!handle_ || !o.handle_) return handle_ == o.handle_;
    // Ids are compared only within one bridge: object 3 of one bridge is not object 3 of another.
    // Separate Handle records with the same life and id count as the same object.
    return handle_->life == o.handle_->life && handle_->id == o.handle_->id;
}

AndroidBridge& AndroidJavaObject::Bridge() const {
    if (!handle_ || !handle_->life || !handle_->life->bridge)
        throw BridgeError(handle_ ? "the Android bridge that made this " + handle_->className +
                                        " handle is gone"
                                  : std::string("call on a null object"));
    return *handle_->life->bridge;
}

BridgeValue AndroidJavaObject::Call(const std::string& method,
                                    const std::vector<BridgeValue>& args) const {
    // Bridge() would throw for null as well, but without naming the method.
    if (!handle_) throw BridgeError("call of " + method + " on a null object");
    return Bridge().Call(*this, method, args);
}

BridgeType BridgeTypeOf(const BridgeValue& v) {
    // A plain cast of the variant's index, so the enum and the variant must change together: an
    // int64_t is alternative 2, which is Long.
    return static_cast<BridgeType>(v.index());
}

const char* BridgeTypeName(BridgeType t) {
    switch (t) {
        case BridgeType::Null:
            return "null";
        case BridgeType::Int:
            return "int";
        case BridgeType::Long:
            return "long";
        case BridgeType::Float:
            return "float";
        case BridgeType::Double:
            return "double";
        case BridgeType::Bool:
            return "boolean";
        case BridgeType::String:
            return "String";
        case BridgeType::Object:
            return "Object";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// Suffixes and quotes keep types apart in logs, so int 5, long 5L and string "5" all read
// differently. The text is not meant to be read back: %g keeps six significant digits, so
// 1234567.0 becomes 1.23457e+06, and quotes inside strings are not escaped.
std::string BridgeValueText(const BridgeValue& v) {
    struct Text {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(int64_t l) const { return std::to_string(l) + "L"; }
        std::string operator()(float f) const {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%gf", double(f));
            return buf;
        }
        std::string operator()(double d) const {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", d);
            return buf;
        }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const AndroidJavaObject& o) const {
            if (o.isNull()) return "null";
            return "Object(" + o.className() + "#" + std::to_string(o.id()) + ")";
        }
    };
    return std::visit(Text{}, v);
}

// An int 5 and a true give (5, true); no arguments give ().
std::string BridgeArgsText(const std::vector<BridgeValue>& args) {
    std::string out = "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += BridgeValueText(args[i]);
    }
    return out + ")";
}

AndroidBridge::AndroidBridge() : life_(std::make_shared<BridgeLife>()) {
    life_->bridge = this;
}

AndroidBridge::~AndroidBridge() {
    // Handles may still share the record, so it is emptied here and freed with its last holder.
    life_->bridge = nullptr;
    AndroidBridge* self = this;
    // Clears the current bridge only if it is this one; a bridge set in the meantime stays. The
    // local copy is needed because the exchange overwrites its first argument when the comparison
    // fails.
    g_current.compare_exchange_strong(self, nullptr);
}

AndroidBridge& AndroidBridge::Current() {
    AndroidBridge* b = g_current.load();
    return b ? *b : Unavailable();
}

void AndroidBridge::SetCurrent(AndroidBridge* bridge) {
    // The bridge set before is not touched, and handles it made go on working while it lives.
    g_current = bridge;
}

void AndroidBridge::CheckOwnHandle(const AndroidJavaObject& target,
                                   const std::string& method) const {
    // Null has to be ruled out first, since the handle is dereferenced below.
    if (target.isNull()) throw BridgeError("call of " + method + " on a null object");
    const auto* h = target.handle();
    // An id means something only to the bridge that gave it out, so a foreign handle is refused
    // before it could be taken for another object here.
    if (h->life != life_)
        throw BridgeError("call of " + method + " on a " + h->className +
                          " handle made by another Android bridge");
}

// No conversion is tried: an int 1 throws with "returned int, not boolean" rather than counting as
// true.
bool AndroidBridge::CallBool(const AndroidJavaObject& target, const std::string& method,
                             const std::vector<BridgeValue>& args) {
    BridgeValue result = Call(target, method, args);
    if (const bool* b = std::get_if<bool>(&result)) return *b;
    throw BridgeError(target.className() + "." + method + " returned " +
                      BridgeTypeName(BridgeTypeOf(result)) + ", not boolean");
}

AndroidJavaObject AndroidBridge::GetStaticObject(const std::string& className,
                                                 const std::string& field) {
    BridgeValue v = GetStatic(className, field);
    if (auto* o = std::get_if<AndroidJavaObject>(&v)) return *o;
    // A null field is a valid answer and becomes an empty handle; a field holding a number,
    // boolean or string throws.
    if (std::holds_alternative<std::monostate>(v)) return {};
    throw BridgeError(className + "." + field + " is a " + BridgeTypeName(BridgeTypeOf(v)) +
                      ", not an object");
}

AndroidJavaObject AndroidBridge::CurrentActivity() {
    AndroidJavaObject activity = GetStaticObject(kPlayerClass, kCurrentActivityField);
    // Turns the empty handle into an error here, so callers get an activity they can use without a
    // null check.
    if (activity.isNull())
        throw BridgeError(std::string("no current activity (") + kPlayerClass + "." +
                          kCurrentActivityField + " is null)");
    return activity;
}

// Wraps the action in a Runnable proxy that owns it. Android runs it at once if the caller is
// already on the UI thread and otherwise queues it, so it may run after this method has returned
// and must not refer to the caller's locals.
void AndroidBridge::RunOnUiThread(const AndroidJavaObject& activity, std::function<void()> action) {
    AndroidJavaObject runnable = CreateProxy(
        kRunnableInterface,
        [action = std::move(action)](const std::string& method, const std::vector<BridgeValue>&) {
            // The proxy receives each method called on the interface, so anything but run is
            // answered with null and leaves the action alone. An empty action is skipped, as
            // calling it would throw.
            if (method == "run" && action) action();
            return BridgeValue{};
        });
    Call(activity, "runOnUiThread", {runnable});
}

}  // namespace crowdrun
