#pragma once

// Temporary files that a signal must not leave behind. While a save has a
// temporary file under a name, SIGINT, SIGTERM or SIGHUP (Ctrl+C, kill, a
// closed terminal) would end the process and leave the file there; a
// TRemoveOnSignal for its name makes the handler remove it first.
//
// The handler is installed for each of the three signals whenever a name
// is registered, where the signal has its default action at that moment: an ignored signal stays ignored, and a handler
// of the program's own is left in place (its temporary files are then its own concern). The handler removes every
// registered name, then lets the signal take its default action, so the process ends as it would have. It uses only
// async-signal-safe calls.

#include <signal.h>

#include <filesystem>

namespace korvane {

class TRemoveOnSignal final {
public:
  // Registers Path (made absolute against the current folder). A path too
  // long to keep, or more files at once than there is room for, goes
  // unregistered: the save still works, the signal just leaves the file.
  explicit TRemoveOnSignal(const std::filesystem::path& Path);
  ~TRemoveOnSignal();

  TRemoveOnSignal(const TRemoveOnSignal&) = delete;
  TRemoveOnSignal& operator=(const TRemoveOnSignal&) = delete;

private:
  int FSlot = -1;
};

// Holds SIGINT, SIGTERM and SIGHUP back in this thread for its lifetime, so
// that a file and its registration come into being together: a signal that
// arrives meanwhile is delivered when the scope ends.
class TTerminationSignalsHeld final {
public:
  TTerminationSignalsHeld();
  ~TTerminationSignalsHeld();

  TTerminationSignalsHeld(const TTerminationSignalsHeld&) = delete;
  TTerminationSignalsHeld& operator=(const TTerminationSignalsHeld&) = delete;

private:
  bool FHeld = false;
  sigset_t FPrevious;  // the thread's signal mask before
};

}  // namespace korvane
