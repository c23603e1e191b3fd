/*
 * Loads, changes, shows and saves one coin balance. Calls arrive through the static hooks, which
 * are connected only between OnEnable and OnDisable. Reads and changes through them first make
 * sure the stored balance is loaded; a change then goes through UpdateScore, which saves before it
 * refreshes the text. The coin effect is separate and leaves the balance alone.
 */
#include "meta/coin_manager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/add_vibrations.h"
#include "core/saturate.h"
#include "core/stored_values.h"
#include "meta/coin_fly.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/storage/prefs.h"
#include "platform/tween/tween.h"

namespace crowdrun {
namespace {

constexpr auto Saturate = SaturateToInt32;

}  // namespace

void CoinManager::DeclareMethods(MethodTable& t) {
    t.Add<&CoinManager::coinIncrementEffect>("coinIncrementEffect");
    t.Add<&CoinManager::UpdateScore>("UpdateScore");
}

void CoinManager::OnEnable() {
    // Taken off first, so enabling twice never doubles a handler.
    Increment.Remove(this);
    crruntAmount.Remove(this);
    Decrement.Remove(this);
    Increment.Add(this, [this](int n) { IncrementCoin(n); });
    crruntAmount.Add(this, [this] { return crruntCoinNum(); });
    Decrement.Add(this, [this](int n) { DecrementCoin(n); });
}

void CoinManager::OnStart() {
    EnsureLoaded();
    UpdateScore();
}

void CoinManager::OnDisable() {
    SaveData();
    Increment.Remove(this);
    crruntAmount.Remove(this);
    Decrement.Remove(this);
}

void CoinManager::EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    CrruntAmountOfCoin = StoredValues::ReadInt(kCoinKey, 0);
}

int CoinManager::crruntCoinNum() {
    EnsureLoaded();
    return CrruntAmountOfCoin;
}

void CoinManager::IncrementCoin(int numOfCoin) {
    EnsureLoaded();
    // Added in 64 bits and then clamped, so 2147483000 plus 1000 stops at 2147483647 instead of
    // wrapping to a negative balance.
    CrruntAmountOfCoin = Saturate(int64_t{CrruntAmountOfCoin} + numOfCoin);
    UpdateScore();
    AddVibrations::SoftVibrate();
}

void CoinManager::DecrementCoin(int numOfCoin) {
    EnsureLoaded();
    // The price is not checked against the balance here, so callers compare first: 100 minus 150
    // gives -50.
    CrruntAmountOfCoin = Saturate(int64_t{CrruntAmountOfCoin} - numOfCoin);
    UpdateScore();
}

void CoinManager::UpdateScore() {
    SaveData();
    // The text is optional; the balance is kept and saved without one.
    if (Text* t = TxtNumOfCoin.Get()) t->SetText(std::to_string(CrruntAmountOfCoin));
}

void CoinManager::SaveData() {
    // Guards an UpdateScore or OnDisable that comes before the first load, when the member still
    // holds 0 and writing it would wipe the stored balance.
    if (!loaded_) return;  // nothing read yet, so nothing of ours to write
    Prefs::SetInt(kCoinKey, CrruntAmountOfCoin);
    // Saved at once: a balance only kept in memory is lost if the game is killed.
    Prefs::Save();
}

void CoinManager::coinIncrementEffect() {
    GameObject* original = CoinObj.Get();
    if (!original) {
        Log::Error("CoinManager: no coin template (CoinObj) set for the coin effect");
        return;
    }
    // The upper bound is excluded, as in the sound pick of FlyCoin: x runs from -3 to 2 and y from
    // -2 to 2.
    int x = Random::Range(-3, 3);
    int y = Random::Range(-2, 3);
    FlyCoin(*original, Vec3{float(x), float(y), -3.0f}, endPosCoin.Get(), coinsound);
}

}  // namespace crowdrun
