// The viewer's main program: opening effect, settings, command line and file
// checks, the topic menu, closing effect.
#pragma once

#include <string>
#include <vector>

#include "console/toolkit.h"

// Saves the DOS screen into state, plays the growing-window effect, paints the background and title.
void PlayOpeningEffect(WindowState& state);
// Plays the shrinking-window effect and gives back the screen and console state saved in state.
void PlayClosingEffect(WindowState& state);
// Runs the viewer with its command line; returns the exit code.
int ViewerMain(int argc, char** argv);
// The three lines an early exit (code 1 or 2) leaves on the screen; none for other codes.
std::vector<std::string> ViewerExitLines(int code);
