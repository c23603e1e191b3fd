#pragma once
// An Android runtime stand-in for the desktop and tests. It knows a table of classes (their
// methods with parameter types, static fields, constructors), starts with a live activity on
// kPlayerClass.currentActivity, records every call in order, and answers the game the way the
// Java side does: texts through the engine's incoming-message queue, now or after a delay.
//
// Preset classes: the activity (runOnUiThread, startActivity) and the few Android classes a
// toast, a share intent and a date picker need (android.widget.Toast, android.content.Intent,
// android.net.Uri, android.app.DatePickerDialog). Add the activity methods your code calls
// with DefineActivityMethod; anything unknown throws BridgeError("no such method ...").
//
// runOnUiThread posts the runnable to the engine's main-thread dispatcher, so it runs in the
// message stage of the next frame. Use it from the main thread (SendToGame with no delay may
// be called from any thread).
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/android/android_bridge.h"
#include "platform/engine/engine.h"

namespace crowdrun {

// The scene object and method that take the Java side's texts.
inline constexpr const char* kGameReceiverObject = "BrisaReceive";
inline constexpr const char* kGameReceiverMethod = "recieveMessageFromAndroid";

struct BridgeMethodSignature {
    std::vector<BridgeType> params;        // Object accepts any object or null
    BridgeType result = BridgeType::Null;  // Null: void
    std::string resultClass;               // class of Object results the bridge makes
    bool isStatic = false;
};

struct BridgeCall {
    enum class Kind { Call, CallStatic, GetStatic, New, CreateProxy, InvokeProxy };
    Kind kind = Kind::Call;
    std::string className;  // the target's class, or the class named
    std::string member;     // method or field; "<init>" for New; the interface for CreateProxy
    std::vector<BridgeValue> args;
    uint64_t targetId = 0;
    std::string error;  // why it threw; empty if it succeeded
    bool ok() const { return error.empty(); }
};

// Runs on each call that passed the checks; what it returns is the answer (it must be of the
// method's result type). It may throw BridgeError to play a Java exception.
using BridgeHandler = std::function<BridgeValue(const BridgeCall& call)>;

class SimulatedAndroidBridge : public AndroidBridge {
public:
    SimulatedAndroidBridge();
    ~SimulatedAndroidBridge() override;

    const char* Name() const override { return "simulated"; }
    BridgeValue Call(const AndroidJavaObject& target, const std::string& method,
                     const std::vector<BridgeValue>& args) override;
    BridgeValue CallStatic(const std::string& className, const std::string& method,
                           const std::vector<BridgeValue>& args) override;
    BridgeValue GetStatic(const std::string& className, const std::string& field) override;
    AndroidJavaObject NewObject(const std::string& className,
                                const std::vector<BridgeValue>& args) override;
    AndroidJavaObject CreateProxy(const std::string& interfaceName, ProxyHandler handler) override;

    // [SECTION] The Java side's tables.
    AndroidJavaObject activity() const;
    // Without an activity, kPlayerClass.currentActivity reads null.
    void SetActivityPresent(bool present);
    // Overloads are kept side by side; the first whose parameters fit the arguments is used.
    void DefineMethod(const std::string& className, const std::string& name,
                      BridgeMethodSignature signature);
    void DefineActivityMethod(const std::string& name, std::vector<BridgeType> params = {},
                              BridgeType result = BridgeType::Null);
    void RemoveMethod(const std::string& className, const std::string& name);
    void RemoveActivityMethod(const std::string& name);
    void DefineStaticField(const std::string& className, const std::string& field,
                           BridgeValue value);
    void DefineConstructor(const std::string& className, std::vector<BridgeType> params);

    // [SECTION] Answers and failures.
    // What a boolean activity method answers (false until set).
    void SetBoolAnswer(const std::string& activityMethod, bool answer);
    void SetHandler(const std::string& className, const std::string& method, BridgeHandler handler);
    void SetActivityHandler(const std::string& method, BridgeHandler handler);
    // Every later call of `member` (any class; "<init>" for constructors) throws as a Java
    // exception with this text would, until cleared.
    void FailCalls(const std::string& member, std::string exceptionText);
    void ClearFailures();
    // The Java side calling a method of a proxy the game made.
    BridgeValue InvokeProxy(const AndroidJavaObject& proxy, const std::string& method,
                            const std::vector<BridgeValue>& args = {});

    // [SECTION] What the game did.
    std::vector<BridgeCall> Calls() const;
    std::vector<BridgeCall> CallsTo(const std::string& member) const;
    void ClearCalls();

    // [SECTION] Texts to the game: delivered in the message stage of the next frame, or
    // `delayFrames` frames after that, or once `seconds` of unscaled time have passed.
    void SendToGame(std::string text, int delayFrames = 0);
    void SendToGameAfterSeconds(std::string text, double seconds);
    void SendMessage(std::string objectName, std::string method, std::string text,
                     int delayFrames = 0);
    void SendMessageAfterSeconds(std::string objectName, std::string method, std::string text,
                                 double seconds);

private:
    struct ClassInfo {
        std::multimap<std::string, BridgeMethodSignature> methods;
        std::map<std::string, BridgeValue> fields;
        std::vector<std::vector<BridgeType>> constructors;
        std::map<std::string, BridgeHandler> handlers;
    };
    struct ObjectInfo {
        std::string className;
        ProxyHandler proxy;  // set for proxies
    };

    AndroidJavaObject MakeObject(const std::string& className, ProxyHandler proxy = nullptr);
    size_t Record(BridgeCall call);
    void MarkFailed(size_t index, const std::string& error);
    // Checks injected failures, finds the overload that fits; the lock must be held.
    BridgeMethodSignature Resolve(const std::string& className, const std::string& method,
                                  const std::vector<BridgeValue>& args, bool isStatic);
    // Runs the handler (without the lock) or makes the default answer.
    BridgeValue Answer(const std::string& className, const std::string& method,
                       const BridgeMethodSignature& signature, const BridgeCall& call,
                       size_t callIndex);
    void InstallPresets();

    mutable std::mutex mutex_;
    std::map<std::string, ClassInfo> classes_;
    std::map<uint64_t, ObjectInfo> objects_;
    std::map<std::string, bool> boolAnswers_;
    std::map<std::string, std::string> failures_;
    std::vector<BridgeCall> calls_;
    uint64_t nextId_ = 1;
    AndroidJavaObject activity_;
};

// Holds texts that the simulated Java side sends with a delay until they are due, then posts
// them to the engine's incoming-message queue. Engine::Current().System<BridgeMessageSystem>().
class BridgeMessageSystem : public EngineSystem {
public:
    void ScheduleFrames(std::string objectName, std::string method, std::string text, int frames);
    void ScheduleSeconds(std::string objectName, std::string method, std::string text,
                         double seconds);
    void Update() override;
    void Shutdown() override { pending_.clear(); }
    size_t pendingCount() const { return pending_.size(); }

private:
    struct Pending {
        std::string objectName, method, text;
        bool bySeconds = false;
        long long dueFrame = 0;  // the frame whose message stage delivers it
        double dueTime = 0;
    };
    std::vector<Pending> pending_;
};

}  // namespace crowdrun
