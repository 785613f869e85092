/*
 * Handles --help and --version before the console starts, then leaves the work to BuilderMain.
 */
#include "console/platform.h"
#include "console/runerror.h"
#include "indexer/builder.h"
#include "indexer/usage.h"

int main(int argc, char** argv) {
  ExitOnInfoOption(argc, argv, BuilderUsage, BuilderVersion);
  StartConsole();
  return BuilderMain(argc, argv);
}
