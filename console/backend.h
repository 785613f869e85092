// The platform seam: what presents the console's screen and feeds it keys.
// A real terminal back end, a scripted one for tests and a null one for runs
// without a terminal stand behind it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Shows the 80 x 25 cells (character, attribute pairs) with the cursor at the 0-based screen position.
  virtual void Present(const uint8_t* cells, int cursorColumn, int cursorRow) = 0;
  // Waits for the next key or mouse report. The console presents before it calls this.
  virtual KeyEvent WaitKey() = 0;
  // Shows the screen as the console is about to wait for a key. A back end that already has
  // keys waiting may leave it to the wait, so that keys that come faster than frames are all
  // acted on before the screen is shown again.
  virtual void PresentBeforeKey(const uint8_t* cells, int cursorColumn, int cursorRow) {
    Present(cells, cursorColumn, cursorRow);
  }
  // Waits ms milliseconds (the console presents first).
  virtual void Pause(unsigned ms) = 0;
  // Speaker on at hz; 0 turns it off.
  virtual void Tone(unsigned hz) = 0;
  // The bell: character 7 written to the console.
  virtual void Bell() = 0;
  // Hands the terminal to program (name used as given, never searched along PATH), waits, takes it
  // back. Returns 0 when the program started, else the errno of the failed start.
  virtual int RunProgram(const std::string& program, const std::vector<std::string>& args) = 0;
  // Writes one line on the terminal's normal screen, where started programs draw, leaving the
  // program's screen for it until the next present (without a terminal: on standard error).
  virtual void ShowOnNormalScreen(std::string_view line) = 0;
  // True when a present is due during long drawing (the back end keeps the clock).
  virtual bool PresentDue() = 0;
  // Gives the terminal back for good (idempotent); nothing is shown afterwards.
  virtual void Shutdown() = 0;
};
