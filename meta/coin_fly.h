#pragma once
// The coin fly effect: a copy of a coin flies from a point to where a target stands at that
// moment, in 0.5 s with the default easing, with one of a few sounds, and is gone when it
// lands. CoinManager's coinIncrementEffect sends one coin through the world; CoinBurst sends
// a handful through the UI, from the win panel's coin text to the level's coin counter.
#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace crowdrun {

inline constexpr float kCoinFlySeconds = 0.5f;

// `parent` null: the copy is a root object (world coins); a UI coin goes under a canvas
// object, its position in screen pixels. The flight starts after `delay` seconds.
void FlyCoin(const GameObject& coin, Vec3 from, GameObject* target,
             const std::vector<AssetRef<AudioClip>>& sounds, Transform* parent = nullptr,
             float delay = 0);

// On a UI object (the win panel's coin text): coins rise around it and fly to endPosCoin, one
// after another, each time coinIncrementEffect is called (the win panel calls it when it
// pays).
class CoinBurst : public Behaviour {
    CROWDRUN_COMPONENT(CoinBurst)
public:
    Ref<GameObject> CoinObj;     // the coin to copy: a UI image
    Ref<GameObject> endPosCoin;  // where they land: the level's coin counter
    std::vector<AssetRef<AudioClip>> coinsound;
    int32_t count = 8;
    float spread = 36;       // screen pixels: how far around the text the coins rise
    float interval = 0.06f;  // seconds between two coins

    void Fields(FieldVisitor& v) override {
        v("CoinObj", CoinObj);
        v("endPosCoin", endPosCoin);
        v("coinsound", coinsound);
        v("count", count);
        v("spread", spread);
        v("interval", interval);
    }
    void DeclareMethods(MethodTable& t) override;
    void coinIncrementEffect();
};

}  // namespace crowdrun
