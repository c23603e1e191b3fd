// libFuzzer target: any text in a scene file or a prefab file, read with every component type
// of the game registered and the shipped prefabs at hand.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
        // One read first, so that every static the object lifecycle uses exists before the
        // exit hook below: the hook's engine teardown must run before their destructors.
        crowdrun::ReadSceneText(engine, R"({"objects": [{"name": "Warm", "components": [
            {"type": "RectTransform"}, {"type": "MeshFilter"}]}]})");
    }
    crowdrun::Engine engine;
};

World* g_world = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_world) {
        g_world = new World;
        // The prefab templates the asset cache keeps belong to this engine; it goes at exit
        // before the cache does, so no template outlives the statics it was made with.
        std::atexit([] {
            delete g_world;
            g_world = nullptr;
        });
    }
    crowdrun::ReadSceneText(g_world->engine,
                            std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
