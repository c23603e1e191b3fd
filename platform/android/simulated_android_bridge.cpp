/*
 * Plays the Java side in memory, so the game's Android calls can run and be inspected without a
 * VM. A table of classes holds method signatures, static fields, constructors and handlers; a call
 * is logged, checked against that table, then answered by a handler, a preset answer or a default
 * for its result type. The log, the tables and the object list share mutex_, which is released
 * before a handler or proxy runs so that it can call the bridge again. Messages to the game go out
 * at once or wait in BridgeMessageSystem, whose Update posts them when due.
 */
#include "platform/android/simulated_android_bridge.h"

#include "platform/log/log.h"
#include "platform/time/dispatcher.h"

namespace crowdrun {
namespace {

// Types must match exactly, with no widening: an Int does not fit a Long parameter. Null fits
// Object alone, so a null passed for a String is refused.
bool Fits(BridgeType want, const BridgeValue& v) {
    const BridgeType got = BridgeTypeOf(v);
    if (want == BridgeType::Object) return got == BridgeType::Object || got == BridgeType::Null;
    return got == want;
}

// The sizes are compared first, which keeps params[i] in range below.
bool FitsAll(const std::vector<BridgeType>& params, const std::vector<BridgeValue>& args) {
    if (params.size() != args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i)
        if (!Fits(params[i], args[i])) return false;
    return true;
}

// Used in error messages; an empty list gives "()".
std::string TypesText(const std::vector<BridgeType>& types) {
    std::string out = "(";
    for (size_t i = 0; i < types.size(); ++i) {
        if (i) out += ", ";
        out += BridgeTypeName(types[i]);
    }
    return out + ")";
}

std::string ArgTypesText(const std::vector<BridgeValue>& args) {
    std::vector<BridgeType> types;
    for (const auto& a : args) types.push_back(BridgeTypeOf(a));
    return TypesText(types);
}

// The defaults describe an instance method that returns nothing; a Null result type stands for
// void.
BridgeMethodSignature Signature(std::vector<BridgeType> params,
                                BridgeType result = BridgeType::Null, std::string resultClass = {},
                                bool isStatic = false) {
    BridgeMethodSignature s;
    s.params = std::move(params);
    s.result = result;
    s.resultClass = std::move(resultClass);
    s.isStatic = isStatic;
    return s;
}

using T = BridgeType;

}  // namespace

// [SECTION] Set-up

SimulatedAndroidBridge::SimulatedAndroidBridge() {
    // Made before the presets, which store it in the player class's current-activity field.
    activity_ = MakeObject(kActivityClass);
    InstallPresets();
}

SimulatedAndroidBridge::~SimulatedAndroidBridge() = default;

void SimulatedAndroidBridge::InstallPresets() {
    classes_[kPlayerClass].fields[kCurrentActivityField] = activity_;

    DefineMethod(kActivityClass, "runOnUiThread", Signature({T::Object}));
    DefineMethod(kActivityClass, "startActivity", Signature({T::Object}));
    // The UI thread is the main thread here: the runnable runs at the next message stage.
    std::weak_ptr<BridgeLife> weak = life();
    // Only a weak reference to the bridge's life is captured, so a runnable posted before the
    // bridge goes away is dropped rather than run against a dead bridge.
    SetActivityHandler("runOnUiThread", [weak](const BridgeCall& call) -> BridgeValue {
        // The preset signature has one parameter, so Resolve has already made sure that args[0]
        // exists. It may still be null, since Null fits Object.
        const auto* runnable = std::get_if<AndroidJavaObject>(&call.args[0]);
        if (!runnable || runnable->isNull())
            throw BridgeError("java.lang.NullPointerException: runOnUiThread(null)");
        // The object is copied into the task and so stays held until the task has run.
        PostToMainThread([weak, r = *runnable] {
            auto life = weak.lock();
            if (!life || !life->bridge) return;
            try {
                static_cast<SimulatedAndroidBridge*>(life->bridge)->InvokeProxy(r, "run");
            } catch (const std::exception& e) {
                // Caught here so that a failing runnable does not throw into the code that runs
                // main-thread tasks.
                Log::Error(std::string("exception on the Android UI thread: ") + e.what());
            }
        });
        return {};
    });

    const std::string toast = "android.widget.Toast";
    DefineStaticField(toast, "LENGTH_SHORT", int32_t{0});
    DefineStaticField(toast, "LENGTH_LONG", int32_t{1});
    // The result class is Toast itself, which is what lets "show" resolve on the object makeText
    // returns.
    DefineMethod(toast, "makeText",
                 Signature({T::Object, T::String, T::Int}, T::Object, toast, true));
    DefineMethod(toast, "show", Signature({}));

    const std::string intent = "android.content.Intent";
    DefineConstructor(intent, {});
    DefineStaticField(intent, "ACTION_SEND", std::string("android.intent.action.SEND"));
    DefineStaticField(intent, "EXTRA_STREAM", std::string("android.intent.extra.STREAM"));
    DefineStaticField(intent, "EXTRA_TEXT", std::string("android.intent.extra.TEXT"));
    // These return an Intent, as on Android, so the returned object can take further Intent calls.
    // Without a handler it is a new object and not the target.
    DefineMethod(intent, "setAction", Signature({T::String}, T::Object, intent));
    DefineMethod(intent, "setType", Signature({T::String}, T::Object, intent));
    DefineMethod(intent, "putExtra", Signature({T::String, T::String}, T::Object, intent));
    // Two overloads of one name: a string value picks the one above, an object or a null picks
    // this one.
    DefineMethod(intent, "putExtra", Signature({T::String, T::Object}, T::Object, intent));
    DefineMethod(intent, "createChooser",
                 Signature({T::Object, T::String}, T::Object, intent, true));

    DefineMethod("android.net.Uri", "parse",
                 Signature({T::String}, T::Object, "android.net.Uri", true));

    const std::string picker = "android.app.DatePickerDialog";
    // Android's constructor order: context, listener, year, month, day.
    DefineConstructor(picker, {T::Object, T::Object, T::Int, T::Int, T::Int});
    DefineMethod(picker, "show", Signature({}));
}

// Makes the handle that game code holds and the matching objects_ entry, joined by an id that is
// not handed out twice. A non-empty `proxy` marks the object as one whose calls go to that
// handler. Outside construction, callers hold mutex_.
AndroidJavaObject SimulatedAndroidBridge::MakeObject(const std::string& className,
                                                     ProxyHandler proxy) {
    auto handle = std::make_shared<AndroidJavaObject::Handle>();
    handle->life = life();
    handle->id = nextId_++;
    handle->className = className;
    objects_[handle->id] = ObjectInfo{className, std::move(proxy)};
    return AndroidJavaObject(std::move(handle));
}

AndroidJavaObject SimulatedAndroidBridge::activity() const {
    std::lock_guard lock(mutex_);
    return activity_;
}

// Absent means that the field reads as null, not that it is missing, so GetStatic still succeeds.
// The activity object itself is kept, and presence restored later gives back the same one.
void SimulatedAndroidBridge::SetActivityPresent(bool present) {
    std::lock_guard lock(mutex_);
    classes_[kPlayerClass].fields[kCurrentActivityField] =
        present ? BridgeValue(activity_) : BridgeValue();
}

// Adds an overload and replaces nothing: earlier signatures under the same name stay. A class
// comes into being with its first definition of any kind.
void SimulatedAndroidBridge::DefineMethod(const std::string& className, const std::string& name,
                                          BridgeMethodSignature signature) {
    std::lock_guard lock(mutex_);
    classes_[className].methods.emplace(name, std::move(signature));
}

void SimulatedAndroidBridge::DefineActivityMethod(const std::string& name,
                                                  std::vector<BridgeType> params,
                                                  BridgeType result) {
    DefineMethod(kActivityClass, name, Signature(std::move(params), result));
}

// Removes every overload of the name. Its handler stays, so a method defined again under that name
// is answered by it again. An unknown class is ignored.
void SimulatedAndroidBridge::RemoveMethod(const std::string& className, const std::string& name) {
    std::lock_guard lock(mutex_);
    if (auto it = classes_.find(className); it != classes_.end()) it->second.methods.erase(name);
}

void SimulatedAndroidBridge::RemoveActivityMethod(const std::string& name) {
    RemoveMethod(kActivityClass, name);
}

void SimulatedAndroidBridge::DefineStaticField(const std::string& className,
                                               const std::string& field, BridgeValue value) {
    std::lock_guard lock(mutex_);
    classes_[className].fields[field] = std::move(value);
}

// Constructors are tried in the order they were defined. There is no implicit one: even a
// constructor without arguments needs an empty list defined here.
void SimulatedAndroidBridge::DefineConstructor(const std::string& className,
                                               std::vector<BridgeType> params) {
    std::lock_guard lock(mutex_);
    classes_[className].constructors.push_back(std::move(params));
}

// Looked up by method name alone, whatever the class, and used only when the method returns Bool
// and has no handler.
void SimulatedAndroidBridge::SetBoolAnswer(const std::string& activityMethod, bool answer) {
    std::lock_guard lock(mutex_);
    boolAnswers_[activityMethod] = answer;
}

// One handler serves all overloads of the name, and a later one replaces it. It does not declare
// the method: without a signature from DefineMethod the call fails before the handler is reached.
void SimulatedAndroidBridge::SetHandler(const std::string& className, const std::string& method,
                                        BridgeHandler handler) {
    std::lock_guard lock(mutex_);
    classes_[className].handlers[method] = std::move(handler);
}

void SimulatedAndroidBridge::SetActivityHandler(const std::string& method, BridgeHandler handler) {
    SetHandler(kActivityClass, method, std::move(handler));
}

// Matched by name in every class: a method, a static field, or "<init>" for constructors. It stays
// in force until ClearFailures. CreateProxy and InvokeProxy do not consult it.
void SimulatedAndroidBridge::FailCalls(const std::string& member, std::string exceptionText) {
    std::lock_guard lock(mutex_);
    failures_[member] = std::move(exceptionText);
}

void SimulatedAndroidBridge::ClearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

// [SECTION] Calls

size_t SimulatedAndroidBridge::Record(BridgeCall call) {
    // The caller holds mutex_. An index is returned and not a reference, because the log may
    // reallocate as it grows.
    calls_.push_back(std::move(call));
    return calls_.size() - 1;
}

void SimulatedAndroidBridge::MarkFailed(size_t index, const std::string& error) {
    // ClearCalls may empty the log while a handler runs, leaving the index past the end.
    if (index < calls_.size()) calls_[index].error = error;
}

// Checks in a fixed order: a failure set for the name, then the class, then the overloads, of
// which the first that fits wins. The signature is returned by value because the caller uses it
// after releasing mutex_, when the table may change.
BridgeMethodSignature SimulatedAndroidBridge::Resolve(const std::string& className,
                                                      const std::string& method,
                                                      const std::vector<BridgeValue>& args,
                                                      bool isStatic) {
    if (auto f = failures_.find(method); f != failures_.end())
        throw BridgeError("java.lang.RuntimeException in " + className + "." + method + ": " +
                          f->second);
    auto c = classes_.find(className);
    if (c == classes_.end())
        throw BridgeError(std::string("no such ") + (isStatic ? "static " : "") +
                          "method: " + className + "." + method + ArgTypesText(args));
    const auto range = std::as_const(c->second.methods).equal_range(method);
    std::string known;
    for (auto it = range.first; it != range.second; ++it) {
        // Static and instance methods do not stand in for each other: an instance method called
        // statically ends as "no such static method".
        if (it->second.isStatic != isStatic) continue;
        if (FitsAll(it->second.params, args)) return it->second;
        // Gathers the signatures that did not fit, so the error can tell a wrong argument from an
        // unknown name.
        known += (known.empty() ? "" : ", ") + method + TypesText(it->second.params);
    }
    if (known.empty())
        throw BridgeError(std::string("no such ") + (isStatic ? "static " : "") +
                          "method: " + className + "." + method + ArgTypesText(args));
    throw BridgeError("wrong argument types for " + className + "." + method + ArgTypesText(args) +
                      "; it takes " + known);
}

// Runs after Resolve has accepted the call, and is entered without mutex_. A handler comes first;
// without one the result type decides. callIndex ties a failure back to the call's log entry.
BridgeValue SimulatedAndroidBridge::Answer(const std::string& className, const std::string& method,
                                           const BridgeMethodSignature& signature,
                                           const BridgeCall& call, size_t callIndex) {
    // Copied out under the lock, so it can run unlocked and survives being replaced meanwhile.
    BridgeHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (auto c = classes_.find(className); c != classes_.end())
            if (auto h = c->second.handlers.find(method); h != c->second.handlers.end())
                handler = h->second;
    }
    BridgeValue result;
    if (handler) {
        try {
            result = handler(call);
        } catch (const BridgeError& e) {
            std::lock_guard lock(mutex_);
            MarkFailed(callIndex, e.what());
            throw;
        }
        // For a void method whatever the handler returned is dropped, without a type check.
        if (signature.result == BridgeType::Null) return {};
        // Catches a handler that disagrees with the declared signature, such as an Int for a Bool
        // result. A null is accepted where an Object is declared.
        if (!Fits(signature.result, result)) {
            std::string error = "the simulated " + className + "." + method + " answered " +
                                BridgeTypeName(BridgeTypeOf(result)) + " for a " +
                                BridgeTypeName(signature.result) + " result";
            std::lock_guard lock(mutex_);
            MarkFailed(callIndex, error);
            throw BridgeError(error);
        }
        return result;
    }
    // Taken again for boolAnswers_ and for MakeObject, which changes objects_.
    std::lock_guard lock(mutex_);
    switch (signature.result) {
        case BridgeType::Null:
            return {};
        case BridgeType::Int:
            return int32_t{0};
        case BridgeType::Long:
            return int64_t{0};
        case BridgeType::Float:
            return 0.0f;
        case BridgeType::Double:
            return 0.0;
        case BridgeType::Bool: {
            auto it = boolAnswers_.find(method);
            // False unless SetBoolAnswer said otherwise.
            return it != boolAnswers_.end() && it->second;
        }
        case BridgeType::String:
            return std::string();
        case BridgeType::Object:
            // Each call makes a new object. Its class decides which methods resolve on it later,
            // and with no class declared it is a plain java.lang.Object.
            return MakeObject(signature.resultClass.empty() ? "java.lang.Object"
                                                            : signature.resultClass);
    }
    return {};
}

// Two kinds of target take different ways. An ordinary object goes through Resolve and Answer; a
// proxy hands the name and arguments straight to its handler.
BridgeValue SimulatedAndroidBridge::Call(const AndroidJavaObject& target, const std::string& method,
                                         const std::vector<BridgeValue>& args) {
    ProxyHandler proxy;
    BridgeMethodSignature signature;
    size_t index;
    const std::string className = target.className();
    const BridgeCall call{BridgeCall::Kind::Call, className, method, args, target.id(), {}};
    {
        std::lock_guard lock(mutex_);
        // Logged before any check, so a refused call is in the log too, with its error filled in
        // by the catch below.
        index = Record(call);
        try {
            CheckOwnHandle(target, method);
            auto obj = objects_.find(target.id());
            if (obj != objects_.end() && obj->second.proxy) {
                // Resolve normally applies these failures; a proxy call skips it, so they are
                // checked here. No signature is needed: the handler receives whatever method name
                // was called.
                if (auto f = failures_.find(method); f != failures_.end())
                    throw BridgeError("java.lang.RuntimeException in " + className + "." + method +
                                      ": " + f->second);
                proxy = obj->second.proxy;
            } else {
                signature = Resolve(className, method, args, false);
            }
        } catch (const BridgeError& e) {
            MarkFailed(index, e.what());
            throw;
        }
    }
    // mutex_ is released by now, so the handler may use the bridge itself.
    if (proxy) return proxy(method, args);
    return Answer(className, method, signature, call, index);
}

BridgeValue SimulatedAndroidBridge::CallStatic(const std::string& className,
                                               const std::string& method,
                                               const std::vector<BridgeValue>& args) {
    BridgeMethodSignature signature;
    size_t index;
    const BridgeCall call{BridgeCall::Kind::CallStatic, className, method, args, 0, {}};
    {
        std::lock_guard lock(mutex_);
        index = Record(call);
        try {
            // Comes before the failures in Resolve, so an unknown class is reported as such even
            // when a failure is set for the method.
            if (!classes_.count(className))
                throw BridgeError("java.lang.ClassNotFoundException: " + className);
            signature = Resolve(className, method, args, true);
        } catch (const BridgeError& e) {
            MarkFailed(index, e.what());
            throw;
        }
    }
    return Answer(className, method, signature, call, index);
}

BridgeValue SimulatedAndroidBridge::GetStatic(const std::string& className,
                                              const std::string& field) {
    std::lock_guard lock(mutex_);
    size_t index = Record({BridgeCall::Kind::GetStatic, className, field, {}, 0, {}});
    try {
        // Unlike in CallStatic, a failure set for the field wins over an unknown class.
        if (auto f = failures_.find(field); f != failures_.end())
            throw BridgeError("java.lang.RuntimeException reading " + className + "." + field +
                              ": " + f->second);
        auto c = classes_.find(className);
        if (c == classes_.end())
            throw BridgeError("java.lang.ClassNotFoundException: " + className);
        auto it = c->second.fields.find(field);
        if (it == c->second.fields.end())
            throw BridgeError("no such static field: " + className + "." + field);
        // A field that exists but holds null is returned as null; only a field never defined is an
        // error.
        return it->second;
    } catch (const BridgeError& e) {
        MarkFailed(index, e.what());
        throw;
    }
}

AndroidJavaObject SimulatedAndroidBridge::NewObject(const std::string& className,
                                                    const std::vector<BridgeValue>& args) {
    std::lock_guard lock(mutex_);
    // The member is "<init>" for every class, so CallsTo("<init>") lists all constructions and the
    // class name tells them apart.
    size_t index = Record({BridgeCall::Kind::New, className, "<init>", args, 0, {}});
    try {
        if (auto f = failures_.find("<init>"); f != failures_.end())
            throw BridgeError("java.lang.RuntimeException in new " + className + ": " + f->second);
        auto c = classes_.find(className);
        if (c == classes_.end())
            throw BridgeError("java.lang.ClassNotFoundException: " + className);
        for (const auto& params : c->second.constructors) {
            if (!FitsAll(params, args)) continue;
            AndroidJavaObject made = MakeObject(className);
            // The id exists only once the object is made, so it is added to the entry logged
            // above. On failure it stays 0.
            calls_[index].targetId = made.id();
            return made;
        }
        throw BridgeError("no constructor " + className + ArgTypesText(args));
    } catch (const BridgeError& e) {
        MarkFailed(index, e.what());
        throw;
    }
}

AndroidJavaObject SimulatedAndroidBridge::CreateProxy(const std::string& interfaceName,
                                                      ProxyHandler handler) {
    std::lock_guard lock(mutex_);
    // The interface name is logged as the member as well, so CallsTo can find the creation by it.
    size_t index = Record({BridgeCall::Kind::CreateProxy, interfaceName, interfaceName, {}, 0, {}});
    if (!handler)
        handler = [](const std::string&, const std::vector<BridgeValue>&) { return BridgeValue{}; };
    AndroidJavaObject proxy = MakeObject(interfaceName, std::move(handler));
    calls_[index].targetId = proxy.id();
    return proxy;
}

// Plays Java calling into the game, as when a listener fires. It is logged under its own kind,
// takes proxies only, and runs the handler on the calling thread.
BridgeValue SimulatedAndroidBridge::InvokeProxy(const AndroidJavaObject& proxy,
                                                const std::string& method,
                                                const std::vector<BridgeValue>& args) {
    ProxyHandler handler;
    {
        std::lock_guard lock(mutex_);
        size_t index = Record(
            {BridgeCall::Kind::InvokeProxy, proxy.className(), method, args, proxy.id(), {}});
        try {
            CheckOwnHandle(proxy, method);
            auto it = objects_.find(proxy.id());
            // Objects from NewObject, or returned by a default answer, have an entry but no
            // handler.
            if (it == objects_.end() || !it->second.proxy)
                throw BridgeError(proxy.className() + " is not a proxy");
            handler = it->second.proxy;
        } catch (const BridgeError& e) {
            MarkFailed(index, e.what());
            throw;
        }
    }
    // Called on a copy with mutex_ released, so a listener may make further bridge calls.
    return handler(method, args);
}

std::vector<BridgeCall> SimulatedAndroidBridge::Calls() const {
    std::lock_guard lock(mutex_);
    // A copy taken under the lock; later calls do not show up in it.
    return calls_;
}

// Compares the member name exactly, over all classes and kinds of call, and keeps the order in
// which they were made.
std::vector<BridgeCall> SimulatedAndroidBridge::CallsTo(const std::string& member) const {
    std::lock_guard lock(mutex_);
    std::vector<BridgeCall> out;
    for (const auto& c : calls_)
        if (c.member == member) out.push_back(c);
    return out;
}

void SimulatedAndroidBridge::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// [SECTION] Texts to the game

void SimulatedAndroidBridge::SendToGame(std::string text, int delayFrames) {
    SendMessage(kGameReceiverObject, kGameReceiverMethod, std::move(text), delayFrames);
}

void SimulatedAndroidBridge::SendToGameAfterSeconds(std::string text, double seconds) {
    SendMessageAfterSeconds(kGameReceiverObject, kGameReceiverMethod, std::move(text), seconds);
}

void SimulatedAndroidBridge::SendMessage(std::string objectName, std::string method,
                                         std::string text, int delayFrames) {
    // Without a delay the message is posted right here and needs no engine in this function. A
    // negative delay counts as none.
    if (delayFrames <= 0) {
        SendMessageFromOutside(std::move(objectName), std::move(method), std::move(text));
        return;
    }
    // The waiting list belongs to an engine system, so without an engine a delayed message is
    // logged and dropped.
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error("no engine to deliver a delayed message to \"" + objectName + "\"");
        return;
    }
    engine->System<BridgeMessageSystem>().ScheduleFrames(std::move(objectName), std::move(method),
                                                         std::move(text), delayFrames);
}

// Has no immediate path: even with 0 seconds the message waits for the next Update of
// BridgeMessageSystem.
void SimulatedAndroidBridge::SendMessageAfterSeconds(std::string objectName, std::string method,
                                                     std::string text, double seconds) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error("no engine to deliver a delayed message to \"" + objectName + "\"");
        return;
    }
    engine->System<BridgeMessageSystem>().ScheduleSeconds(std::move(objectName), std::move(method),
                                                          std::move(text), seconds);
}

void BridgeMessageSystem::ScheduleFrames(std::string objectName, std::string method,
                                         std::string text, int frames) {
    Pending p{std::move(objectName), std::move(method), std::move(text)};
    // The 1 is the frame any posted message needs anyway. Scheduled in frame 10 with a delay of 1
    // it is due in frame 12; an undelayed one would arrive in frame 11.
    p.dueFrame = Engine::Current().time().frameCount + 1 + std::max(0, frames);
    pending_.push_back(std::move(p));
}

void BridgeMessageSystem::ScheduleSeconds(std::string objectName, std::string method,
                                          std::string text, double seconds) {
    Pending p{std::move(objectName), std::move(method), std::move(text)};
    p.bySeconds = true;
    // Counted on unscaledTime: at 4.5 with a wait of 2 it is due at 6.5. A negative wait counts as
    // 0.
    p.dueTime = Engine::Current().time().unscaledTime + std::max(0.0, seconds);
    pending_.push_back(std::move(p));
}

void BridgeMessageSystem::Update() {
    const TimeState& t = Engine::Current().time();
    // Posted now, a text is delivered in the next frame's message stage.
    std::vector<Pending> keep;
    // Goes through the list in scheduling order, so messages due together are posted in that order
    // and the rest keep theirs.
    for (auto& p : pending_) {
        // The frame test looks one ahead to make up for the delivery frame: due in frame 12, the
        // message is posted during frame 11. With >= a message whose exact moment was missed still
        // goes out.
        const bool due = p.bySeconds ? t.unscaledTime >= p.dueTime : t.frameCount + 1 >= p.dueFrame;
        if (due)
            SendMessageFromOutside(std::move(p.objectName), std::move(p.method), std::move(p.text));
        else
            keep.push_back(std::move(p));
    }
    // Leaves only the messages still waiting; the posted ones, already moved from, go away with
    // the old list.
    pending_.swap(keep);
}

}  // namespace crowdrun
