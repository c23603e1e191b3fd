/*
 * Finds a libjvm.so on a desktop machine, loads it and brings up the process's Java VM through its
 * invocation API. StartJvm walks the paths from LibJvmCandidates until one loads, adopts a VM that
 * already runs in the process, and otherwise builds the option list and creates one. The result is
 * kept in g_vm under g_mutex, so concurrent first calls end up with the same VM. A failure leaves
 * g_vm null, and the next call searches again.
 */
#include "platform/android/jni/jvm_host.h"

#include <dlfcn.h>
#include <jni.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "platform/log/log.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

using CreateJavaVMFn = jint(JNICALL*)(JavaVM**, void**, void*);
using GetCreatedJavaVMsFn = jint(JNICALL*)(JavaVM**, jsize, jsize*);

std::mutex g_mutex;
JavaVM* g_vm = nullptr;

void AddJdkHome(std::vector<std::string>& out, const fs::path& home) {
    // Both layouts are listed without checking; StartJvm skips paths that do not exist.
    out.push_back((home / "lib/server/libjvm.so").string());
    out.push_back((home / "jre/lib/amd64/server/libjvm.so").string());  // Java 8 layout
}

// The `java` on PATH, its links followed: <home>/bin/java.
std::string JavaOnPath() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::stringstream dirs(path);
    std::string dir;
    std::error_code ec;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        fs::path java = fs::path(dir) / "java";
        // On many systems /usr/bin/java is a link, and only its resolved target sits inside the
        // JDK home. If resolving fails the result is empty and the caller adds nothing.
        if (fs::exists(java, ec)) return fs::canonical(java, ec).string();
    }
    return {};
}

}  // namespace

std::vector<std::string> LibJvmCandidates() {
    std::vector<std::string> out;
    // Named outright, it is the only one tried.
    if (const char* lib = std::getenv("CROWDRUN_LIBJVM"); lib && *lib) return {lib};
    // A variable set to an empty string counts as unset.
    if (const char* home = std::getenv("JAVA_HOME"); home && *home) AddJdkHome(out, home);
    // Two steps up from the binary: /opt/jdk/bin/java gives /opt/jdk.
    if (std::string java = JavaOnPath(); !java.empty())
        AddJdkHome(out, fs::path(java).parent_path().parent_path());
    AddJdkHome(out, "/usr/lib/jvm/default-java");
    std::error_code ec;
    // With the error code, a missing directory gives an empty loop instead of an exception. The
    // order of the entries is unspecified.
    for (const auto& entry : fs::directory_iterator("/usr/lib/jvm", ec))
        if (entry.is_directory(ec)) AddJdkHome(out, entry.path());
    return out;
}

JavaVM_* StartJvm(const JvmOptions& options, std::string& error) {
    std::lock_guard lock(g_mutex);
    if (g_vm) return g_vm;

    void* lib = nullptr;
    std::string from;
    std::error_code ec;
    for (const std::string& path : LibJvmCandidates()) {
        if (!fs::exists(path, ec)) continue;
        // A library that exists but will not load, such as one for another architecture, is logged
        // and the next candidate gets its turn.
        lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib) {
            from = path;
            break;
        }
        Log::Warning("cannot load " + path + ": " + dlerror());
    }
    if (!lib) {
        error =
            "no Java VM found (install a JDK, e.g. default-jdk-headless, or set "
            "CROWDRUN_LIBJVM to a libjvm.so)";
        return nullptr;
    }
    auto create = reinterpret_cast<CreateJavaVMFn>(dlsym(lib, "JNI_CreateJavaVM"));
    auto created = reinterpret_cast<GetCreatedJavaVMsFn>(dlsym(lib, "JNI_GetCreatedJavaVMs"));
    if (!create || !created) {
        error = from + " has no JNI invocation API";
        return nullptr;
    }
    // One made before us (a host that embeds us) is the one to use.
    JavaVM* existing = nullptr;
    jsize count = 0;
    // JNI_OK alone is not enough: with no VM running the call succeeds with a count of 0.
    if (created(&existing, 1, &count) == JNI_OK && count > 0) {
        g_vm = existing;
        return g_vm;
    }

    std::vector<std::string> texts;
    std::string classPath;
    // {"a.jar", "b.jar"} becomes "a.jar:b.jar"; an empty list leaves the option out.
    for (const std::string& p : options.classPath) classPath += (classPath.empty() ? "" : ":") + p;
    if (!classPath.empty()) texts.push_back("-Djava.class.path=" + classPath);
    texts.push_back("-Xrs");
    for (const std::string& o : options.options) texts.push_back(o);
    std::vector<JavaVMOption> vmOptions;
    // The options point into the strings of `texts`, so that list must be complete by now: growing
    // it later could move the strings and leave the pointers dangling.
    for (std::string& t : texts) vmOptions.push_back({t.data(), nullptr});

    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = jint(vmOptions.size());
    args.options = vmOptions.data();
    // An option the VM does not know makes the start fail rather than pass unnoticed.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    // On success the calling thread is attached to the new VM.
    const jint rc = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        error = "the Java VM from " + from + " did not start (JNI_CreateJavaVM returned " +
                std::to_string(rc) + ")";
        return nullptr;
    }
    Log::Info("Java VM started from " + from);
    g_vm = vm;
    return g_vm;
}

}  // namespace crowdrun
