#include "console/platform.h"
#include "console/runerror.h"
#include "viewer/startup.h"

int main(int argc, char** argv) {
  StartConsole();
  int code = ViewerMain(argc, argv);
  std::vector<std::string> lines = ViewerExitLines(code);
  if (lines.size() == 3) ExitWithLines(code, {lines[0], lines[1], lines[2]}, true);
  ShutdownConsole();
  return code;
}
