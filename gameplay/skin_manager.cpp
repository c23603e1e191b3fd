/*
 * Keeps the runners' skin list alive across scene loads and hands out materials by checked index.
 */
#include "gameplay/skin_manager.h"

#include <string>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace crowdrun {

void SkinManager::OnCreate() {
    // An instance created later takes over the shared reference; the earlier one is not destroyed
    // here.
    _instance = this;
    SceneManager::DontDestroyOnLoad(gameObject());
}

AssetRef<Material> SkinManager::GetMaterial(int index) const {
    if (!HasMaterial(index)) {
        Log::Error("SkinManager: skin index " + std::to_string(index) + " is outside the " +
                   std::to_string(skiens.size()) + " skins");
        return {};
    }
    return skiens[static_cast<size_t>(index)];
}

}  // namespace crowdrun
