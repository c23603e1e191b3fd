#pragma once
// What the game asks of the running application that the engine layer does not say itself.
#include <string>

namespace crowdrun {

class Application {
public:
    Application() = delete;

    // The folder of the game's own files: the settings store's folder (CROWDRUN_DATA_DIR,
    // else $XDG_DATA_HOME/crowdrun, else ~/.local/share/crowdrun).
    static std::string persistentDataPath();
};

}  // namespace crowdrun
