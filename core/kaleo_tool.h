#pragma once
// The player's progress and the economy rules, kept in the settings store (Prefs). Every
// operation that writes saves at once. Absent keys read as their defaults, and every value is
// read through StoredValues (core/stored_values.h), which keeps it within what the game can
// reach; coin and level arithmetic saturates at the int32 limits instead of wrapping.
#include <cstdint>
#include <vector>

namespace crowdrun {

class KaleoTool {
public:
    KaleoTool() = delete;

    // Settings keys; "lvlCount" is also read directly by the level flow with a default of 0.
    static constexpr const char* kGameCoin = "GameCoin";
    static constexpr const char* kLvlCount = "lvlCount";
    static constexpr const char* kCharacterLv = "CharacterLv";
    static constexpr const char* kCoinLv = "CoinLv";
    static constexpr const char* kSkinIndex = "SkinIndex";
    static constexpr const char* kChangeColorCount = "ChangeColorCount";
    static constexpr const char* kSetTryBuffSelected = "SetTryBuffSelected";
    static constexpr const char* kSetSignSelected = "SetSignSelected";
    static constexpr int kSkinCount = 7;
    // The largest character level, and so the largest crowd a run starts with: the upgrade
    // stops here, and a stored level above it reads as this.
    static constexpr int32_t kMaxCharacterLv = 500;

    // In memory only, from process start.
    static inline int32_t ADTime = 0;
    static inline int32_t GetChestCount = 0;
    static inline std::vector<int32_t> skinsIndexList;
    static inline int32_t WinCoin = 0;

    static int GetCoin();
    // `count` may be negative (spending); the balance never goes below 0. Always dispatches
    // RefeshCoin, changed or not.
    static void AddCoin(int count);

    static int GetCharacterLv();
    // Raises the level and dispatches AddPeople; the caller pays first with AddCoin. At
    // kMaxCharacterLv it logs and changes nothing.
    static void CharacterUpGrade();
    static bool CanCharacterUpGrade();
    static int GetCharacterUpGradeCostByLevel(int level);
    static int GetCharacterAddCountByLevel(int level);

    static int GetCoinLv();
    static void CoinUpGrade();
    static int GetCoinUpGradeByLv(int level);
    static int GetCoinCountByLv(int level);

    static int GetCurrentLv();
    static int GetCurrentLevel();

    static int GetCurrentSkinIndex();
    static void SetCurrentSkinIndex(int index);
    // A skin index other than the current one; not stored.
    static int GetRandomIndex();

    static bool CanFreeChangeColor();
    static void SetChangeColorCount();
    static bool CanOpenChest();

    // Channel toggles: on XiaoMi builds a one-time and a six-times counted flag; elsewhere
    // they report Is233() and write nothing.
    static bool SetSignSelected();
    static bool SetTryBuffSelected();
    // The same rules for given channel flags, so every channel can be checked in one build.
    static bool SetSignSelectedFor(bool isXiaoMi, bool is233);
    static bool SetTryBuffSelectedFor(bool isXiaoMi, bool is233);
};

}  // namespace crowdrun
