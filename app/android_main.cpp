// The phone's entry point: SDL2's activity loads libmain.so and calls SDL_main on its own
// thread. SDL's headers stay in platform/desktop; the activity finds the symbol by name.
#include <string>

#include "app/app_options.h"
#include "app/game_app.h"
#include "platform/android/jni/android_entry.h"
#include "platform/log/log.h"

extern "C" __attribute__((visibility("default"))) int SDL_main(int, char**) {
    std::string error;
    // Without the bridge the game still runs; its SDK requests then fail and are logged.
    if (!crowdrun::InstallPhoneBridge(error))
        crowdrun::Log::Error("the Android bridge did not start: " + error);
    crowdrun::AppOptions options;
    options.mode = crowdrun::RunMode::Window;
    return crowdrun::RunGame(options);
}
