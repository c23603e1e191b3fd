/*
 * Hands each thread a usable JNIEnv and moves exceptions and text across the Java boundary for the
 * rest of the bridge. InstallVm has to run first: CurrentEnv reads the one process-wide VM pointer
 * it stores and throws while that is null. The other helpers take the JNIEnv as an argument, and
 * it must be the one of the thread they run on. Errors follow one path, from a pending Java
 * exception through TakeException, which clears it, to a BridgeError.
 */
#include "platform/android/jni/jni_support.h"

#include <pthread.h>

#include <atomic>
#include <vector>

#include "platform/android/android_bridge.h"

namespace crowdrun::jni {
namespace {

// Null until InstallVm; atomic because CurrentEnv reads it from whichever thread makes a call.
std::atomic<JavaVM*> g_vm{nullptr};

// Detaches, when its thread ends, a thread that CurrentEnv attached. A pthread key rather
// than a thread_local object: its destructor runs late enough for JNI and adds no TLS block.
pthread_key_t g_attachedKey;
pthread_once_t g_attachedKeyOnce = PTHREAD_ONCE_INIT;

// pthread runs this only for threads whose key value is not null, which are those CurrentEnv
// attached itself. Threads that came from Java are left attached.
void DetachAtThreadEnd(void* vm) {
    static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

void MakeAttachedKey() {
    pthread_key_create(&g_attachedKey, &DetachAtThreadEnd);
}

#ifdef __ANDROID__
using AttachEnvOut = JNIEnv**;
#else
using AttachEnvOut = void**;
#endif

// The caller passes a valid code point. U+20AC, for example, takes the three-byte branch and
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// One code point from `s` at `i`, advancing `i`; U+FFFD for a malformed sequence.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra;
    char32_t c;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        // A stray continuation byte or a byte from F8 up costs one replacement character, and
        // decoding resumes at the byte after it.
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, as it may start the next character: C3 41 gives
        // U+FFFD and then "A".
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    // The smallest value each length may encode, indexed by the count of continuation bytes. It
    // rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    return c;
}

}  // namespace

void InstallVm(JavaVM* vm) {
    g_vm = vm;
}

JavaVM* InstalledVm() {
    return g_vm.load();
}

JNIEnv* CurrentEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) throw BridgeError("no Java VM in this process");
    JNIEnv* env = nullptr;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // Already attached, by Java or by an earlier call, so the detach key is left as it is.
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) throw BridgeError("the Java VM does not offer JNI 1.6");
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("crowdrun-native"), nullptr};
    // A daemon thread does not hold up the VM's shutdown.
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<AttachEnvOut>(&env), &args) != JNI_OK)
        throw BridgeError("cannot attach this thread to the Java VM");
    // The key must exist before a value is stored, and the stored VM must be non-null or the
    // destructor would not run at thread end.
    pthread_once(&g_attachedKeyOnce, &MakeAttachedKey);
    pthread_setspecific(g_attachedKey, vm);
    return env;
}

std::string TakeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return {};
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before the calls below, since JNI allows very few functions while an exception is
    // pending.
    env->ExceptionClear();
    std::string text = "unknown Java exception";
    if (!thrown) return text;
    if (jclass cls = env->GetObjectClass(thrown)) {
        jmethodID toString = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
        if (toString) {
            auto s = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            // An exception in toString() itself leaves the generic text.
            if (env->ExceptionCheck())
                env->ExceptionClear();
            else if (s)
                text = ToUtf8(env, s);
            if (s) env->DeleteLocalRef(s);
        } else {
            // A failed GetMethodID leaves an exception of its own pending.
            env->ExceptionClear();
        }
        // Deleted by hand because no LocalFrame is opened here; on a long-lived native thread the
        // references would otherwise pile up until it detaches.
        env->DeleteLocalRef(cls);
    }
    env->DeleteLocalRef(thrown);
    return text;
}

void ThrowIfException(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck()) return;
    throw BridgeError(what + ": " + TakeException(env));
}

std::string ToUtf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const jsize n = env->GetStringLength(s);
    std::vector<jchar> units(static_cast<size_t>(n));
    if (n > 0) env->GetStringRegion(s, 0, n, units.data());
    std::string out;
    out.reserve(static_cast<size_t>(n));
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Half a pair on its own has no UTF-8 form.
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

jstring NewJavaString(JNIEnv* env, std::string_view utf8) {
    std::vector<jchar> units;
    units.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = NextCodePoint(utf8, i);
        if (c >= 0x10000) {
            // The reverse of ToUtf8: 0x1F600 leaves 0xF600, whose upper ten bits give D83D and
            // lower ten DE00.
            c -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (c >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(c));
        }
    }
    // An empty vector's data() may be null, so an empty string passes a real address with length
    // 0.
    static const jchar kNone = 0;
    jstring s =
        env->NewString(units.empty() ? &kNone : units.data(), static_cast<jsize>(units.size()));
    ThrowIfException(env, "making a Java string");
    if (!s) throw BridgeError("making a Java string failed");
    return s;
}

LocalFrame::LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
    // On failure the constructor throws, so the destructor does not run and no frame is popped
    // that was never pushed.
    if (env_->PushLocalFrame(capacity) != 0) {
        ThrowIfException(env_, "no room for local references");
        throw BridgeError("no room for local references");
    }
}

LocalFrame::~LocalFrame() {
    // Nothing is carried out to the outer frame; a reference needed later must be made global
    // before this.
    env_->PopLocalFrame(nullptr);
}

}  // namespace crowdrun::jni
