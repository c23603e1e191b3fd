/*
 * Plays the game without a window, through the bot or in fixed 1/60 s steps, and ends with a
 * one-line summary.
 */
#include "app/headless_runner.h"

#include <cstdio>

#include "app/autoplay_bot.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"

namespace crowdrun {

int RunHeadless(Engine& engine, const AppOptions& o) {
    if (o.autoplay) return RunAutoplay(engine, o);
    constexpr float kFrame = 1.0f / 60.0f;
    // Zero frames means no limit, so only a quit request ends the loop.
    for (int i = 0; (o.frames == 0 || i < o.frames) && !engine.quitRequested(); ++i)
        engine.RunFrame(kFrame);
    std::printf("headless: %lld frames, scene \"%s\" (build index %d), %zu objects\n",
                static_cast<long long>(engine.time().frameCount),
                engine.activeScene().name().c_str(), engine.activeScene().buildIndex(),
                engine.ObjectCount());
    return 0;
}

}  // namespace crowdrun
