#pragma once

// Opening a picture file without holding up the window: the file is read
// and its symbols decoded on a thread of its own while the window handles
// its events. A progress dialog with Cancel shows once the work has lasted
// the progress delay, as for a save (SaveRunner.h).
//
// Only a regular file is read: the file is opened without blocking and
// looked at before a byte is read, so that a named pipe (which would wait
// for a writer for ever), a device or a socket is refused at once. The
// bytes read are bounded by the budget's bytes of file (16 MiB).
//
// Every work keeps to the readers' budget (readback/ReadBudget.h): the
// bytes of the file, the pixels, libjpeg's memory and scans, and the time
// from the work's start. Cancel gives the window back at once: the budget's
// stop is requested (the work ends at the next block read, row or scan, or
// once the zbar search under way has ended) and what it finds is dropped.
// A work still under way when the opener goes is stopped and waited for.

#include "PictureText.h"

#include "readback/ReadBudget.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

class QWidget;

namespace korvane {

// A file that is not a regular file: a named pipe, a device, a socket, a
// folder.
class ENotRegularFile : public std::runtime_error {
public:
  ENotRegularFile() : std::runtime_error("not a regular file") {}
};

// A file larger than the most read of it (TBeyondLimit::Refuse).
class EFileTooLarge : public std::runtime_error {
public:
  explicit EFileTooLarge(std::int64_t Most) : std::runtime_error("the file is too large"), Limit(Most) {}
  std::int64_t Limit;
};

// What reading a file does past its limit.
enum class TBeyondLimit : std::uint8_t {
  Cut,     // the first bytes are read, the rest left unread
  Refuse,  // the file is refused: EFileTooLarge
};

// The bytes of the regular file Path, at most Limit of them, Budget (when
// given) checked between the blocks read. The file is opened without
// waiting, so that a pipe nobody writes to does not block, and looked at
// before a byte is read. Raises std::system_error with the system's reason,
// ENotRegularFile, EFileTooLarge, or EReadStopped.
std::vector<std::uint8_t> ReadRegularFile(const std::filesystem::path& Path, std::int64_t Limit, TBeyondLimit Beyond,
                                          const TReadBudget* Budget);

class TPictureOpener final {
  Q_DECLARE_TR_FUNCTIONS(TPictureOpener)

public:
  // Parent is the window the progress dialog belongs to (it may be null).
  explicit TPictureOpener(QWidget* Parent) : FParent(Parent) {}
  ~TPictureOpener();
  TPictureOpener(const TPictureOpener&) = delete;
  TPictureOpener& operator=(const TPictureOpener&) = delete;

  void SetProgressDelay(std::chrono::milliseconds Delay) { FProgressDelay = Delay; }
  // The budget of every work from now on (the readers' own by default):
  // its limits, and its TimeLimit counted from the work's start (none when
  // zero). Its Stop and Deadline are the opener's.
  void SetBudget(const TReadBudget& Budget) { FBudget = Budget; }

  // The text of the QR symbols in the picture file Name (TPictureReading::
  // FromFile), or why there is none; nothing when cancelled.
  std::optional<TPictureText> Open(const QString& Name);

  // Runs Work on a thread of its own with the opener's budget, handling
  // events until it ends or is cancelled; the progress dialog says Caption.
  // Work checks the budget where it can stop; EReadStopped for a cancel
  // ends it with nothing.
  using TWork = std::function<TPictureText(const TReadBudget& Budget)>;
  std::optional<TPictureText> Run(const QString& Caption, TWork Work);

  // True while Open or Run waits.
  bool Running() const { return FRunning; }
  // Gives up the work under way (nothing when none).
  void Cancel();

  // Works given up that have not ended yet.
  int Unfinished();

private:
  struct TJob;
  // Joins the works that have ended.
  void Reap();

  QWidget* FParent;
  std::chrono::milliseconds FProgressDelay{500};
  TReadBudget FBudget = TReadBudget::WithTimeLimit();
  bool FRunning = false;
  std::shared_ptr<TJob> FCurrent;
  std::vector<std::pair<std::shared_ptr<TJob>, std::thread>> FWorkers;
};

}  // namespace korvane
