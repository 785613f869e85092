// The viewer's title line, shown on row 25 of its full screens.
#pragma once

#include <string>

// "Quendrix V3.3" followed by the notice.
std::string ViewerTitle();
