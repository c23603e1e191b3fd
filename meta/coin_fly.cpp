/*
 * Copies a coin template, gives the copy a random sound and sends it to a target, then removes it.
 * FlyCoin handles one coin and schedules its whole life at once, so nothing has to track it
 * afterwards. CoinBurst calls it in a loop with growing delays.
 */
#include "meta/coin_fly.h"

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/methods.h"
#include "platform/tween/tween.h"

namespace crowdrun {

void FlyCoin(const GameObject& coin, Vec3 from, GameObject* target,
             const std::vector<AssetRef<AudioClip>>& sounds, Transform* parent, float delay) {
    GameObject* copy = Instantiate(coin, from, Quat(), parent);
    if (!sounds.empty()) {
        auto* source = copy->AddComponent<AudioSource>();
        source->SetClip(
            sounds[static_cast<size_t>(Random::Range(0, static_cast<int>(sounds.size())))]);
        // Starts when the copy is made, not after the delay, so a burst's sounds begin together
        // while its flights are staggered.
        source->Play();
    }
    if (target) {
        // The target's position is read now; a target that moves later is not followed.
        DOMove(copy->transform(), target->transform().position(), kCoinFlySeconds)->SetDelay(delay);
    } else {
        Log::Warning("coin effect: no target (endPosCoin); the coin stays where it is");
    }
    Destroy(copy, delay + kCoinFlySeconds);
}

void CoinBurst::DeclareMethods(MethodTable& t) {
    t.Add<&CoinBurst::coinIncrementEffect>("coinIncrementEffect");
}

void CoinBurst::coinIncrementEffect() {
    GameObject* original = CoinObj.Get();
    if (!original) {
        Log::Error("CoinBurst: no coin template (CoinObj) set for the coin effect");
        return;
    }
    const Vec3 centre = transform().position();
    for (int32_t i = 0; i < count; ++i) {
        // A fixed scatter around the text (a sunflower turn per coin): a look only, so it
        // draws nothing from the game's random numbers, whose gates and chests it would shift.
        const float a = 2.39996323f * float(i);
        // The half keeps coin 0 off the centre, and the square root keeps the coins evenly dense:
        // with spread 36, coin 0 lies about 25 pixels out and coin 7 about 99.
        const float r = spread * std::sqrt(float(i) + 0.5f);
        FlyCoin(*original, centre + Vec3{r * std::cos(a), r * std::sin(a), 0}, endPosCoin.Get(),
                coinsound, &transform(), float(i) * interval);
    }
}

}  // namespace crowdrun
