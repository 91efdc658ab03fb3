#include "RemoveOnSignal.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace korvane {

namespace {

constexpr std::array<int, 3> kTerminationSignals = {SIGINT, SIGTERM, SIGHUP};

// One registered name. State goes 0 (free) -> 1 (being written, not read by
// the handler) -> 2 (a name the handler removes) -> 0.
struct TSlot {
  std::atomic<int> State{0};
  char Path[PATH_MAX]{};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

// A handful of saves at once is plenty: one per thread that saves.
// Initialised at compile time: zero bytes the program's start never touches
// (filled at run time, the 64 KiB would cost a page fault every 4 KiB at
// every start of korvane-cli).
constinit std::array<TSlot, 16> gSlots;

void RemoveRegisteredFiles(int Signal) {
  const int savedErrno = errno;
  for (TSlot& slot : gSlots) {
    if (slot.State.load() == 2) ::unlink(slot.Path);
  }
  // The signal's own action: the default one (the handler is only installed
  // over it), taken once this handler returns and the signal is unblocked.
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  ::sigaction(Signal, &defaultAction, nullptr);
  ::raise(Signal);
  errno = savedErrno;
}

void InstallHandlers() {
  for (int signal : kTerminationSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0) continue;
    const bool isDefault = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL;
    if (!isDefault) continue;
    struct sigaction action {};
    action.sa_handler = RemoveRegisteredFiles;
    sigemptyset(&action.sa_mask);
    // Each of the three waits while the handler for another one runs.
    for (int other : kTerminationSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

TRemoveOnSignal::TRemoveOnSignal(const std::filesystem::path& Path) {
  // Looked at every time: a program may have given a signal its default
  // action back since the last save.
  InstallHandlers();
  std::error_code error;
  const std::string absolute = std::filesystem::absolute(Path, error).string();
  if (error || absolute.size() >= PATH_MAX) return;
  for (std::size_t i = 0; i < gSlots.size(); ++i) {
    int expected = 0;
    if (!gSlots[i].State.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(gSlots[i].Path, absolute.c_str(), absolute.size() + 1);
    gSlots[i].State.store(2);
    FSlot = static_cast<int>(i);
    return;
  }
}

TRemoveOnSignal::~TRemoveOnSignal() {
  if (FSlot >= 0) gSlots[static_cast<std::size_t>(FSlot)].State.store(0);
}

TTerminationSignalsHeld::TTerminationSignalsHeld() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : kTerminationSignals) sigaddset(&signals, signal);
  FHeld = ::pthread_sigmask(SIG_BLOCK, &signals, &FPrevious) == 0;
}

TTerminationSignalsHeld::~TTerminationSignalsHeld() {
  if (FHeld) ::pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr);
}

}  // namespace korvane
