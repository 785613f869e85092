#include "console/platform.h"
#include "indexer/builder.h"

int main(int argc, char** argv) {
  StartConsole();
  return BuilderMain(argc, argv);
}
