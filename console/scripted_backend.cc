/*
 * Plays a prepared key list to the console code and records what that code does in return. Present
 * overwrites one kept screen, and WaitKey copies that screen and the present count before it hands
 * out the next key. The other output calls append text to one shared event list, so their relative
 * order can be checked.
 */
#include "console/scripted_backend.h"

#include <unistd.h>

#include <cstring>

std::string ScreenShot::Row(int y) const {
  std::string row;
  if (y < 1 || y > ScreenRows) return row;
  for (int x = 1; x <= ScreenColumns; x++) row += char(Char(x, y));
  return row;
}

std::string ScreenShot::Attrs(int y) const {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string attrs;
  if (y < 1 || y > ScreenRows) return attrs;
  for (int x = 1; x <= ScreenColumns; x++) {
    uint8_t a = Attr(x, y);
    // High four bits first: attribute 0x1F becomes "1F".
    attrs += Hex[a >> 4];
    attrs += Hex[a & 15];
  }
  return attrs;
}

ScriptedBackend::ScriptedBackend(std::vector<Key> keys) : keys_(keys.begin(), keys.end()) {}

void ScriptedBackend::AddMouse(const MouseEvent& report) { keys_.push_back({Key::Mouse, report}); }

void ScriptedBackend::Add(std::vector<Key> keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }

void ScriptedBackend::Type(const std::string& text) {
  // Through uint8_t, so a byte above 127 does not turn negative where char is signed.
  for (char c : text) keys_.push_back(CharKey(uint8_t(c)));
}

void ScriptedBackend::Present(const uint8_t* cells, int cursorColumn, int cursorRow) {
  std::memcpy(last.cells.data(), cells, ScreenBytes);
  last.cursorColumn = cursorColumn;
  last.cursorRow = cursorRow;
  presents++;
}

KeyEvent ScriptedBackend::WaitKey() {
  // Kept also for the read past the script, so a test can see the screen the program ended on.
  atKey.push_back(last);
  presentsAtKey.push_back(presents);
  // keysRead stays put here, so Done() remains true and a further read throws again, after adding
  // one more screen.
  if (keysRead >= keys_.size()) throw ScriptEnded();
  return keys_[keysRead++];
}

void ScriptedBackend::Pause(unsigned ms) { events.push_back("delay " + std::to_string(ms)); }

void ScriptedBackend::Tone(unsigned hz) { events.push_back(hz == 0 ? "nosound" : "sound " + std::to_string(hz)); }

void ScriptedBackend::Bell() { events.push_back("bell"); }

int ScriptedBackend::RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::string event = "exec " + program;
  for (const std::string& a : args) event += " " + a;
  events.push_back(event);
  ProgramStart start{program, args, ""};
  char buf[4096];
  // Taken before onRun, which may change directory; stays empty if getcwd fails.
  if (getcwd(buf, sizeof buf)) start.directory = buf;
  programs.push_back(start);
  if (onRun) onRun(start);
  return startError;
}

void ScriptedBackend::ShowOnNormalScreen(std::string_view line) { events.push_back("line " + std::string(line)); }

int ScriptedBackend::Count(const std::string& event) const {
  int n = 0;
  // Whole strings must match: "sound" does not count "sound 440".
  for (const std::string& e : events) n += e == event;
  return n;
}

ScreenShot CurrentScreen() {
  ScreenShot shot;
  std::memcpy(shot.cells.data(), VideoMemory(), ScreenBytes);
  shot.cursorColumn = CursorScreenColumn();
  shot.cursorRow = CursorScreenRow();
  return shot;
}

ScriptedConsole::ScriptedConsole(std::vector<Key> keys) : backend(std::move(keys)) {
  ResetConsole();
  SetConsoleBackend(&backend);
}

// Runs before the backend member is destroyed, so the console is not left pointing at it.
ScriptedConsole::~ScriptedConsole() { SetConsoleBackend(nullptr); }
