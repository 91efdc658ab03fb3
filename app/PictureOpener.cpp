/*
 * Reads regular files within a byte limit, and runs slow picture work on a thread while the window
 * goes on handling events. Run() makes a job shared by the thread and the waiting side, then spins
 * a local event loop until a 20 ms poll sees the job done or its stop requested. The result or the
 * exception crosses over in the job, and the exception is raised again in the caller's thread. A
 * thread that was given up stays in FWorkers until Reap() or the destructor joins it.
 */
#include "PictureOpener.h"

#include "WorkProgress.h"

#include "readback/PictureReader.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>

namespace korvane {

std::vector<std::uint8_t> ReadRegularFile(const std::filesystem::path& Path, std::int64_t Limit, TBeyondLimit Beyond,
                                          const TReadBudget* Budget) {
  // Not blocking: a named pipe opens at once, and is refused below.
  const int fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw std::system_error(errno, std::generic_category());
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } closer{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0) throw std::system_error(errno, std::generic_category());
  if (!S_ISREG(status.st_mode)) throw ENotRegularFile();
  const auto tooLarge = [Beyond](std::int64_t Size, std::int64_t Most) {
    return Beyond == TBeyondLimit::Refuse && Size > Most;
  };
  // A file of exactly Limit bytes is accepted. The reported size only allows an early refusal and
  // sizes the buffer; the loop below counts the bytes that really arrive.
  if (tooLarge(status.st_size, Limit)) throw EFileTooLarge(Limit);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<std::int64_t>(status.st_size, Limit)));
  std::uint8_t buffer[65536];
  for (;;) {
    const auto left = Limit - static_cast<std::int64_t>(bytes.size());
    // With Cut and a limit of 100000, the first block asks for 65536 bytes and, if it came in
    // full, the second for 34464; once nothing is left the loop ends.
    if (Beyond == TBeyondLimit::Cut && left <= 0) break;
    if (Budget != nullptr) Budget->Check();
    const std::size_t wanted = Beyond == TBeyondLimit::Cut
                                   ? static_cast<std::size_t>(std::min<std::int64_t>(sizeof buffer, left))
                                   : sizeof buffer;
    const ssize_t n = ::read(fd, buffer, wanted);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category());
    }
    // A file that grows while it is read is bounded too.
    if (tooLarge(static_cast<std::int64_t>(bytes.size()) + n, Limit)) throw EFileTooLarge(Limit);
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

// What the thread and the waiting side share. Done is set last, once Result and Error are stored,
// so whoever sees it true finds both in place.
struct TPictureOpener::TJob {
  std::stop_source Stop;  // requested on cancel
  std::atomic<bool> Done{false};
  std::mutex Lock;
  std::optional<TPictureText> Result;  // under Lock
  std::exception_ptr Error;            // under Lock
};

TPictureOpener::~TPictureOpener() {
  for (auto& [job, worker] : FWorkers) {
    // Each work is asked to stop before it is waited for. The join cannot be left out: destroying
    // a std::thread that is still joinable ends the program.
    job->Stop.request_stop();
    worker.join();
  }
}

void TPictureOpener::Cancel() {
  if (FCurrent) FCurrent->Stop.request_stop();
}

void TPictureOpener::Reap() {
  // Setting Done is the last thing the thread's function does, so join() has next to nothing to
  // wait for and the window is not held up.
  std::erase_if(FWorkers, [](std::pair<std::shared_ptr<TJob>, std::thread>& entry) {
    if (!entry.first->Done) return false;
    entry.second.join();
    return true;
  });
}

int TPictureOpener::Unfinished() {
  Reap();
  return static_cast<int>(FWorkers.size());
}

std::optional<TPictureText> TPictureOpener::Open(const QString& Name) {
  // The work gets its own copy of Name, because a cancelled thread can still be using it after
  // Open() has returned.
  return Run(tr("Opening \"%1\"…").arg(QFileInfo(Name).fileName()),
             [Name](const TReadBudget& Budget) { return TPictureReading::FromFile(Name, Budget); });
}

std::optional<TPictureText> TPictureOpener::Run(const QString& Caption, TWork Work) {
  Reap();
  auto job = std::make_shared<TJob>();
  QEventLoop wait;

  TWorkProgress shown(Caption, tr("Cancel"), FParent, FProgressDelay);
  QProgressDialog& progress = shown.Dialog();
  // Cancel ends the wait at once; the work stops where it next looks.
  QObject::connect(&progress, &QProgressDialog::canceled, &wait, [&job, &wait] {
    job->Stop.request_stop();
    wait.quit();
  });

  // The thread owns what it uses: once given up, it may outlive this call.
  TReadBudget budget = FBudget;
  budget.Stop = job->Stop.get_token();
  std::thread worker([job, budget, Work = std::move(Work)]() mutable {
    // The time counts from the work's start.
    if (budget.TimeLimit > std::chrono::steady_clock::duration::zero()) {
      budget.Deadline = std::chrono::steady_clock::now() + budget.TimeLimit;
    } else {
      budget.Deadline = std::chrono::steady_clock::time_point::max();
    }
    std::optional<TPictureText> result;
    std::exception_ptr error;
    try {
      result = Work(budget);
    } catch (const EReadStopped& e) {
      // A cancel is not an error: Result and Error both stay empty. Any other stop is kept and
      // raised again in Run().
      if (!e.Cancelled()) error = std::current_exception();
    } catch (...) {
      error = std::current_exception();
    }
    {
      const std::lock_guard lock(job->Lock);
      job->Result = std::move(result);
      job->Error = error;
    }
    job->Done = true;
  });
  FWorkers.emplace_back(job, std::move(worker));

  QTimer poll;
  // Done, or given up by Cancel().
  QObject::connect(&poll, &QTimer::timeout, &wait, [&job, &wait] {
    if (job->Done || job->Stop.stop_requested()) wait.quit();
  });
  poll.start(20);

  FRunning = true;
  FCurrent = job;
  // exec() handles events, so other code of the window can run before it returns; that code can
  // ask Running() or call Cancel().
  if (!job->Done && !job->Stop.stop_requested()) wait.exec();
  FRunning = false;
  FCurrent.reset();
  shown.NeverShow();
  poll.stop();
  // The wait can end first when the application is quitting: the work is
  // then given up.
  if (!job->Done) job->Stop.request_stop();
  // A requested stop drops the result even when the work finished in the meantime. The thread is
  // then left to a later Reap(), so the window does not wait for it.
  const bool gaveUp = job->Stop.stop_requested();
  // Closing the dialog reports a cancel of its own.
  QObject::disconnect(&progress, &QProgressDialog::canceled, nullptr, nullptr);
  progress.close();
  if (gaveUp) return std::nullopt;
  Reap();
  const std::lock_guard lock(job->Lock);
  if (job->Error) std::rethrow_exception(job->Error);
  return job->Result;
}

}  // namespace korvane
