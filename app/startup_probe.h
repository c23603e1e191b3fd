#pragma once
// The start-up benchmark's probe: is the main menu interactive yet, and how long did it take?
#include <string>

namespace crowdrun {

// True once the main menu's start button is active, interactable and the topmost UI at its
// centre, so that a tap there would start the run. Asks, never taps.
bool MainMenuInteractive();

// Seconds since this process started (its first static initialisation).
double SecondsSinceStart();

}  // namespace crowdrun
