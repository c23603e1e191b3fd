#pragma once
// The build's fixed flags. One build is made per sales channel: core/CMakeLists.txt defines
// CROWDRUN_CHANNEL_<name> (XiaoMi, Oppo, Vivo, DouYin, 233 or None) and CROWDRUN_TEST_BUILD.
// Without them the build is the XiaoMi channel, not a test build.
//
// The running-platform checks name the platforms the channel SDKs know. This engine has no
// editor, so IsEditor() is false everywhere; on the Linux desktop and headless builds all
// three are false.

#if !defined(CROWDRUN_CHANNEL_XiaoMi) && !defined(CROWDRUN_CHANNEL_Oppo) && \
    !defined(CROWDRUN_CHANNEL_Vivo) && !defined(CROWDRUN_CHANNEL_DouYin) && \
    !defined(CROWDRUN_CHANNEL_233) && !defined(CROWDRUN_CHANNEL_None)
#define CROWDRUN_CHANNEL_XiaoMi 1
#endif
#ifndef CROWDRUN_TEST_BUILD
#define CROWDRUN_TEST_BUILD 0
#endif

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace crowdrun {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

class Version {
public:
    Version() = delete;

    static constexpr bool IsTest() { return CROWDRUN_TEST_BUILD != 0; }
    static constexpr bool IsShowFPS() { return false; }

#ifdef CROWDRUN_CHANNEL_XiaoMi
    static constexpr bool IsXiaoMi() {
        return true;
    }
#else
    static constexpr bool IsXiaoMi() {
        return false;
    }
#endif
#ifdef CROWDRUN_CHANNEL_Oppo
    static constexpr bool IsOppo() {
        return true;
    }
#else
    static constexpr bool IsOppo() {
        return false;
    }
#endif
#ifdef CROWDRUN_CHANNEL_Vivo
    static constexpr bool IsVivo() {
        return true;
    }
#else
    static constexpr bool IsVivo() {
        return false;
    }
#endif
#ifdef CROWDRUN_CHANNEL_DouYin
    static constexpr bool IsDouYin() {
        return true;
    }
#else
    static constexpr bool IsDouYin() {
        return false;
    }
#endif
#ifdef CROWDRUN_CHANNEL_233
    static constexpr bool Is233() {
        return true;
    }
#else
    static constexpr bool Is233() {
        return false;
    }
#endif

    static constexpr RuntimePlatform RunningPlatform() {
#if defined(__ANDROID__)
        return RuntimePlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
        return RuntimePlatform::IPhonePlayer;
#elif defined(__APPLE__)
        return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
        return RuntimePlatform::WindowsPlayer;
#else
        return RuntimePlatform::LinuxPlayer;
#endif
    }
    // Only the Windows editor counts, and no build of this engine is one.
    static constexpr bool IsEditor() {
        return false;
    }
    static constexpr bool IsAndroid() {
        return RunningPlatform() == RuntimePlatform::Android;
    }
    static constexpr bool IsIPhone() {
        return RunningPlatform() == RuntimePlatform::IPhonePlayer;
    }
};

static_assert(int{Version::IsXiaoMi()} + int{Version::IsOppo()} + int{Version::IsVivo()} +
                      int{Version::IsDouYin()} + int{Version::Is233()} <=
                  1,
              "a build is made for one sales channel");

}  // namespace crowdrun
