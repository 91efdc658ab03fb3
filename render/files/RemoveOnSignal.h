#pragma once

// Temporary files that a signal must not leave behind. While a save has a
// temporary file under a name, SIGINT, SIGTERM or SIGHUP (Ctrl+C, kill, a
// closed terminal) would end the process and leave the file there; a
// TRemoveOnSignal that created the file makes the handler remove it first.
//
// The handler is installed for each of the three signals whenever a file is
// created this way, where the signal has its default action at that moment:
// an ignored signal stays ignored, and a handler of the program's own is left
// in place (its temporary files are then its own concern). The handler
// removes every registered name, then lets the signal take its default
// action, so the process ends as it would have. It uses only
// async-signal-safe calls.
//
// Any thread may save, and any thread may take the signal. So that no file
// exists unregistered whichever thread the handler runs in, creating a file
// and registering its name are one step, and so is taking a name off the
// list: the three signals are held back in the thread taking the step, and
// a handler running in another thread waits until every step under way has
// ended before it removes anything. Once the handler has begun, no step
// starts: a file is not created any more (its creation fails with EINTR),
// and names stay registered. There is no limit on how many files are
// registered at once.

#include <filesystem>
#include <functional>

namespace korvane {

class TRemoveOnSignal final {
public:
  TRemoveOnSignal() = default;
  // Takes the name off the list (the file itself is left as it is).
  ~TRemoveOnSignal() { Release(); }

  TRemoveOnSignal(const TRemoveOnSignal&) = delete;
  TRemoveOnSignal& operator=(const TRemoveOnSignal&) = delete;

  // Creates a file at Path with Make, which gives 0 when it made the file
  // there and an errno value when it did not, and registers Path (made
  // absolute against the current folder) when the file was made, as one
  // step. Gives what Make gave, or EINTR without calling Make while the
  // process is being ended by one of the signals. A name already registered
  // by this object is taken off first.
  int Create(const std::filesystem::path& Path, const std::function<int()>& Make);

  // Takes the registered name off the list, if any.
  void Release();

private:
  long FSlot = -1;
};

}  // namespace korvane
