/*
 * Starts scene loads in the background and shows their progress. Both entry points turn the
 * loading screen on first and then store the operation, which OnUpdate polls for the slider. The
 * level choice depends on the saved level count.
 */
#include "gameplay/loading_screne_on_next.h"

#include "core/event_manager.h"
#include "core/kaleo_tool.h"
#include "core/stored_values.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/storage/prefs.h"
#include "platform/ui/selectable.h"

namespace crowdrun {

void loadingScrene_OnNext::Fields(FieldVisitor& v) {
    v("loadingscrene", loadingscrene);
    v("showAd", showAd);
    v("SceneName", SceneName);
    v("slider", slider);
}

void loadingScrene_OnNext::DeclareMethods(MethodTable& t) {
    t.Add<&loadingScrene_OnNext::NextSceneSingle>("NextSceneSingle");
    t.Add<&loadingScrene_OnNext::NextScene>("NextScene");
}

void loadingScrene_OnNext::ShowScreen() {
    if (loadingscrene) {
        loadingscrene->SetActive(true);
    } else {
        // A missing screen is only reported; the caller goes on to load the scene.
        Log::Warning("loadingScrene_OnNext: no loading screen (loadingscrene) set");
    }
}

void loadingScrene_OnNext::NextSceneSingle() {
    int32_t n = StoredValues::ReadInt(KaleoTool::kLvlCount, 0);
    int index;
    // Below kOrderedLevels the saved count decides the scene; from there on it is drawn at random.
    if (n < kOrderedLevels) {
        ShowScreen();
        index = n + 2;
    } else {
        index = Random::Range(2, SceneManager::numberedSceneCount());
        ShowScreen();
    }
    loadingOpration = SceneManager::LoadSceneAsync(index);
    EventManager::Instance().DispatchClientEvent(ClientEventType::StopShowBanner, {});
}

void loadingScrene_OnNext::NextScene(const std::string& sceneName) {
    NumAdCount++;
    ShowScreen();
    loadingOpration = SceneManager::LoadSceneAsync(sceneName);
}

void loadingScrene_OnNext::OnUpdate() {
    if (!loadingscrene || !loadingscrene->activeInHierarchy()) return;
    // A finished operation is no longer read, so the slider keeps the last value it was given.
    if (!loadingOpration || loadingOpration->isDone()) return;
    progress = loadingOpration->progress();
    if (Slider* bar = slider.Get()) bar->SetValue(progress);
}

}  // namespace crowdrun
