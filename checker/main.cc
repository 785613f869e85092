#include <iostream>

#include "checker/check.h"
#include "console/runerror.h"

int main(int argc, char** argv) {
  // No console is started: the checker prints plain text and needs no terminal.
  InstallOutOfMemoryStop();
  return CheckerMain(argc, argv, std::cout, std::cerr);
}
