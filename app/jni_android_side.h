#pragma once
// `crowdrun --sdk jni`: the game's Android side in a desktop JVM (the bridge's Java classes,
// the host activity and channel SDK), held from the start of the game to its end.
#include <string>

namespace crowdrun {

// False, with a one-line reason, when this build has no JNI bridge or no JVM can be started.
bool StartJniAndroidSide(std::string& error);
void StopJniAndroidSide();

}  // namespace crowdrun
