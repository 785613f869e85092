// The viewer's three built-in help pages.
#pragma once

#include <cstdint>

#include "console/console.h"

// The 4000-byte image of page n (1 to 3), built once.
const uint8_t* HelpPageImage(int n);
// Shows the pages until Esc or the key after page 3; gives the screen back as it was.
void ShowBuiltInHelp();
