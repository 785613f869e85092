// A back end for tests: keys from a list, every bell, tone, delay and program
// start recorded, no real waiting, and the screen at every key read kept.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/console.h"

// Thrown when the program reads past the end of the script.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the program read a key past the end of the script") {}
};

// The screen as presented: cells and cursor.
struct ScreenShot {
  std::array<uint8_t, ScreenBytes> cells{};
  int cursorColumn = 0;  // 0-based screen position
  int cursorRow = 0;

  // Row y (1-based) as text, characters only.
  std::string Row(int y) const;
  // Row y's attribute bytes as two hex digits a cell, e.g. "1F1F...".
  std::string Attrs(int y) const;
  uint8_t Char(int x, int y) const { return cells[((y - 1) * ScreenColumns + (x - 1)) * 2]; }
  uint8_t Attr(int x, int y) const { return cells[((y - 1) * ScreenColumns + (x - 1)) * 2 + 1]; }
};

// A recorded program start.
struct ProgramStart {
  std::string program;
  std::vector<std::string> args;
  std::string directory;  // the current directory when it started
};

class ScriptedBackend : public ConsoleBackend {
 public:
  explicit ScriptedBackend(std::vector<Key> keys = {});
  // Appends a mouse report to the script.
  void AddMouse(const MouseEvent& report);
  // Appends keys to the script.
  void Add(std::vector<Key> keys);
  // Appends the characters of text as character keys.
  void Type(const std::string& text);

  void Present(const uint8_t* cells, int cursorColumn, int cursorRow) override;
  KeyEvent WaitKey() override;
  void Pause(unsigned ms) override;
  void Tone(unsigned hz) override;
  void Bell() override;
  int RunProgram(const std::string& program, const std::vector<std::string>& args) override;
  void ShowOnNormalScreen(std::string_view line) override;
  bool PresentDue() override { return alwaysDue; }
  void Shutdown() override { shutdowns++; }

  // What the console did, in order: "bell", "sound 1200", "nosound", "delay 2000", "exec PROGRAM",
  // "line TEXT" (a line on the normal screen).
  std::vector<std::string> events;
  std::vector<ProgramStart> programs;
  // The screen presented before key n was read (n from 0; one more for the read past the
  // script), and the last one presented.
  std::vector<ScreenShot> atKey;
  // The presents made before key n was read (as atKey).
  std::vector<int> presentsAtKey;
  // True: a present is always due, so that any present during long work is seen.
  bool alwaysDue = false;
  ScreenShot last;
  size_t keysRead = 0;
  int presents = 0;
  int shutdowns = 0;
  // Called when a program is run, so a test can act as the program.
  void (*onRun)(const ProgramStart&) = nullptr;
  // What RunProgram returns: 0, or the errno of a start that fails.
  int startError = 0;

  // How many times event appears in events.
  int Count(const std::string& event) const;
  // True when every key of the script was read.
  bool Done() const { return keysRead == keys_.size(); }

 private:
  std::vector<KeyEvent> keys_;
};

// The live screen (video memory and cursor) as a ScreenShot.
ScreenShot CurrentScreen();

// Installs a fresh console on backend for one test and removes it afterwards.
struct ScriptedConsole {
  explicit ScriptedConsole(std::vector<Key> keys = {});
  ~ScriptedConsole();
  ScriptedBackend backend;
};
