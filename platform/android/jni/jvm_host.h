#pragma once
// A Java VM inside a desktop process, for running the game's Android side on a JVM: the
// invocation API's JNI_CreateJavaVM, from a libjvm found at run time, so the game needs no
// JDK to build or to run without it.
//
// Where libjvm comes from: $CROWDRUN_LIBJVM alone when it is set; otherwise the first found of
// $JAVA_HOME, the `java` on PATH, /usr/lib/jvm/default-java, any /usr/lib/jvm/*. A process holds
// one VM at most, and it lives until the process ends (a JVM cannot be made again once destroyed).
#include <string>
#include <vector>

struct JavaVM_;

namespace crowdrun {

struct JvmOptions {
    std::vector<std::string> classPath;
    // Further -X / -D options. -Xrs is always given: the game keeps its own signal handlers.
    std::vector<std::string> options;
};

// The paths tried for libjvm.so, in order.
std::vector<std::string> LibJvmCandidates();

// The process's VM: made on the first call, the same one afterwards (later options are then
// ignored). Null, with a one-line reason in `error`, when no JVM can be loaded or started.
JavaVM_* StartJvm(const JvmOptions& options, std::string& error);

}  // namespace crowdrun
