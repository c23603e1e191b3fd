/*
 * OnCreate asks SceneManager to keep the owning object through scene loads.
 */
#include "core/keep_across_scenes.h"

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace crowdrun {

void KeepAcrossScenes::OnCreate() {
    SceneManager::DontDestroyOnLoad(gameObject());
}

}  // namespace crowdrun
