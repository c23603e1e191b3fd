#pragma once
// The crowd controller on the crowd root: spawns and removes runners, applies the gates,
// shows the counter, watches for an empty crowd and pays the level's reward at the finish.
//
// The crowd is allInstObj: the leading runner (the root's first child) first, then runners in
// spawn order. Runners that reach the finish are destroyed there but stay in the list, so its
// length at the end is the number that finished.
//
// Once the loss panel shows, the run is over for good: the root stops, gates, obstacles and
// the finish no longer act on it and nothing is paid; only the loss panel's buttons lead on.
#include <cstdint>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "platform/math/vec.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace crowdrun {

class TextMesh;

class Player_increas_dec : public Behaviour, public IClientEventListener {
    CROWDRUN_COMPONENT(Player_increas_dec)
public:
    static constexpr float kLossCheckDelay = 0.4f;
    static constexpr float kCounterFontSize = 7.1f;
    static constexpr float kSpawnSpread = 3.0f;
    static constexpr float kMultiplySpread = 2.0f;
    static constexpr int kOrderedLevels = 20;

    Ref<GameObject> man;
    Ref<GameObject> lossScrene;
    Ref<SkinnedMeshRenderer> render;
    AssetRef<Material> mater;
    Ref<TextMesh> text;
    Ref<GameObject> splashImage;
    Ref<GameObject> winPanel;

    void Fields(FieldVisitor& v) override;
    void DeclareMethods(MethodTable& t) override;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnTriggerExit(Collider& other) override;
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;

    void AddPeople();
    void InitPeople();
    void updateText();
    void lossScreneOn();
    void RemoveElements(GameObject* item);
    void listcheck();
    void UpdateVevlTxt();
    void UpdateCoin(int num);

    // Level end.
    void openWinPanel();
    void rewardDouble();
    void loadRandScene();
    void ReloadSameScene();

    // Read-only views for the level flow, the bot and tests.
    int crowdCount() const { return static_cast<int>(allInstObj.size()); }
    const std::vector<Ref<GameObject>>& crowd() const { return allInstObj; }
    Vec3 lastOffset() const { return offset; }
    int32_t purgedCount() const { return countItemEmpty; }
    bool winPaid() const { return check; }
    bool runLost() const { return lost_; }

private:
    void SpawnOne(float xRange);
    void ApplySkin(int index);
    void RemoveLast();
    void SetWinPanelCoins(int64_t amount);
    void UpdateCoinTxt();
    void EndLostRun();

    Vec3 offset{};
    std::vector<Ref<GameObject>> allInstObj;
    int32_t countItemEmpty = 0;
    bool check = false;
    bool lost_ = false;
    bool warnedNoCounter_ = false;
    bool warnedNoTemplate_ = false;
};

}  // namespace crowdrun
