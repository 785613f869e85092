// The program's process: the signals that end it, the child programs it starts and
// waits for, and whether a stop signal can stop it.
#pragma once

#include <string>
#include <vector>

// Every signal whose default action ends the process (the terminating and the core-dumping
// ones, real-time signals included), SIGKILL and SIGXFSZ excepted; ends with 0.
const int* EndingSignals();

// Ignores SIGXFSZ, so that a write past the file size limit fails with EFBIG instead of
// killing the program; programs started later get the action the program started with.
void IgnoreFileSizeSignal();

// Starts program (execve, argv[0] the program name, the environment passed on; never searched
// along PATH) and waits for it with SIGINT and SIGQUIT ignored. Returns 0 when it started, else
// the errno of the failed start (ENOENT for a missing program, EACCES for one not executable, ...).
int RunChildProgram(const std::string& program, const std::vector<std::string>& args);

// Async-signal-safe: true while a child program started by RunChildProgram runs.
bool ChildProgramRunning();

// Async-signal-safe, for a handler of a signal that ends the program: while a child program
// runs, sends it sig and waits until it ends, at most ChildGraceMs. True when a child was running.
bool PassSignalToChild(int sig);
constexpr int ChildGraceMs = 2000;

// True when the kernel would discard a stop signal sent to this process group: the group is
// orphaned (no member has a parent in another group of the same session), so no job control
// can continue it. False when that cannot be found out.
bool StopSignalWouldBeDiscarded();
