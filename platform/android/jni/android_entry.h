#pragma once
// The phone's side of start-up: the JVM reaches the native library through JNI_OnLoad (which
// keeps the VM), and the game's thread then makes the JNI bridge the process's AndroidBridge.
#include <string>

namespace crowdrun {

// On the game's thread (SDL's main thread, a Java thread), before the first scene. False,
// with the reason, when the library was not loaded by a JVM or the game's classes are missing.
bool InstallPhoneBridge(std::string& error);

}  // namespace crowdrun
