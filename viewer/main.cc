#include <cstdlib>
#include <string_view>

#include "console/platform.h"
#include "console/runerror.h"
#include "viewer/messages.h"
#include "viewer/pageview.h"
#include "viewer/startup.h"

int main(int argc, char** argv) {
  // Before the console starts: the answer goes to standard output, and no screen or settings file is touched.
  ExitOnInfoOption(argc, argv, ViewerUsage, ViewerVersion);
  // QUENDRIX_LINKS=1 starts the run with the link words shown, as F2 shows them.
  const char* links = std::getenv("QUENDRIX_LINKS");
  LinkWordsShown = links != nullptr && std::string_view(links) == "1";
  StartConsole(true);
  int code = ViewerMain(argc, argv);
  std::vector<std::string> lines = ViewerExitLines(code);
  if (!lines.empty()) {
    for (std::string& note : ViewerExitNotes(code, argc, argv)) lines.push_back(std::move(note));
    ExitWithLines(code, lines, true);
  }
  ShutdownConsole();
  WriteEndNote();
  return code;
}
