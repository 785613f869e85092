// A console back end for fuzz targets: presents nothing, and turns the run-time
// error stop (which gives the terminal back before it exits) into a crash, so
// that libFuzzer reports it with a stack trace and keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "console/backend.h"
#include "console/console.h"

class FuzzBackend : public ConsoleBackend {
 public:
  void Present(const uint8_t* cells, int, int) override {
    // Reading every cell lets AddressSanitizer check the screen the console hands over.
    unsigned sum = 0;
    for (int i = 0; i < ScreenBytes; i++) sum += cells[i];
    presentedSum += sum;
  }
  KeyEvent WaitKey() override { Fail("a key read"); }
  void Pause(unsigned) override {}
  void Tone(unsigned) override {}
  void Bell() override {}
  int RunProgram(const std::string&, const std::vector<std::string>&) override { Fail("a program start"); }
  void ShowOnNormalScreen(std::string_view) override { Fail("a line on the normal screen"); }
  bool PresentDue() override { return false; }
  void Shutdown() override { Fail("the run-time error stop"); }

  unsigned presentedSum = 0;

 private:
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s was reached\n", what);
    std::abort();
  }
};

// Installs one FuzzBackend for the whole process.
inline void InstallFuzzBackend() {
  static FuzzBackend backend;
  if (GetConsoleBackend() != &backend) SetConsoleBackend(&backend);
}
