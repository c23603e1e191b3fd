#pragma once
// A full-screen ad stops the game, as it does on a phone, where the game's activity is paused
// behind the ad: while anything covers the screen (a placeholder panel, the simulated channel
// SDK's video), the level does not move on (the time scale is 0), the audio falls silent and a
// press in progress is let go, so input reaches only what covers the screen. When the last
// cover goes, the time scale the game had and the audio come back.
//
//   FullScreenAd::Cover(this);          from the covering panel's OnEnable
//   FullScreenAd::Uncover(this);        from its OnDisable
//   FullScreenAd::CoverFor(key, 2.0);   ends by itself after 2 s of real time
//
// The covers live in the running engine (an engine system), so they end with it.
#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"

namespace crowdrun {

class FullScreenAd : public EngineSystem {
public:
    // `who` covers the screen from now on; covering twice with the same `who` counts once.
    static void Cover(const void* who);
    // As Cover, ending by itself after `seconds` of real time; `screen`, if given, is what
    // is shown meanwhile and is destroyed when the cover ends.
    static void CoverFor(const void* who, double seconds, GameObject* screen = nullptr);
    static void Uncover(const void* who);
    // Something covers the screen of the running engine now.
    static bool Covered();

    void Update() override;

private:
    struct Entry {
        const void* who;
        double until;  // unscaled time; negative: until Uncover
        Ref<GameObject> screen;
        uint64_t serial;
    };
    void Add(const void* who, double until, GameObject* screen);
    void Remove(const void* who);
    void Begin();
    void End();

    std::vector<Entry> covers_;
    float scaleBefore_ = 1;
    uint64_t serial_ = 0;
};

}  // namespace crowdrun
