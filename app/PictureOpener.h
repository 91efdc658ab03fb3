#pragma once

// Opening a picture file without holding up the window: the file is read
// and its symbols decoded on a thread of its own while the window handles
// its events. A progress dialog with Cancel shows once the work has lasted
// the progress delay, as for a save (SaveRunner.h).
//
// Only a regular file is read: the file is opened without blocking and
// looked at before a byte is read, so that a named pipe (which would wait
// for a writer for ever), a device or a socket is refused at once. The
// bytes read are bounded by the most a picture the readers take can need.
//
// Cancel gives the window back at once: the work is told to stop (it
// looks at the flag between the blocks it reads and between reading the
// picture and decoding it; the readers' own budgets bound the rest) and
// what it finds is dropped. A work still under way when the opener goes
// is waited for.

#include "PictureText.h"

#include <QCoreApplication>
#include <QString>

#include <atomic>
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

// The work was cancelled.
class EOpenCancelled : public std::runtime_error {
public:
  EOpenCancelled() : std::runtime_error("the opening was cancelled") {}
};

// The most bytes a picture file may have to be read: the largest picture
// the readers take at four bytes a pixel, and room for its headers.
std::int64_t MaxPictureFileBytes();

// What reading a file does past its limit.
enum class TBeyondLimit : std::uint8_t {
  Cut,     // the first bytes are read, the rest left unread
  Refuse,  // the file is refused: std::system_error with EFBIG
};

// The bytes of the regular file Path, at most Limit of them, read while
// Cancelled (when given) is not set. The file is opened without waiting,
// so that a pipe nobody writes to does not block, and looked at before a
// byte is read. Raises std::system_error with the system's reason,
// ENotRegularFile, or EOpenCancelled.
std::vector<std::uint8_t> ReadRegularFile(const std::filesystem::path& Path, std::int64_t Limit, TBeyondLimit Beyond,
                                          const std::atomic<bool>* Cancelled);

class TPictureOpener final {
  Q_DECLARE_TR_FUNCTIONS(TPictureOpener)

public:
  // Parent is the window the progress dialog belongs to (it may be null).
  explicit TPictureOpener(QWidget* Parent) : FParent(Parent) {}
  ~TPictureOpener();
  TPictureOpener(const TPictureOpener&) = delete;
  TPictureOpener& operator=(const TPictureOpener&) = delete;

  void SetProgressDelay(std::chrono::milliseconds Delay) { FProgressDelay = Delay; }

  // The text of the QR symbols in the picture file Name (TPictureReading::
  // FromFile), or why there is none; nothing when cancelled.
  std::optional<TPictureText> Open(const QString& Name);

  // Runs Work on a thread of its own, handling events until it ends or is
  // cancelled; the progress dialog says Caption. Work looks at its flag
  // where it can stop.
  using TWork = std::function<TPictureText(const std::atomic<bool>& Cancelled)>;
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
  bool FRunning = false;
  std::shared_ptr<TJob> FCurrent;
  std::vector<std::pair<std::shared_ptr<TJob>, std::thread>> FWorkers;
};

}  // namespace korvane
