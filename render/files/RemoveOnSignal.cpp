#include "RemoveOnSignal.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

namespace korvane {

namespace {

constexpr std::array<int, 3> kTerminationSignals = {SIGINT, SIGTERM, SIGHUP};

// How many threads are taking a step (creating and registering a file, or
// taking a name off); the handler waits for none.
std::atomic<int> gSteps{0};
// Set by the handler: no step starts any more.
std::atomic<bool> gEnding{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler reads them");

// Between the threads that take steps at the same time; never taken by the
// handler, which reads the names only when no step is under way.
std::mutex gNamesLock;
// The registered names, an empty one a free place. Made at the first
// registration and never freed: a signal may come while the program ends.
std::vector<std::string>* gNames = nullptr;

void RemoveRegisteredFiles(int Signal) {
  const int savedErrno = errno;
  gEnding.store(true);
  // A step under way in another thread ends in a moment; then nothing
  // changes the names any more.
  while (gSteps.load() != 0) {
    const timespec pause{0, 100'000};
    ::nanosleep(&pause, nullptr);
  }
  if (gNames != nullptr) {
    for (const std::string& name : *gNames) {
      if (!name.empty()) ::unlink(name.c_str());
    }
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

// One step on the names: the three signals held back in this thread, and a
// handler in another thread kept waiting, for its lifetime. Open() is false
// once the handler has begun: the step is then not to be taken.
class TStep final {
public:
  TStep() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : kTerminationSignals) sigaddset(&signals, signal);
    FHeld = ::pthread_sigmask(SIG_BLOCK, &signals, &FPrevious) == 0;
    // Counted before looking: either the handler sees this step and waits
    // for it, or this step sees the handler and is not taken.
    gSteps.fetch_add(1);
    FOpen = !gEnding.load();
    if (!FOpen) gSteps.fetch_sub(1);
  }
  ~TStep() {
    if (FOpen) gSteps.fetch_sub(1);
    if (FHeld) ::pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr);
  }
  TStep(const TStep&) = delete;
  TStep& operator=(const TStep&) = delete;

  bool Open() const { return FOpen; }

private:
  bool FHeld = false;
  bool FOpen = false;
  sigset_t FPrevious;  // the thread's signal mask before
};

}  // namespace

int TRemoveOnSignal::Create(const std::filesystem::path& Path, const std::function<int()>& Make) {
  Release();
  // Looked at every time: a program may have given a signal its default
  // action back since the last save.
  InstallHandlers();
  std::error_code error;
  std::string absolute = std::filesystem::absolute(Path, error).string();
  if (error) absolute = Path.string();
  // Room for the name is made before the file: once it exists, nothing may
  // fail before its name is on the list. The lock is let go before the step
  // ends: a signal held back meanwhile is taken in this thread as soon as
  // the step ends, and its handler waits for the steps of other threads,
  // which may be waiting for the lock.
  const TStep step;
  if (!step.Open()) return EINTR;
  const std::lock_guard lock(gNamesLock);
  if (gNames == nullptr) gNames = new std::vector<std::string>();
  std::size_t slot = 0;
  while (slot < gNames->size() && !(*gNames)[slot].empty()) ++slot;
  if (slot == gNames->size()) gNames->emplace_back();
  (*gNames)[slot].reserve(absolute.size());
  const int result = Make();
  if (result == 0) {
    (*gNames)[slot].assign(absolute);
    FSlot = static_cast<long>(slot);
  }
  return result;
}

void TRemoveOnSignal::Release() {
  if (FSlot < 0) return;
  const TStep step;
  // Once the handler has begun, the name stays for it to remove.
  if (step.Open()) {
    const std::lock_guard lock(gNamesLock);
    (*gNames)[static_cast<std::size_t>(FSlot)].clear();
  }
  FSlot = -1;
}

}  // namespace korvane
