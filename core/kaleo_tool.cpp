/*
 * Reads and changes the player's stored progress and works out upgrade costs and rewards. Stored
 * values are read afresh through StoredValues and written through Store, which saves at once. Coin
 * changes and character upgrades dispatch their event after the write, so a handler that reads the
 * value back sees the new one.
 */
#include "core/kaleo_tool.h"

#include <algorithm>
#include <limits>

#include "core/event_manager.h"
#include "core/saturate.h"
#include "core/stored_values.h"
#include "core/version.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/storage/prefs.h"

namespace crowdrun {
namespace {

constexpr auto Saturate = SaturateToInt32;

void Store(const char* key, int32_t value) {
    Prefs::SetInt(key, value);
    Prefs::Save();
}

}  // namespace

int KaleoTool::GetCoin() {
    return StoredValues::ReadInt(kGameCoin, 0);
}

void KaleoTool::AddCoin(int count) {
    // The sum is made in 64 bits so it cannot overflow: 2147483647 plus 10 stays at 2147483647.
    // The next step handles overspending: 50 with a count of -80 gives -30, stored as 0.
    int32_t s = Saturate(int64_t{GetCoin()} + count);
    Store(kGameCoin, std::max(s, 0));
    EventManager::Instance().DispatchClientEvent(ClientEventType::RefeshCoin, {});
}

int KaleoTool::GetCharacterLv() {
    return StoredValues::ReadInt(kCharacterLv, 1);
}

bool KaleoTool::CanCharacterUpGrade() {
    return GetCharacterLv() < kMaxCharacterLv;
}

void KaleoTool::CharacterUpGrade() {
    if (!CanCharacterUpGrade()) {
        Log::Info("KaleoTool: the character level is at its top, " +
                  std::to_string(kMaxCharacterLv));
        return;
    }
    // No saturation is needed, as the check above leaves the level below 500.
    Store(kCharacterLv, GetCharacterLv() + 1);
    EventManager::Instance().DispatchClientEvent(ClientEventType::AddPeople, {});
}

int KaleoTool::GetCharacterUpGradeCostByLevel(int level) {
    // Level 3 costs 300; level 30000000 would give 3000000000 and is held at 2147483647.
    return Saturate(int64_t{level} * 100);
}

int KaleoTool::GetCharacterAddCountByLevel(int level) {
    // The first level adds nobody and level 5 adds 4.
    return Saturate(int64_t{level} - 1);
}

int KaleoTool::GetCoinLv() {
    return StoredValues::ReadInt(kCoinLv, 1);
}

void KaleoTool::CoinUpGrade() {
    Store(kCoinLv, Saturate(int64_t{GetCoinLv()} + 1));
}

int KaleoTool::GetCoinUpGradeByLv(int level) {
    return Saturate(int64_t{level} * 100);
}

int KaleoTool::GetCoinCountByLv(int level) {
    // Level 1 gives 0 and level 2 gives 2, so the result is never 1.
    return level == 1 ? 0 : level;
}

int KaleoTool::GetCurrentLv() {
    return StoredValues::ReadInt(kLvlCount, 1);
}

int KaleoTool::GetCurrentLevel() {
    return StoredValues::ReadInt(kLvlCount, 1);
}

int KaleoTool::GetCurrentSkinIndex() {
    return StoredValues::ReadInt(kSkinIndex, 0);
}

void KaleoTool::SetCurrentSkinIndex(int index) {
    Store(kSkinIndex, index);
}

int KaleoTool::GetRandomIndex() {
    skinsIndexList.clear();
    skinsIndexList = {0, 1, 2, 3, 4, 5, 6};
    auto current = std::find(skinsIndexList.begin(), skinsIndexList.end(), GetCurrentSkinIndex());
    // A stored skin is read as 0 to 6, so one entry is removed and six remain. With skin 2 in use,
    // position 2 of the rest is skin 3.
    if (current != skinsIndexList.end()) skinsIndexList.erase(current);
    int r = Random::Range(0, static_cast<int>(skinsIndexList.size()));
    return skinsIndexList[static_cast<size_t>(r)];
}

bool KaleoTool::CanFreeChangeColor() {
    // True at counts 0, 1 and 2.
    return StoredValues::ReadInt(kChangeColorCount, 0) < 3;
}

void KaleoTool::SetChangeColorCount() {
    Store(kChangeColorCount, Saturate(int64_t{StoredValues::ReadInt(kChangeColorCount, 0)} + 1));
}

bool KaleoTool::CanOpenChest() {
    return GetChestCount < 3;
}

bool KaleoTool::SetSignSelected() {
    return SetSignSelectedFor(Version::IsXiaoMi(), Version::Is233());
}

bool KaleoTool::SetTryBuffSelected() {
    return SetTryBuffSelectedFor(Version::IsXiaoMi(), Version::Is233());
}

bool KaleoTool::SetSignSelectedFor(bool isXiaoMi, bool is233) {
    if (!isXiaoMi) return is233;
    if (StoredValues::ReadInt(kSetSignSelected, 0) != 0) return true;
    // The first call stores 1 and returns false; later calls find it and return true.
    Store(kSetSignSelected, 1);
    return false;
}

bool KaleoTool::SetTryBuffSelectedFor(bool isXiaoMi, bool is233) {
    if (!isXiaoMi) return is233;
    int32_t n = StoredValues::ReadInt(kSetTryBuffSelected, 0);
    // Counts 0 to 5 return false and store 1 to 6, so the seventh call is the first to return
    // true.
    if (n > 5) return true;
    Store(kSetTryBuffSelected, n + 1);
    return false;
}

}  // namespace crowdrun
