/*
 * Checks what Version answers about the release channel and the running platform, with each test
 * compiled only where its preprocessor condition holds.
 */
#include "core/version.h"

#include <gtest/gtest.h>

namespace crowdrun {
namespace {

#if defined(CROWDRUN_CHANNEL_XiaoMi) && !CROWDRUN_TEST_BUILD
TEST(VersionTest, DefaultBuildIsTheXiaoMiReleaseChannel) {
    EXPECT_TRUE(Version::IsXiaoMi());
    EXPECT_FALSE(Version::IsOppo());
    EXPECT_FALSE(Version::IsVivo());
    EXPECT_FALSE(Version::IsDouYin());
    EXPECT_FALSE(Version::Is233());
    EXPECT_FALSE(Version::IsTest());
    EXPECT_FALSE(Version::IsShowFPS());
}
#endif

#if defined(__linux__) && !defined(__ANDROID__)
// Android toolchains define __linux__ too, so Android is excluded by its own macro.
TEST(VersionTest, LinuxDesktopAndHeadlessAreNoneOfTheNamedPlatforms) {
    EXPECT_EQ(Version::RunningPlatform(), RuntimePlatform::LinuxPlayer);
    EXPECT_FALSE(Version::IsEditor());
    EXPECT_FALSE(Version::IsAndroid());
    EXPECT_FALSE(Version::IsIPhone());
}
#endif

}  // namespace
}  // namespace crowdrun
