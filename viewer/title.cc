/*
 * Holds the viewer's title as one fixed string, returned by value.
 */
#include "viewer/title.h"

std::string ViewerTitle() { return "Quendrix V3.3  -  Hypertext Help for Text Screens"; }
