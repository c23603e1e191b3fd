#pragma once
// A coin balance of its own under the settings key "Coin", apart from the game coins of the
// progress store, shown in a UI text. Other behaviours reach it through three static hooks
// without holding the counter:
//
//     CoinManager::Increment(500);
//     if (CoinManager::crruntAmount() >= price) CoinManager::Decrement(price);
//
// A counter puts its handlers on the hooks while it is enabled and takes them off when it is
// disabled, so a disabled or destroyed counter neither changes nor saves the balance and one
// call changes the balance exactly once.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/ui/graphic.h"

namespace crowdrun {

// A multicast hook: calls every handler in the order they were added; a hook with a result
// returns the last handler's (the type's default when there is none).
template <class Sig>
class MulticastHook;

template <class R, class... Args>
class MulticastHook<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;

    void Add(const void* owner, Handler handler) {
        handlers_.push_back({owner, std::move(handler)});
    }
    void Remove(const void* owner) {
        std::erase_if(handlers_, [owner](const Entry& e) { return e.owner == owner; });
    }
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }

    R operator()(Args... args) const {
        std::vector<Entry> snapshot = handlers_;  // a handler may add or remove handlers
        if constexpr (std::is_void_v<R>) {
            for (const Entry& e : snapshot) e.handler(args...);
        } else {
            R result{};
            for (const Entry& e : snapshot) result = e.handler(args...);
            return result;
        }
    }

private:
    struct Entry {
        const void* owner;
        Handler handler;
    };
    std::vector<Entry> handlers_;
};

class CoinManager : public Behaviour {
    CROWDRUN_COMPONENT(CoinManager)
public:
    static constexpr const char* kCoinKey = "Coin";

    using CoinIncres = MulticastHook<void(int)>;
    using CoinDecres = MulticastHook<void(int)>;
    using CrruntCoin = MulticastHook<int()>;

    static inline CoinIncres Increment;
    static inline CoinDecres Decrement;
    static inline CrruntCoin crruntAmount;

    Ref<GameObject> endPosCoin;
    int32_t CrruntAmountOfCoin = 0;
    Ref<Text> TxtNumOfCoin;
    std::vector<AssetRef<AudioClip>> coinsound;
    Ref<GameObject> CoinObj;

    void Fields(FieldVisitor& v) override {
        v("endPosCoin", endPosCoin);
        v("TxtNumOfCoin", TxtNumOfCoin);
        v("coinsound", coinsound);
        v("CoinObj", CoinObj);
    }
    void DeclareMethods(MethodTable& t) override;

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    int crruntCoinNum();
    void IncrementCoin(int numOfCoin);
    void DecrementCoin(int numOfCoin);
    void UpdateScore();
    void SaveData();
    // A copy of CoinObj at a random point flies to endPosCoin in 0.5 s and is then destroyed.
    void coinIncrementEffect();

private:
    // The stored balance is read before the first change even when a hook call comes
    // between enabling and the first frame, so such a change is never overwritten.
    void EnsureLoaded();
    bool loaded_ = false;
};

}  // namespace crowdrun
