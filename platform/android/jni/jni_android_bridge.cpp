/*
 * Lets C++ call Java by class and member name, and lets Java call back. An outgoing call finds
 * matching members by reflection, caches them, picks an overload from the argument types, converts
 * the arguments and makes a typed JNI call. Results leave as plain values or as handles that own a
 * global ref, because local refs die with the call's frame. Incoming calls arrive at registered
 * native functions, and proxy calls find their C++ handler by id in a process-wide registry. Impl
 * holds the caches behind one mutex and is shared by the bridge and the registry's entries.
 */
#include "platform/android/jni/jni_android_bridge.h"

#include <jni.h>

#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/android/jni/jni_support.h"
#include "platform/log/log.h"
#include "platform/time/dispatcher.h"

// Index:
//   [SECTION] Handles and kinds
//   [SECTION] Reflection: classes, candidates, fields
//   [SECTION] Calls: choosing an overload, arguments, results
//   [SECTION] Proxies and the native methods Java calls
//   [SECTION] The bridge

namespace crowdrun {

using jni::CurrentEnv;
using jni::LocalFrame;
using jni::ThrowIfException;

namespace {

// [SECTION] Handles and kinds

constexpr jint kStaticModifier = 0x0008;  // java.lang.reflect.Modifier.STATIC

// How a Java type travels through JNI. The kind selects the typed call or field getter, since JNI
// has a separate function for each primitive.
enum class Kind { Void, Boolean, Byte, Char, Short, Int, Long, Float, Double, String, Object };

// Takes names as Class.getName gives them: "int" is the primitive, while "java.lang.Integer" and
// the array name "[I" are not in the table and become Object.
Kind KindOfClassName(const std::string& name) {
    static const std::map<std::string, Kind> kPrimitive = {
        {"void", Kind::Void},     {"boolean", Kind::Boolean},
        {"byte", Kind::Byte},     {"char", Kind::Char},
        {"short", Kind::Short},   {"int", Kind::Int},
        {"long", Kind::Long},     {"float", Kind::Float},
        {"double", Kind::Double}, {"java.lang.String", Kind::String}};
    auto it = kPrimitive.find(name);
    return it == kPrimitive.end() ? Kind::Object : it->second;
}

bool IsReference(Kind k) {
    return k == Kind::String || k == Kind::Object;
}

// What an AndroidJavaObject made here holds: one global ref, released with the last copy.
struct JniHandle : AndroidJavaObject::Handle {
    jobject global = nullptr;
    // The last copy may go away on any thread, and a JNIEnv is valid on one thread only, so it is
    // fetched here and not stored. An exception must not leave a destructor, as that would end the
    // process.
    ~JniHandle() override {
        if (!global) return;
        try {
            CurrentEnv()->DeleteGlobalRef(global);
        } catch (const std::exception&) {
            // No VM any more: nothing left to release.
        }
    }
};

// Atomic because Wrap can run on several threads at once. Ids count up from 1.
std::atomic<uint64_t> g_nextHandleId{1};

// The same guarded release, for the refs ~Impl owns. Null is accepted, so an Impl whose setup
// stopped halfway can be destroyed too.
void DeleteGlobal(jobject ref) {
    if (!ref) return;
    try {
        CurrentEnv()->DeleteGlobalRef(ref);
    } catch (const std::exception&) {
    }
}

// The argument list for an error text, with the types the caller passed and not those Java
// declares. No arguments give "()".
std::string TypesText(const std::vector<BridgeValue>& args) {
    std::string out = "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += BridgeTypeName(BridgeTypeOf(args[i]));
    }
    return out + ")";
}

}  // namespace

// [SECTION] Reflection: classes, candidates, fields

struct JniAndroidBridge::Impl {
    // One declared parameter, reduced to what Fit asks. For a primitive, cls stays null and both
    // string flags stay false.
    struct Param {
        Kind kind = Kind::Object;
        jclass cls = nullptr;      // global; the declared class of a reference parameter
        bool takesString = false;  // String, CharSequence, Object
        bool exactString = false;
    };
    // JNI does not check a method ID against the arguments or the typed call used with it, so
    // params and result must describe exactly this ID.
    struct Candidate {
        jmethodID id = nullptr;
        std::vector<Param> params;
        Kind result = Kind::Void;
    };
    // The overloads that share class, name, argument count and being static or not. The list may
    // be empty, and that answer is cached as well.
    struct Candidates {
        jclass cls = nullptr;  // global; keeps the class and its method IDs alive
        std::vector<Candidate> list;
    };
    // A resolved static field. FindField hands it out by value, so it can be used after the mutex
    // is released.
    struct Field {
        jclass cls = nullptr;  // global
        jfieldID id = nullptr;
        Kind kind = Kind::Object;
    };

    // Stamped on the handles made here and compared in Unwrap, which tells this bridge's handles
    // from another's.
    std::shared_ptr<BridgeLife> life;

    // Global refs and IDs, fixed after construction, so any thread may use them.
    jclass classClass = nullptr, stringClass = nullptr, proxyHandlerClass = nullptr;
    jobject loader = nullptr;
    jmethodID forName = nullptr, getMethods = nullptr, getConstructors = nullptr,
              getField = nullptr, getName = nullptr, isAssignableFrom = nullptr;
    jmethodID methodGetName = nullptr, methodParams = nullptr, methodReturn = nullptr,
              methodModifiers = nullptr, ctorParams = nullptr;
    jmethodID fieldType = nullptr, fieldModifiers = nullptr;
    jmethodID proxyCreate = nullptr;
    // A wrapper class with its static valueOf and its unboxing method: for java.lang.Integer that
    // is intValue.
    struct Box {
        jclass cls = nullptr;
        jmethodID valueOf = nullptr, unbox = nullptr;
    };
    Box integer, longBox, floatBox, doubleBox, boolBox, shortBox, byteBox, charBox;

    // Guards the three maps below. It is held for the map access and not across the reflection
    // calls, because those can run Java code that calls back into the bridge.
    std::mutex mutex;
    std::unordered_map<std::string, jclass> classes;
    std::unordered_map<std::string, std::shared_ptr<const Candidates>> candidates;
    std::unordered_map<std::string, Field> fields;

    // Runs when the last owner lets go, which can be a proxy call that is still in progress after
    // the bridge is gone. Each cache entry owns its own refs, also where two of them name the same
    // class, so each ref is released once.
    ~Impl() {
        for (auto& [name, cls] : classes) DeleteGlobal(cls);
        for (auto& [key, c] : candidates) {
            for (const Candidate& cand : c->list)
                for (const Param& p : cand.params) DeleteGlobal(p.cls);
            DeleteGlobal(c->cls);
        }
        for (auto& [key, f] : fields) DeleteGlobal(f.cls);
        for (jobject ref : {jobject(classClass), jobject(stringClass), jobject(proxyHandlerClass),
                            loader, jobject(integer.cls), jobject(longBox.cls),
                            jobject(floatBox.cls), jobject(doubleBox.cls), jobject(boolBox.cls),
                            jobject(shortBox.cls), jobject(byteBox.cls), jobject(charBox.cls)})
            DeleteGlobal(ref);
    }

    // JNI's own lookup, so the name is written with slashes. The local ref is traded for a global
    // one because it would die with the frame, while the result is kept in Impl.
    static jclass GlobalClass(JNIEnv* env, const char* jniName) {
        jclass local = env->FindClass(jniName);
        ThrowIfException(env, std::string("finding ") + jniName);
        if (!local) throw BridgeError(std::string("no class ") + jniName);
        auto global = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        return global;
    }

    // JNI reports a missing method as a pending Java exception plus a null ID. The exception is
    // checked first because it carries the cause; the null test is the fallback.
    static jmethodID Method(JNIEnv* env, jclass cls, const char* name, const char* sig,
                            bool isStatic = false) {
        jmethodID id =
            isStatic ? env->GetStaticMethodID(cls, name, sig) : env->GetMethodID(cls, name, sig);
        ThrowIfException(env, std::string("finding ") + name + sig);
        if (!id) throw BridgeError(std::string("no method ") + name + sig);
        return id;
    }

    // Has to run before InitLoader and FindClass, which use classClass and forName. Method,
    // Constructor and Field stay local refs: they belong to the boot class loader and are not
    // unloaded, so their method IDs remain valid after the frame is popped.
    void InitReflection(JNIEnv* env) {
        LocalFrame frame(env);
        classClass = GlobalClass(env, "java/lang/Class");
        stringClass = GlobalClass(env, "java/lang/String");
        forName = Method(env, classClass, "forName",
                         "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;", true);
        getMethods = Method(env, classClass, "getMethods", "()[Ljava/lang/reflect/Method;");
        getConstructors =
            Method(env, classClass, "getConstructors", "()[Ljava/lang/reflect/Constructor;");
        getField =
            Method(env, classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
        getName = Method(env, classClass, "getName", "()Ljava/lang/String;");
        isAssignableFrom = Method(env, classClass, "isAssignableFrom", "(Ljava/lang/Class;)Z");

        jclass method = env->FindClass("java/lang/reflect/Method");
        ThrowIfException(env, "finding java.lang.reflect.Method");
        methodGetName = Method(env, method, "getName", "()Ljava/lang/String;");
        methodParams = Method(env, method, "getParameterTypes", "()[Ljava/lang/Class;");
        methodReturn = Method(env, method, "getReturnType", "()Ljava/lang/Class;");
        methodModifiers = Method(env, method, "getModifiers", "()I");
        jclass ctor = env->FindClass("java/lang/reflect/Constructor");
        ThrowIfException(env, "finding java.lang.reflect.Constructor");
        ctorParams = Method(env, ctor, "getParameterTypes", "()[Ljava/lang/Class;");
        jclass field = env->FindClass("java/lang/reflect/Field");
        ThrowIfException(env, "finding java.lang.reflect.Field");
        fieldType = Method(env, field, "getType", "()Ljava/lang/Class;");
        fieldModifiers = Method(env, field, "getModifiers", "()I");

        // Fills one Box. valueOf is looked up as static and the unboxing method as an instance
        // method, and the two signatures must name the same primitive: J is long and Z is boolean
        // in JNI's notation.
        auto box = [&](Box& b, const char* name, const char* valueOfSig, const char* unbox,
                       const char* unboxSig) {
            b.cls = GlobalClass(env, name);
            b.valueOf = Method(env, b.cls, "valueOf", valueOfSig, true);
            b.unbox = Method(env, b.cls, unbox, unboxSig);
        };
        box(integer, "java/lang/Integer", "(I)Ljava/lang/Integer;", "intValue", "()I");
        box(longBox, "java/lang/Long", "(J)Ljava/lang/Long;", "longValue", "()J");
        box(floatBox, "java/lang/Float", "(F)Ljava/lang/Float;", "floatValue", "()F");
        box(doubleBox, "java/lang/Double", "(D)Ljava/lang/Double;", "doubleValue", "()D");
        box(boolBox, "java/lang/Boolean", "(Z)Ljava/lang/Boolean;", "booleanValue", "()Z");
        box(shortBox, "java/lang/Short", "(S)Ljava/lang/Short;", "shortValue", "()S");
        box(byteBox, "java/lang/Byte", "(B)Ljava/lang/Byte;", "byteValue", "()B");
        box(charBox, "java/lang/Character", "(C)Ljava/lang/Character;", "charValue", "()C");
    }

    // The game's classes come from the player class's loader: on a phone a thread that native
    // code attached sees only the system classes through FindClass.
    void InitLoader(JNIEnv* env) {
        LocalFrame frame(env);
        // JNI's FindClass wants slashes, so "a.b.C" becomes "a/b/C".
        std::string jniName = kPlayerClass;
        for (char& c : jniName)
            if (c == '.') c = '/';
        // Needs a thread on which FindClass sees the game's classes, which is why the bridge has
        // to be built on a Java thread. Later lookups go through the loader kept here and work
        // from other threads.
        jclass player = env->FindClass(jniName.c_str());
        ThrowIfException(env, std::string("finding the player class ") + kPlayerClass);
        jmethodID getLoader =
            Method(env, classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        jobject local = env->CallObjectMethod(player, getLoader);
        ThrowIfException(env, "reading the player class's class loader");
        // Java gives null for the boot loader, and Class.forName takes a null loader to mean the
        // same one.
        loader = local ? env->NewGlobalRef(local) : nullptr;
    }

    // The name's local ref is dropped at once, because this runs once per parameter in loops and
    // also from Wrap, which opens no frame of its own.
    std::string ClassName(JNIEnv* env, jclass cls) const {
        auto s = static_cast<jstring>(env->CallObjectMethod(cls, getName));
        ThrowIfException(env, "Class.getName");
        std::string name = jni::ToUtf8(env, s);
        env->DeleteLocalRef(s);
        return name;
    }

    // A global ref to the class named (dots, "$" for nested classes); cached.
    jclass FindClass(JNIEnv* env, const std::string& name) {
        {
            // The lock is dropped before forName, which may run the class's static initializer. If
            // that came back into this bridge on the same thread, a held mutex would deadlock.
            std::lock_guard lock(mutex);
            if (auto it = classes.find(name); it != classes.end()) return it->second;
        }
        LocalFrame frame(env);
        jstring jname = jni::NewJavaString(env, name);
        // forName takes the dotted name as it is. JNI_TRUE asks for the class to be initialized,
        // and the loader makes the game's classes visible on this thread.
        jobject local = env->CallStaticObjectMethod(classClass, forName, jname, JNI_TRUE, loader);
        ThrowIfException(env, "finding class " + name);
        auto global = static_cast<jclass>(env->NewGlobalRef(local));
        std::lock_guard lock(mutex);
        // Two threads may have looked up the same name in the meantime. The first entry stays, and
        // the later thread drops its own ref and uses the stored one. The cache owns the result,
        // so callers must not delete it.
        auto [it, added] = classes.emplace(name, global);
        if (!added) env->DeleteGlobalRef(global);
        return it->second;
    }

    Param MakeParam(JNIEnv* env, jclass paramClass) {
        Param p;
        p.kind = KindOfClassName(ClassName(env, paramClass));
        if (IsReference(p.kind)) {
            p.cls = static_cast<jclass>(env->NewGlobalRef(paramClass));
            p.exactString = p.kind == Kind::String;
            // Asks Java whether a String can be assigned to the parameter: yes for Object and
            // CharSequence, no for Integer. For String itself the answer is known without the
            // call.
            p.takesString =
                p.exactString || env->CallBooleanMethod(paramClass, isAssignableFrom, stringClass);
            ThrowIfException(env, "Class.isAssignableFrom");
        }
        return p;
    }

    // Keeps the declared order, because Choose pairs params[i] with args[i]. Each local ref is
    // dropped inside the loop, so a long parameter list does not fill the frame.
    std::vector<Param> MakeParams(JNIEnv* env, jobjectArray types) {
        std::vector<Param> params;
        const jsize n = env->GetArrayLength(types);
        for (jsize i = 0; i < n; ++i) {
            auto t = static_cast<jclass>(env->GetObjectArrayElement(types, i));
            params.push_back(MakeParam(env, t));
            env->DeleteLocalRef(t);
        }
        return params;
    }

    // Public methods (or constructors) of `cls` named `name` taking `argc` arguments.
    std::shared_ptr<const Candidates> FindCandidates(JNIEnv* env, jclass cls,
                                                     const std::string& className,
                                                     const std::string& name, size_t argc,
                                                     bool isStatic, bool constructor) {
        // The parts are joined by newlines: a static run with two arguments in a.B is keyed by
        // "a.B", "run" and "2s". Constructors come in as "<init>", which no Java method can be
        // called, so they cannot meet a method's entry.
        const std::string key =
            className + '\n' + name + '\n' + std::to_string(argc) + (isStatic ? 's' : 'i');
        {
            std::lock_guard lock(mutex);
            if (auto it = candidates.find(key); it != candidates.end()) return it->second;
        }
        auto found = std::make_shared<Candidates>();
        found->cls = static_cast<jclass>(env->NewGlobalRef(cls));
        LocalFrame frame(env, 64);
        // getMethods lists inherited public methods too, while getConstructors gives just the
        // class's own public constructors.
        auto members = static_cast<jobjectArray>(
            env->CallObjectMethod(cls, constructor ? getConstructors : getMethods));
        ThrowIfException(env, "listing the methods of " + className);
        const jsize n = members ? env->GetArrayLength(members) : 0;
        for (jsize i = 0; i < n; ++i) {
            // A frame per member: a class can have hundreds of methods, and each pass makes
            // several local refs. The continue paths release them as well.
            LocalFrame each(env);
            jobject m = env->GetObjectArrayElement(members, i);
            if (!constructor) {
                auto mname = static_cast<jstring>(env->CallObjectMethod(m, methodGetName));
                ThrowIfException(env, "Method.getName");
                if (jni::ToUtf8(env, mname) != name) continue;
                const jint mods = env->CallIntMethod(m, methodModifiers);
                ThrowIfException(env, "Method.getModifiers");
                // A public static method has modifiers 0x0009, and 0x0009 & 0x0008 is nonzero; a
                // plain public one has 0x0001 and gives zero. The two sorts are kept apart because
                // JNI calls them through different functions.
                if (((mods & kStaticModifier) != 0) != isStatic) continue;
            }
            auto types = static_cast<jobjectArray>(
                env->CallObjectMethod(m, constructor ? ctorParams : methodParams));
            ThrowIfException(env, "reading parameter types");
            // A varargs method counts as one parameter here, its array.
            if (static_cast<size_t>(env->GetArrayLength(types)) != argc) continue;
            Candidate c;
            c.params = MakeParams(env, types);
            if (constructor) {
                // Constructor has no getReturnType, and NewObject does not look at this value.
                c.result = Kind::Object;
            } else {
                auto ret = static_cast<jclass>(env->CallObjectMethod(m, methodReturn));
                ThrowIfException(env, "Method.getReturnType");
                c.result = KindOfClassName(ClassName(env, ret));
            }
            // Gives the ID that the typed calls and NewObjectA take; it accepts a Method as well
            // as a Constructor.
            c.id = env->FromReflectedMethod(m);
            ThrowIfException(env, "FromReflectedMethod");
            found->list.push_back(std::move(c));
        }
        std::lock_guard lock(mutex);
        // If another thread stored this key first, its list is returned and the refs gathered here
        // are released.
        auto [it, added] = candidates.emplace(key, found);
        if (!added) {
            for (const Candidate& cand : found->list)
                for (const Param& p : cand.params) env->DeleteGlobalRef(p.cls);
            env->DeleteGlobalRef(found->cls);
        }
        return it->second;
    }

    Field FindField(JNIEnv* env, const std::string& className, const std::string& name) {
        const std::string key = className + '\n' + name;
        {
            std::lock_guard lock(mutex);
            if (auto it = fields.find(key); it != fields.end()) return it->second;
        }
        jclass cls = FindClass(env, className);
        LocalFrame frame(env);
        jstring jname = jni::NewJavaString(env, name);
        jobject f = env->CallObjectMethod(cls, getField, jname);
        ThrowIfException(env, "reading static field " + className + "." + name);
        const jint mods = env->CallIntMethod(f, fieldModifiers);
        ThrowIfException(env, "Field.getModifiers");
        // The ID is later used with the GetStatic calls, which have no object to read from, so an
        // instance field is refused here. getField itself finds public fields of both sorts,
        // inherited ones included.
        if ((mods & kStaticModifier) == 0)
            throw BridgeError(className + "." + name + " is not a static field");
        auto type = static_cast<jclass>(env->CallObjectMethod(f, fieldType));
        ThrowIfException(env, "Field.getType");
        Field out;
        out.kind = KindOfClassName(ClassName(env, type));
        out.id = env->FromReflectedField(f);
        ThrowIfException(env, "FromReflectedField");
        out.cls = static_cast<jclass>(env->NewGlobalRef(cls));
        std::lock_guard lock(mutex);
        // As with classes, the first thread's entry is kept and a later one gives back its own
        // class ref.
        auto [it, added] = fields.emplace(key, out);
        if (!added) env->DeleteGlobalRef(out.cls);
        return it->second;
    }

    // [SECTION] Calls: choosing an overload, arguments, results

    jobject Unwrap(const AndroidJavaObject& o, const std::string& what) const {
        // A null object is a valid argument and becomes Java's null.
        if (o.isNull()) return nullptr;
        const auto* h = dynamic_cast<const JniHandle*>(o.handle());
        // The life check keeps out handles of another bridge. The ref returned below is borrowed:
        // callers must not delete it, and the object has to stay alive while they use it.
        if (!h || h->life != life)
            throw BridgeError(what + ": a " + o.className() + " handle made by another bridge");
        return h->global;
    }

    // -1 if the argument does not fit; 1 for an exact String, 0 for any other fit.
    int Fit(JNIEnv* env, const Param& p, const BridgeValue& v, const std::string& what) const {
        // Types must match without Java's widening or boxing: an Int fits int but not long, short
        // or java.lang.Integer, so the caller has to pass the C++ type that the Java method
        // declares.
        switch (BridgeTypeOf(v)) {
            case BridgeType::Null:
                // Null fits each reference parameter and no primitive one.
                return IsReference(p.kind) ? 0 : -1;
            case BridgeType::Int:
                return p.kind == Kind::Int ? 0 : -1;
            case BridgeType::Long:
                return p.kind == Kind::Long ? 0 : -1;
            case BridgeType::Float:
                return p.kind == Kind::Float ? 0 : -1;
            case BridgeType::Double:
                return p.kind == Kind::Double ? 0 : -1;
            case BridgeType::Bool:
                return p.kind == Kind::Boolean ? 0 : -1;
            case BridgeType::String:
                return p.exactString ? 1 : (p.takesString ? 0 : -1);
            case BridgeType::Object: {
                if (!IsReference(p.kind)) return -1;
                jobject o = Unwrap(std::get<AndroidJavaObject>(v), what);
                // An Object value that holds null fits like a plain null. Otherwise the instance
                // has to be of the declared class or a subtype of it.
                return !o || env->IsInstanceOf(o, p.cls) ? 0 : -1;
            }
        }
        return -1;
    }

    // The returned reference points into `found`, so callers hold their shared_ptr until the Java
    // call has been made.
    const Candidate& Choose(JNIEnv* env, const Candidates& found,
                            const std::vector<BridgeValue>& args, const std::string& what) const {
        const Candidate* best = nullptr;
        int bestScore = -1;
        for (const Candidate& c : found.list) {
            // For one String argument, f(String) scores 1 and f(Object) scores 0, so f(String)
            // wins in either order. A misfit sets the score to -1, ends the inner loop and cannot
            // beat the starting bestScore of -1. With no arguments the score is 0, which is enough
            // to be chosen.
            int score = 0;
            for (size_t i = 0; i < args.size() && score >= 0; ++i) {
                // Indexing params by i is in range because FindCandidates keeps just the members
                // with this argument count.
                const int fit = Fit(env, c.params[i], args[i], what);
                score = fit < 0 ? -1 : score + fit;
            }
            // Strictly greater, so among equal scores the first one listed stays.
            if (score > bestScore) {
                best = &c;
                bestScore = score;
            }
        }
        if (!best) throw BridgeError("java.lang.NoSuchMethodError: no " + what + TypesText(args));
        return *best;
    }

    // Choose has to come first. A jvalue is a union without a tag, so a member written here is
    // right only if the chosen parameter has that same type, which Fit has checked.
    std::vector<jvalue> MakeArgs(JNIEnv* env, const std::vector<BridgeValue>& args,
                                 const std::string& what) const {
        std::vector<jvalue> out(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            jvalue& j = out[i];
            const BridgeValue& v = args[i];
            switch (BridgeTypeOf(v)) {
                case BridgeType::Null:
                    j.l = nullptr;
                    break;
                case BridgeType::Int:
                    j.i = std::get<int32_t>(v);
                    break;
                case BridgeType::Long:
                    j.j = std::get<int64_t>(v);
                    break;
                case BridgeType::Float:
                    j.f = std::get<float>(v);
                    break;
                case BridgeType::Double:
                    j.d = std::get<double>(v);
                    break;
                case BridgeType::Bool:
                    j.z = std::get<bool>(v) ? JNI_TRUE : JNI_FALSE;
                    break;
                case BridgeType::String:
                    // A new local ref that is freed with the caller's frame. This is why Call,
                    // CallStatic and NewObject add args.size() to the size of theirs.
                    j.l = jni::NewJavaString(env, std::get<std::string>(v));
                    break;
                case BridgeType::Object:
                    j.l = Unwrap(std::get<AndroidJavaObject>(v), what);
                    break;
            }
        }
        return out;
    }

    // Makes an object that outlives the frame, by taking a global ref next to the local one, which
    // stays the caller's. A null ref gives a null object.
    AndroidJavaObject Wrap(JNIEnv* env, jobject local) const {
        if (!local) return {};
        auto handle = std::make_shared<JniHandle>();
        handle->life = life;
        handle->id = g_nextHandleId++;
        jclass cls = env->GetObjectClass(local);
        handle->className = ClassName(env, cls);
        env->DeleteLocalRef(cls);
        handle->global = env->NewGlobalRef(local);
        // NewGlobalRef gives null when memory runs out. The handle's destructor skips a null ref,
        // so throwing here is enough.
        if (!handle->global) throw BridgeError("no room for a global reference");
        return AndroidJavaObject(std::move(handle));
    }

    BridgeValue FromObject(JNIEnv* env, jobject local, Kind kind) const {
        if (!local) return {};
        // A String behind an Object type (a Callable's result) reads as text too.
        if (kind == Kind::String || env->IsInstanceOf(local, stringClass))
            return jni::ToUtf8(env, static_cast<jstring>(local));
        // Other objects stay handles. A method declared to return java.lang.Integer gives a handle
        // and not an int, unlike in Unbox.
        return Wrap(env, local);
    }

    // `target` for instance calls, `cls` for static ones.
    BridgeValue Invoke(JNIEnv* env, jobject target, jclass cls, const Candidate& c, const jvalue* a,
                       const std::string& what) const {
        const bool st = target == nullptr;
        // One typed call: the static or the instance form, then the exception check.
        auto call = [&](auto onClass, auto onObject) {
            auto r = st ? (env->*onClass)(cls, c.id, a) : (env->*onObject)(target, c.id, a);
            // If Java threw, r means nothing, so the check stands between the call and the return.
            ThrowIfException(env, what);
            return r;
        };
        switch (c.result) {
            case Kind::Void:
                // A void call has no r to hold, so it cannot go through the lambda and repeats the
                // choice and the check.
                st ? env->CallStaticVoidMethodA(cls, c.id, a)
                   : env->CallVoidMethodA(target, c.id, a);
                ThrowIfException(env, what);
                return {};
            case Kind::Boolean:
                return call(&JNIEnv::CallStaticBooleanMethodA, &JNIEnv::CallBooleanMethodA) !=
                       JNI_FALSE;
            case Kind::Byte:
                // byte, char and short have no bridge type of their own and widen to int: a
                // returned 'A' arrives as 65.
                return int32_t{call(&JNIEnv::CallStaticByteMethodA, &JNIEnv::CallByteMethodA)};
            case Kind::Char:
                return int32_t{call(&JNIEnv::CallStaticCharMethodA, &JNIEnv::CallCharMethodA)};
            case Kind::Short:
                return int32_t{call(&JNIEnv::CallStaticShortMethodA, &JNIEnv::CallShortMethodA)};
            case Kind::Int:
                return int32_t{call(&JNIEnv::CallStaticIntMethodA, &JNIEnv::CallIntMethodA)};
            case Kind::Long:
                return int64_t{call(&JNIEnv::CallStaticLongMethodA, &JNIEnv::CallLongMethodA)};
            case Kind::Float:
                return float{call(&JNIEnv::CallStaticFloatMethodA, &JNIEnv::CallFloatMethodA)};
            case Kind::Double:
                return double{call(&JNIEnv::CallStaticDoubleMethodA, &JNIEnv::CallDoubleMethodA)};
            case Kind::String:
            case Kind::Object:
                return FromObject(
                    env, call(&JNIEnv::CallStaticObjectMethodA, &JNIEnv::CallObjectMethodA),
                    c.result);
        }
        return {};
    }

    // A Java value of a proxy call or a boxed result, as the bridge's value.
    BridgeValue Unbox(JNIEnv* env, jobject o) const {
        if (!o) return {};
        auto is = [&](const Box& b) { return env->IsInstanceOf(o, b.cls) != JNI_FALSE; };
        if (env->IsInstanceOf(o, stringClass)) return jni::ToUtf8(env, static_cast<jstring>(o));
        // String and the wrapper classes are final, so at most one test is true and their order
        // does not matter. Short, Byte and Character widen to int as in Invoke, and what matches
        // none of them becomes a handle.
        if (is(integer)) return int32_t{env->CallIntMethod(o, integer.unbox)};
        if (is(longBox)) return int64_t{env->CallLongMethod(o, longBox.unbox)};
        if (is(floatBox)) return float{env->CallFloatMethod(o, floatBox.unbox)};
        if (is(doubleBox)) return double{env->CallDoubleMethod(o, doubleBox.unbox)};
        if (is(boolBox)) return env->CallBooleanMethod(o, boolBox.unbox) != JNI_FALSE;
        if (is(shortBox)) return int32_t{env->CallShortMethod(o, shortBox.unbox)};
        if (is(byteBox)) return int32_t{env->CallByteMethod(o, byteBox.unbox)};
        if (is(charBox)) return int32_t{env->CallCharMethod(o, charBox.unbox)};
        return Wrap(env, o);
    }

    // A local ref to the boxed value (null for null).
    jobject BoxValue(JNIEnv* env, const BridgeValue& v) const {
        // CallStaticObjectMethodA reads its arguments from an array of jvalue, so one union serves
        // the different valueOf signatures.
        jvalue j{};
        const Box* box = nullptr;
        switch (BridgeTypeOf(v)) {
            case BridgeType::Null:
                return nullptr;
            case BridgeType::Int:
                j.i = std::get<int32_t>(v);
                box = &integer;
                break;
            case BridgeType::Long:
                j.j = std::get<int64_t>(v);
                box = &longBox;
                break;
            case BridgeType::Float:
                j.f = std::get<float>(v);
                box = &floatBox;
                break;
            case BridgeType::Double:
                j.d = std::get<double>(v);
                box = &doubleBox;
                break;
            case BridgeType::Bool:
                j.z = std::get<bool>(v) ? JNI_TRUE : JNI_FALSE;
                box = &boolBox;
                break;
            case BridgeType::String:
                return jni::NewJavaString(env, std::get<std::string>(v));
            case BridgeType::Object: {
                jobject global = Unwrap(std::get<AndroidJavaObject>(v), "a proxy's result");
                // Java gets a fresh local ref, which JNI drops by itself after the native method
                // returns. The global one stays with the handle.
                return global ? env->NewLocalRef(global) : nullptr;
            }
        }
        // box is set on the paths that reach this line, since null, String and Object have
        // returned above.
        jobject boxed = env->CallStaticObjectMethodA(box->cls, box->valueOf, &j);
        ThrowIfException(env, "boxing a proxy's result");
        return boxed;
    }
};

namespace {

// [SECTION] Proxies and the native methods Java calls

// Handlers of the proxies Java may still call, by the id their NativeProxyHandler carries.
// Process-wide and never destroyed: Java's finalizer thread may release an id at any time.
class ProxyRegistry {
public:
    // impl is shared so that the class refs and method IDs stay usable while a proxy call runs,
    // even if the bridge is destroyed meanwhile. handler is shared so that a copied entry uses the
    // same callable with the same state.
    struct Entry {
        std::shared_ptr<const JniAndroidBridge::Impl> impl;
        std::shared_ptr<ProxyHandler> handler;
    };
    // Ids count up from 1 and are not handed out again, so a late call or release with an old id
    // finds nothing and cannot hit a newer handler.
    jlong Add(Entry e) {
        std::lock_guard lock(mutex_);
        const jlong id = next_++;
        entries_.emplace(id, std::move(e));
        return id;
    }
    // Copies the entry out, so that the handler runs without the lock. It may then make or release
    // proxies itself, and it survives a Remove that happens during the call.
    bool Find(jlong id, Entry& out) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(id);
        if (it == entries_.end()) return false;
        out = it->second;
        return true;
    }
    void Remove(jlong id) {
        // Declared before the lock and so destroyed after the unlock. Destroying a handler
        // destroys what it captured, and if that came back to this registry with the mutex held,
        // it would deadlock.
        Entry gone;
        std::lock_guard lock(mutex_);
        if (auto it = entries_.find(id); it != entries_.end()) {
            gone = std::move(it->second);
            entries_.erase(it);
        }
    }
    // The entries share ownership of Impl, so a proxy that Java still holds would otherwise keep
    // Impl alive after its bridge. As in Remove, the entries are destroyed after the unlock.
    void RemoveAll(const JniAndroidBridge::Impl* impl) {
        std::vector<Entry> gone;
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.impl.get() == impl) {
                gone.push_back(std::move(it->second));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
    size_t Count() {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    std::mutex mutex_;
    std::map<jlong, Entry> entries_;
    jlong next_ = 1;
};

ProxyRegistry& Proxies() {
    static auto* registry = new ProxyRegistry;
    return *registry;
}

// Called by Java, so nothing may be thrown out of it: a failed conversion or queueing is logged
// and the message is dropped.
void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
    try {
        if (!object || !method || !text) {
            // Tested in the order object, method, text, and the first null is the one named. With
            // both the method and the text null, the log says "method name".
            Log::Error(std::string("a message from Java with a null ") +
                       (!object   ? "object name"
                        : !method ? "method name"
                                  : "text") +
                       " was dropped");
            return;
        }
        // Queued for the main thread, whatever thread this is.
        SendMessageFromOutside(jni::ToUtf8(env, object), jni::ToUtf8(env, method),
                               jni::ToUtf8(env, text));
    } catch (const std::exception& e) {
        Log::Error(std::string("a message from Java was dropped: ") + e.what());
    }
}

// An exception that is already pending is kept: it came first, and FindClass must not be called
// while one waits. If the class is not found, FindClass leaves an exception of its own, which Java
// then sees.
void ThrowJava(JNIEnv* env, const char* cls, const std::string& text) {
    if (env->ExceptionCheck()) return;
    jclass c = env->FindClass(cls);
    if (c) env->ThrowNew(c, text.c_str());
}

// Runs on whichever thread Java made the call from, and so does the handler. The null returned
// after ThrowJava is not used as a result, because the pending exception takes effect as soon as
// this function returns.
jobject JNICALL NativeInvoke(JNIEnv* env, jclass, jlong id, jstring method, jobjectArray args) {
    ProxyRegistry::Entry entry;
    if (!Proxies().Find(id, entry)) {
        ThrowJava(env, "java/lang/IllegalStateException",
                  "the native handler of this proxy is gone");
        return nullptr;
    }
    try {
        std::vector<BridgeValue> values;
        // A null array counts as no arguments.
        const jsize n = args ? env->GetArrayLength(args) : 0;
        for (jsize i = 0; i < n; ++i) {
            jobject a = env->GetObjectArrayElement(args, i);
            values.push_back(entry.impl->Unbox(env, a));
            // Dropped per argument, so a long list does not pile up local refs. JNI allows
            // DeleteLocalRef while an exception is pending, so the check can follow it.
            if (a) env->DeleteLocalRef(a);
            ThrowIfException(env, "reading a proxy call's arguments");
        }
        // C++ exceptions never cross into Java: they become a RuntimeException there.
        BridgeValue result = (*entry.handler)(jni::ToUtf8(env, method), values);
        return entry.impl->BoxValue(env, result);
    } catch (const std::exception& e) {
        ThrowJava(env, "java/lang/RuntimeException", e.what());
        return nullptr;
    }
}

// Drops the handler together with its hold on Impl. An id that RemoveAll has already taken is
// ignored, so Java may release it after the bridge is gone.
void JNICALL NativeRelease(JNIEnv*, jclass, jlong id) {
    Proxies().Remove(id);
}

// Names and signatures must match the methods declared native in the Java class, or
// RegisterNatives fails. The second throw covers a failure that leaves no Java exception pending.
void RegisterNatives(JNIEnv* env, jclass cls, const std::vector<JNINativeMethod>& methods,
                     const char* className) {
    if (env->RegisterNatives(cls, methods.data(), jint(methods.size())) != JNI_OK) {
        ThrowIfException(env, std::string("registering the native methods of ") + className);
        throw BridgeError(std::string("registering the native methods of ") + className +
                          " failed");
    }
}

}  // namespace

// [SECTION] The bridge

JniAndroidBridge::JniAndroidBridge(JavaVM_* vm) : impl_(std::make_shared<Impl>()) {
    // The order of the steps below matters: the VM is installed before CurrentEnv asks for it,
    // InitLoader uses classClass from InitReflection, and FindClass needs the loader. A throw on
    // the way destroys impl_, which releases the refs taken so far.
    if (!vm) throw BridgeError("no Java VM given to the JNI bridge");
    jni::InstallVm(vm);
    impl_->life = life();
    JNIEnv* env = CurrentEnv();
    impl_->InitReflection(env);
    impl_->InitLoader(env);

    LocalFrame frame(env);
    jclass player = impl_->FindClass(env, kPlayerClass);
    // The bound functions are free functions that carry no bridge pointer, so registering them
    // again for a later bridge changes nothing. A proxy's id is what leads to the right Impl.
    RegisterNatives(
        env, player,
        {{const_cast<char*>("nativeSendMessage"),
          const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
          reinterpret_cast<void*>(&NativeSendMessage)}},
        kPlayerClass);
    jclass proxy = impl_->FindClass(env, kProxyHandlerClass);
    RegisterNatives(
        env, proxy,
        {{const_cast<char*>("nativeInvoke"),
          const_cast<char*>("(JLjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;"),
          reinterpret_cast<void*>(&NativeInvoke)},
         {const_cast<char*>("nativeRelease"), const_cast<char*>("(J)V"),
          reinterpret_cast<void*>(&NativeRelease)}},
        kProxyHandlerClass);
    // A second ref to a class the cache already holds, because ~Impl deletes the map's refs and
    // this field separately.
    impl_->proxyHandlerClass = static_cast<jclass>(env->NewGlobalRef(proxy));
    impl_->proxyCreate =
        Impl::Method(env, proxy, "create", "(Ljava/lang/Class;J)Ljava/lang/Object;", true);
}

// Java may go on holding proxies after this. Their calls then find no entry and get an
// IllegalStateException.
JniAndroidBridge::~JniAndroidBridge() {
    Proxies().RemoveAll(impl_.get());
}

// Overloads are looked up on the object's runtime class and not on the type a Java method declared
// for it, so public methods that just the subclass has can be called.
BridgeValue JniAndroidBridge::Call(const AndroidJavaObject& target, const std::string& method,
                                   const std::vector<BridgeValue>& args) {
    CheckOwnHandle(target, method);
    const auto* h = dynamic_cast<const JniHandle*>(target.handle());
    if (!h) throw BridgeError("call of " + method + " on a handle that holds no Java object");
    const std::string what = h->className + "." + method;
    JNIEnv* env = CurrentEnv();
    // Room for one string per argument on top of a fixed 16. The frame's local refs end with this
    // call, so the result has to be a BridgeValue by then.
    LocalFrame frame(env, jint(16 + args.size()));
    jclass cls = env->GetObjectClass(h->global);
    // Held in a local because c points into this list, and the shared_ptr keeps it valid up to the
    // Invoke.
    auto found = impl_->FindCandidates(env, cls, h->className, method, args.size(), false, false);
    const Impl::Candidate& c = impl_->Choose(env, *found, args, what);
    std::vector<jvalue> values = impl_->MakeArgs(env, args, what);
    return impl_->Invoke(env, h->global, nullptr, c, values.data(), what);
}

// Loading the class may run its static initializer, so even a call that then finds no method can
// have effects in Java. Inherited public static methods are found as well.
BridgeValue JniAndroidBridge::CallStatic(const std::string& className, const std::string& method,
                                         const std::vector<BridgeValue>& args) {
    const std::string what = className + "." + method;
    JNIEnv* env = CurrentEnv();
    LocalFrame frame(env, jint(16 + args.size()));
    jclass cls = impl_->FindClass(env, className);
    auto found = impl_->FindCandidates(env, cls, className, method, args.size(), true, false);
    const Impl::Candidate& c = impl_->Choose(env, *found, args, what);
    std::vector<jvalue> values = impl_->MakeArgs(env, args, what);
    // The null target is what makes Invoke use the static form, with found->cls as the class.
    return impl_->Invoke(env, nullptr, found->cls, c, values.data(), what);
}

// A field has no overloads, so its kind alone selects the getter. byte, char and short widen to
// int, as method results do.
BridgeValue JniAndroidBridge::GetStatic(const std::string& className, const std::string& field) {
    const std::string what = className + "." + field;
    JNIEnv* env = CurrentEnv();
    LocalFrame frame(env);
    const Impl::Field f = impl_->FindField(env, className, field);
    BridgeValue out;
    switch (f.kind) {
        case Kind::Boolean:
            out = env->GetStaticBooleanField(f.cls, f.id) != JNI_FALSE;
            break;
        case Kind::Byte:
            out = int32_t{env->GetStaticByteField(f.cls, f.id)};
            break;
        case Kind::Char:
            out = int32_t{env->GetStaticCharField(f.cls, f.id)};
            break;
        case Kind::Short:
            out = int32_t{env->GetStaticShortField(f.cls, f.id)};
            break;
        case Kind::Int:
            out = int32_t{env->GetStaticIntField(f.cls, f.id)};
            break;
        case Kind::Long:
            out = int64_t{env->GetStaticLongField(f.cls, f.id)};
            break;
        case Kind::Float:
            out = float{env->GetStaticFloatField(f.cls, f.id)};
            break;
        case Kind::Double:
            out = double{env->GetStaticDoubleField(f.cls, f.id)};
            break;
        // No Java field has type void; the case completes the enum and leaves the value empty.
        case Kind::Void:
            break;
        case Kind::String:
        case Kind::Object:
            out = impl_->FromObject(env, env->GetStaticObjectField(f.cls, f.id), f.kind);
            break;
    }
    ThrowIfException(env, "reading " + what);
    return out;
}

// Candidates come from getConstructors, so a class without a fitting public constructor ends in
// Choose's NoSuchMethodError text.
AndroidJavaObject JniAndroidBridge::NewObject(const std::string& className,
                                              const std::vector<BridgeValue>& args) {
    const std::string what = "new " + className;
    JNIEnv* env = CurrentEnv();
    LocalFrame frame(env, jint(16 + args.size()));
    jclass cls = impl_->FindClass(env, className);
    auto found = impl_->FindCandidates(env, cls, className, "<init>", args.size(), false, true);
    const Impl::Candidate& c = impl_->Choose(env, *found, args, what);
    std::vector<jvalue> values = impl_->MakeArgs(env, args, what);
    jobject made = env->NewObjectA(found->cls, c.id, values.data());
    // An exception from the Java constructor is raised here, before Wrap looks at the ref.
    ThrowIfException(env, what);
    return impl_->Wrap(env, made);
}

AndroidJavaObject JniAndroidBridge::CreateProxy(const std::string& interfaceName,
                                                ProxyHandler handler) {
    // An empty handler is replaced by one that answers with the empty value, so NativeInvoke can
    // call it without a test.
    if (!handler)
        handler = [](const std::string&, const std::vector<BridgeValue>&) { return BridgeValue{}; };
    JNIEnv* env = CurrentEnv();
    LocalFrame frame(env);
    jclass iface = impl_->FindClass(env, interfaceName);
    // Registered before the proxy is made, because create takes the id and the proxy may be called
    // as soon as it exists.
    const jlong id = Proxies().Add({impl_, std::make_shared<ProxyHandler>(std::move(handler))});
    jobject proxy =
        env->CallStaticObjectMethod(impl_->proxyHandlerClass, impl_->proxyCreate, iface, id);
    if (env->ExceptionCheck() || !proxy) {
        // Without a proxy to use this id, the entry would stay and hold the handler and Impl, so
        // it is taken back before the error is raised.
        Proxies().Remove(id);
        ThrowIfException(env, "making a " + interfaceName + " proxy");
        throw BridgeError("making a " + interfaceName + " proxy failed");
    }
    // The handle keeps the Java proxy alive from the C++ side. The handler's life follows its
    // registry entry and not this handle, since Java may hold the proxy for longer.
    return impl_->Wrap(env, proxy);
}

}  // namespace crowdrun
