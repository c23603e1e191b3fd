// libFuzzer target: any text in a scene file or a prefab file, read with every component type
// of the game registered and the shipped prefabs at hand.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/game_registration.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/asset.h"
#include "platform/scene/scene_file.h"
#include "tests/fuzz/scene_text_reader.h"

namespace {

struct World {
    World() {
        crowdrun::Log::SetConsoleEnabled(false);
        crowdrun::AssetRegistry::SetAssetsRoot(CROWDRUN_ASSETS_DIR);
        crowdrun::RegisterGameComponents();
        crowdrun::InstallJsonScenes();
    }
    crowdrun::Engine engine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* world = new World;  // kept to the end: nothing to tear down between runs
    crowdrun::ReadSceneText(world->engine,
                            std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
