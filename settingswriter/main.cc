/*
 * Runs the settings writer on the process's arguments and standard streams.
 */
#include <iostream>

#include "settingswriter/settingswriter.h"

int main(int argc, char** argv) { return SettingsWriterMain(argc, argv, std::cout, std::cerr); }
