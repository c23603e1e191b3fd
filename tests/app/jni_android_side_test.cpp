#include "app/jni_android_side.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace crowdrun {
namespace {

// `--sdk jni` on a machine without a JVM fails with a reason, before the game starts.
TEST(JniAndroidSide, WithoutAJvmStartingFailsWithAClearReason) {
    setenv("CROWDRUN_LIBJVM", "/nonexistent/libjvm.so", 1);
    std::string error;
    EXPECT_FALSE(StartJniAndroidSide(error));
    unsetenv("CROWDRUN_LIBJVM");
#ifdef HAVE_CROWDRUN_JNI
    EXPECT_NE(error.find("no Java VM found"), std::string::npos) << error;
#else
    EXPECT_NE(error.find("no JNI bridge"), std::string::npos) << error;
#endif
    StopJniAndroidSide();
}

}  // namespace
}  // namespace crowdrun
