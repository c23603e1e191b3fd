/*
 * Holds a scene load in progress together with the screen and slider that display it; a load is
 * started by level count or by scene name.
 */
#pragma once
// A loading screen with a progress bar for moving on to the next level.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace crowdrun {

class Slider;

class loadingScrene_OnNext : public Behaviour {
    CROWDRUN_COMPONENT(loadingScrene_OnNext)
public:
    // Saved counts 0 to 19 follow the fixed order.
    static constexpr int kOrderedLevels = 20;

    Ref<GameObject> loadingscrene;
    bool showAd = false;
    std::string SceneName;
    Ref<Slider> slider;

    void Fields(FieldVisitor& v) override;
    void DeclareMethods(MethodTable& t) override;
    void OnUpdate() override;

    void NextSceneSingle();
    void NextScene(const std::string& sceneName);

    static int32_t loadsStarted() { return NumAdCount; }
    const std::shared_ptr<AsyncOperation>& operation() const { return loadingOpration; }

private:
    void ShowScreen();

    // Static, so it is shared by all instances and outlives a scene change; NextScene alone raises
    // it.
    static inline int32_t NumAdCount = 0;
    // Null until the first load starts, and replaced by each later one.
    std::shared_ptr<AsyncOperation> loadingOpration;
    float progress = 0;
};

}  // namespace crowdrun
