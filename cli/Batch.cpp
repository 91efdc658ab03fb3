#include "Batch.h"

#include "CliMessages.h"
#include "CliOptions.h"
#include "CliReadback.h"
#include "CsvBatch.h"
#include "ExitStatus.h"
#include "InputText.h"

#include "encoders/TextEncoders.h"
#include "qrcode/Exceptions.h"
#include "qrcode/QuillexQRCode.h"
#include "render/files/PrintableText.h"
#include "render/files/SaveFolder.h"
#include "render/writers/PictureFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

namespace korvane::cli {

namespace {

constexpr const char* kNoMemory = "not enough memory to make its symbol";

// The width of "{n:W}" at Pattern[At], or 0 when no such field starts there;
// Length receives its length.
std::size_t WidthField(std::string_view Pattern, std::size_t At, std::size_t& Length) {
  const std::string_view rest = Pattern.substr(At);
  if (!rest.starts_with("{n:")) return 0;
  const std::size_t close = rest.find('}', 3);
  if (close == std::string_view::npos || close == 3 || close > 5) return 0;
  std::size_t width = 0;
  const auto [end, error] = std::from_chars(rest.data() + 3, rest.data() + close, width);
  if (error != std::errc() || end != rest.data() + close || width < 1 || width > kMaxLineNumberWidth) return 0;
  Length = close + 1;
  return width;
}

std::string Padded(std::size_t Number, std::size_t Width) {
  std::string digits = std::to_string(Number);
  if (digits.size() < Width) digits.insert(0, Width - digits.size(), '0');
  return digits;
}

// A descriptor that closes itself.
class TFd final {
public:
  explicit TFd(int Fd = -1) : FFd(Fd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  void Reset(int Fd) {
    if (FFd >= 0) ::close(FFd);
    FFd = Fd;
  }

private:
  int FFd;
};

// How many lines a worker takes off the queue at a time.
constexpr std::size_t kLinesATake = 16;

// The folder of every name Pattern makes, opened, when its folder part holds
// no field; else none.
TSaveFolder PatternFolder(const std::string& Pattern) {
  const std::filesystem::path folder = std::filesystem::path(Pattern).parent_path();
  if (folder.string().find('{') != std::string::npos) return TSaveFolder();
  return TSaveFolder(folder);
}

// One line on its way to a worker.
struct TLine {
  std::size_t Number = 0;
  std::string Bytes;
  bool TooLong = false;
  std::optional<std::string> Name;  // a named batch's file name; else made from the pattern
};

// The lines between the reader and the workers. A worker takes several at
// a time (its share of those waiting, so that the last lines are shared
// out too), and a reader that finds the queue full waits until half of it
// has been taken, so that neither wakes the other for every line. Never
// more than kMaxInputBytes of lines wait at once (a single longer one
// excepted), so that a reader faster than the workers does not pile up a
// whole stream in memory. A named batch's file names count too.
class TLineQueue final {
public:
  TLineQueue(std::size_t MaxLines, std::size_t Workers)
      : FMaxLines(std::max<std::size_t>(MaxLines, 2)), FWorkers(std::max<std::size_t>(Workers, 1)) {}

  // Waits for room; false when the batch stops meanwhile.
  bool Push(TLine Line) {
    std::unique_lock lock(FLock);
    if (!Fits(Line)) {
      FPushWaiting = true;
      FRoom.wait(lock, [&] { return FStopped || FLines.empty() || (FLines.size() <= FMaxLines / 2 && Fits(Line)); });
      FPushWaiting = false;
    }
    if (FStopped) return false;
    FBytes += Size(Line);
    FLines.push_back(std::move(Line));
    FReady.notify_one();
    return true;
  }

  // A worker's share of the waiting lines, at most Most, into Lines,
  // waiting for one; false once all are taken and no more will come, or
  // once the batch stops.
  bool Pop(std::vector<TLine>& Lines, std::size_t Most) {
    Lines.clear();
    std::unique_lock lock(FLock);
    FReady.wait(lock, [&] { return FStopped || FClosed || !FLines.empty(); });
    if (FStopped || FLines.empty()) return false;
    const std::size_t take = std::clamp<std::size_t>(FLines.size() / FWorkers, 1, Most);
    while (Lines.size() < take) {
      FBytes -= Size(FLines.front());
      Lines.push_back(std::move(FLines.front()));
      FLines.pop_front();
    }
    if (FPushWaiting && FLines.size() <= FMaxLines / 2) FRoom.notify_one();
    return true;
  }

  void Close() {
    const std::lock_guard lock(FLock);
    FClosed = true;
    FReady.notify_all();
  }

  void Stop() {
    const std::lock_guard lock(FLock);
    FStopped = true;
    FReady.notify_all();
    FRoom.notify_all();
  }

private:
  // A line's bytes and its file name's.
  static std::size_t Size(const TLine& Line) { return Line.Bytes.size() + (Line.Name ? Line.Name->size() : 0); }
  bool Fits(const TLine& Line) const {
    return FLines.empty() || (FLines.size() < FMaxLines && FBytes + Size(Line) <= kMaxInputBytes);
  }

  std::mutex FLock;
  std::condition_variable FReady;
  std::condition_variable FRoom;
  std::deque<TLine> FLines;
  const std::size_t FMaxLines;
  const std::size_t FWorkers;
  std::size_t FBytes = 0;
  bool FPushWaiting = false;
  bool FClosed = false;
  bool FStopped = false;
};

// The line "N of M symbols" (or "N symbols" for a stream) on standard error,
// kept up to date while a batch runs, once it has taken a moment; only on a
// terminal, and wiped at the end.
class TBatchProgress final {
public:
  TBatchProgress(const std::atomic<std::size_t>& Done, std::optional<std::size_t> Total) {
    if (::isatty(STDERR_FILENO) != 1) return;
    try {
      FThread = std::thread([this, &Done, Total] {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        bool shown = false;
        while (!FFinished.load()) {
          std::this_thread::sleep_for(milliseconds(100));
          if (steady_clock::now() - start < milliseconds(500)) continue;
          std::string line = "\r" + std::string(kProgramName) + ": " + std::to_string(Done.load());
          if (Total) line += " of " + std::to_string(*Total);
          WriteAll(STDERR_FILENO, line + " symbols");
          shown = true;
        }
        if (shown) WriteAll(STDERR_FILENO, "\r\x1b[K");
      });
    } catch (const std::exception&) {
      // No thread to spare: the batch runs without the progress line.
    }
  }
  ~TBatchProgress() {
    FFinished.store(true);
    if (FThread.joinable()) FThread.join();
  }
  TBatchProgress(const TBatchProgress&) = delete;
  TBatchProgress& operator=(const TBatchProgress&) = delete;

private:
  std::atomic<bool> FFinished{false};
  std::thread FThread;
};

// Where the lines come from: a regular file, read twice (its lines counted
// first, then taken), a CSV file read whole, or a stream.
struct TBatchSource {
  std::string Name;                      // for messages: a quoted path or "standard input"
  int Fd = -1;                           // the descriptor lines are read from
  bool Streamed = false;                 // a pipe, a terminal or standard input
  std::optional<std::string> Whole;      // a CSV file's bytes
  std::optional<std::size_t> LineCount;  // of a regular file
};

class TBatchRun final {
public:
  TBatchRun(const TCliOptions& Options, bool Streamed, std::optional<std::size_t> LineCount)
      : FOptions(Options),
        FPicture(*Options.Picture),
        FSettings(FPicture.Settings()),
        FFolder(PatternFolder(FPicture.Path)),
        FStreamed(Streamed),
        FWidth(LineCount ? std::to_string(std::max<std::size_t>(*LineCount, 1)).size() : 1),
        FEncoding(Options.SymbolSettings(u"").Encoding.value_or(0)) {}

  // A line that failed: reported at once for a stream, else at the end in
  // the order of the lines.
  void LineFailed(std::size_t Number, const std::string& Reason) {
    FAnyFailed.store(true);
    Note(Number, Reason, FFailed);
  }

  // A line whose picture was written but does not read back (--verify):
  // reported like a failed line; the batch goes on.
  void LineUnreadable(std::size_t Number, const std::string& Reason) {
    FAnyUnreadable.store(true);
    Note(Number, Reason, FUnreadable);
  }

  // A line whose picture the reader cannot check (--verify): no failure;
  // the report says once how many, and why.
  void LineNotChecked(const std::string& Reason) {
    const std::lock_guard guard(FLock);
    if (FNotChecked.empty()) FNotChecked = Reason;
    ++FNotCheckedCount;
  }

  // Something that ends the batch: the first by line number is reported.
  void Stop(std::size_t Number, int ExitCode, std::string Message) {
    {
      const std::lock_guard guard(FLock);
      if (!FStop || Number < FStop->Number) FStop.emplace(TStopReason{Number, ExitCode, std::move(Message)});
    }
    FStopping.store(true);
    if (FStopped) FStopped();
  }

  bool Stopping() const { return FStopping.load(); }

  // What the batch ends with, once every thread has finished.
  // Of several outcomes, 3 (or 2) comes before 1, and 1 before 4.
  int Report() {
    std::vector<std::pair<std::size_t, std::string>> lines = FFailed;
    lines.insert(lines.end(), FUnreadable.begin(), FUnreadable.end());
    std::sort(lines.begin(), lines.end());
    for (const auto& [number, reason] : lines) Say("line " + std::to_string(number) + ": " + Sentence(reason));
    if (FNotCheckedCount > 0) {
      Say(std::to_string(FNotCheckedCount) + (FNotCheckedCount == 1 ? " picture is" : " pictures are") +
          " not checked: " + Sentence(FNotChecked));
    }
    if (FStop) {
      if (FStop->ExitCode == kExitClosedPipe) return kExitClosedPipe;  // said nothing, as GNU tools do
      Say(FStop->Message);
      if (FStop->ExitCode == kExitUsage) WriteAll(STDERR_FILENO, UsageHint());
      return FStop->ExitCode;
    }
    if (FAnyFailed.load()) return kExitFailure;
    return FAnyUnreadable.load() ? kExitUnreadable : kExitSuccess;
  }

  // Takes lines off Queue until there are none: the body of a worker.
  // Whatever a line meets stays with that line.
  void Work(TLineQueue& Queue) noexcept {
    std::optional<TQuillexQRCode> symbol;
    std::vector<TLine> lines;
    for (;;) {
      try {
        if (!Queue.Pop(lines, kLinesATake)) return;
      } catch (...) {
        return;
      }
      for (const TLine& line : lines) {
        try {
          if (!symbol) {
            symbol.emplace();
            RegisterTextEncoders(*symbol);
          }
          Process(*symbol, line);
        } catch (...) {
          // Even the report ran out of memory: the line still counts as failed.
          symbol.reset();
          FAnyFailed.store(true);
          try {
            LineFailed(line.Number, kNoMemory);
          } catch (...) {
          }
        }
        if (Stopping()) return;
      }
    }
  }

  std::function<void()> FStopped;  // called when the batch stops
  std::atomic<std::size_t> Done{0};

private:
  // A line's reason: said at once for a stream, else kept in Lines for the
  // report at the end.
  void Note(std::size_t Number, const std::string& Reason, std::vector<std::pair<std::size_t, std::string>>& Lines) {
    const std::lock_guard guard(FLock);
    if (FStreamed) {
      Say("line " + std::to_string(Number) + ": " + Sentence(Reason));
    } else {
      Lines.emplace_back(Number, Reason);
    }
  }

  void Process(TQuillexQRCode& Symbol, const TLine& Line) {
    const std::size_t number = Line.Number;
    try {
      if (Line.TooLong) return LineFailed(number, TooManyBytes(FOptions.Level, std::nullopt, false));
      const TInputCheck check = CheckInput(Line.Bytes, FOptions.Bytes, FEncoding);
      if (!check.Valid) {
        return LineFailed(
            number, "not valid UTF-8 (invalid byte sequence at byte offset " + std::to_string(check.BadOffset) + ")");
      }
      if (check.TooLong) return LineFailed(number, TooManyBytes(FOptions.Level, std::nullopt, false));
      std::u16string text;
      std::size_t badOffset = 0;
      TextOfBytes(Line.Bytes, FOptions.Bytes, text, badOffset);
      try {
        Symbol.Apply(FOptions.SymbolSettings(text));
      } catch (const EQRMatrixTooLarge&) {
        return LineFailed(number, TooManyBytes(Symbol, false));
      }
      try {
        (void)FittedPictureSettings(Symbol, FSettings);
      } catch (const std::out_of_range& e) {
        // Wrong usage, as for a single symbol: --size cannot hold this one.
        return Stop(number, kExitUsage, "line " + std::to_string(number) + ": " + SizeRefusal(e));
      }
      const std::filesystem::path name = Line.Name ? *Line.Name : BatchFileName(FPicture.Path, number, FWidth);
      try {
        // A new file or a regular one is no terminal: only something else
        // found there is looked at again.
        TSaveTarget target = FFolder.Resolve(name);
        if (PictureFormatInfo(FPicture.Format).Binary && target.Kind != TSaveTarget::TKind::NewFile &&
            target.Kind != TSaveTarget::TKind::RegularFile && IsTerminal(name)) {
          return Stop(number, kExitUsage,
                      std::string("will not write a ") + PictureFormatName(FPicture.Format) +
                          " picture to the terminal " + QuotedPath(name) + ": use -o PATTERN with files");
        }
        SaveSymbolToFile(Symbol, name, std::move(target), FPicture.Format, FSettings);
      } catch (const ESaveError& e) {
        if (e.Kind() != TSaveErrorKind::CannotWrite) throw;
        if (ReaderWentAway(e)) return Stop(number, kExitClosedPipe, {});
        return Stop(number, kExitWrite, CannotWrite(e));
      }
      if (FOptions.Verify) {
        const TVerifyOutcome outcome = VerifyPicture(FPicture, name.string(), Symbol);
        if (outcome.Kind == TVerifyOutcome::TKind::Failed) LineUnreadable(number, outcome.Message);
        if (outcome.Kind == TVerifyOutcome::TKind::NotChecked) LineNotChecked(outcome.Reason);
      }
      ++Done;
    } catch (const std::bad_alloc&) {
      LineFailed(number, kNoMemory);
    } catch (const std::exception& e) {
      Stop(number, kExitWrite, Sentence(e.what()));
    }
  }

  struct TStopReason {
    std::size_t Number;
    int ExitCode;
    std::string Message;
  };

  const TCliOptions& FOptions;
  const TPictureOutput& FPicture;
  const TPictureSettings FSettings;
  // The folder of the pattern's names, opened once when the pattern's
  // folder part is fixed; names elsewhere (a named batch's) walk their path.
  const TSaveFolder FFolder;
  const bool FStreamed;
  const std::size_t FWidth;
  const std::int32_t FEncoding;  // the encoding index the lines are encoded with
  std::mutex FLock;
  std::vector<std::pair<std::size_t, std::string>> FFailed;
  std::atomic<bool> FAnyFailed{false};
  std::vector<std::pair<std::size_t, std::string>> FUnreadable;
  std::atomic<bool> FAnyUnreadable{false};
  std::string FNotChecked;  // why the first picture not checked was not
  std::size_t FNotCheckedCount = 0;
  std::optional<TStopReason> FStop;
  std::atomic<bool> FStopping{false};
};

// Lines of the regular file Fd, read from its start: every LF ends one,
// and so does the end of a last line without one. Leaves Fd at its start;
// false (errno set) when it cannot be read.
bool CountLines(int Fd, std::size_t& Count) {
  std::vector<char> buffer(std::size_t{64} << 10);
  Count = 0;
  bool open = false;  // the last byte read ends no line
  for (;;) {
    const ssize_t n = ::read(Fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    const auto end = buffer.begin() + n;
    Count += static_cast<std::size_t>(std::count(buffer.begin(), end, '\n'));
    open = *(end - 1) != '\n';
  }
  if (open) ++Count;
  return ::lseek(Fd, 0, SEEK_SET) == 0;
}

// Opens the batch; the exit status when it cannot be read. With Whole (a
// CSV batch) any file is read whole; else a regular file's lines are
// counted first and every other kind of file is a stream.
std::optional<int> OpenSource(const std::string& Path, bool Whole, TBatchSource& Source, TFd& Owned) {
  const bool standardInput = Path == "-";
  Source.Name = standardInput ? std::string("standard input") : QuotedPath(Path);
  const auto cannotRead = [&](int Errno) {
    Say("cannot read " + Source.Name + ": " + std::strerror(Errno));
    return kExitFailure;
  };
  int fd = STDIN_FILENO;
  if (!standardInput) {
    fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannotRead(errno);
    Owned.Reset(fd);
  }
  struct stat status {};
  if (!standardInput && ::fstat(fd, &status) != 0) return cannotRead(errno);
  Source.Fd = fd;
  if (!Whole) {
    Source.Streamed = standardInput || !S_ISREG(status.st_mode);
    if (Source.Streamed) return std::nullopt;
    std::size_t count = 0;
    if (!CountLines(fd, count)) return cannotRead(errno);
    Source.LineCount = count;
    return std::nullopt;
  }
  std::string bytes;
  const TReadResult result = ReadAll(fd, kMaxInputBytes, bytes);
  if (result == TReadResult::Failed) return cannotRead(errno);
  if (result == TReadResult::TooLarge) {
    return UsageError("the batch holds more than " + std::string(kMaxInputSize) + " (" +
                      std::to_string(kMaxInputBytes) + " bytes): split it into smaller batches");
  }
  Source.Whole = std::move(bytes);
  return std::nullopt;
}

}  // namespace

bool HasLineNumber(std::string_view Pattern) {
  for (std::size_t at = Pattern.find('{'); at != std::string_view::npos; at = Pattern.find('{', at + 1)) {
    std::size_t length = 0;
    if (Pattern.substr(at).starts_with("{n}") || WidthField(Pattern, at, length) != 0) return true;
  }
  return false;
}

std::string BatchFileName(std::string_view Pattern, std::size_t Number, std::size_t Width) {
  std::string name;
  for (std::size_t at = 0; at < Pattern.size();) {
    std::size_t length = 0;
    if (Pattern.substr(at).starts_with("{n}")) {
      name += Padded(Number, Width);
      at += 3;
    } else if (const std::size_t width = WidthField(Pattern, at, length); width != 0) {
      name += Padded(Number, width);
      at += length;
    } else {
      name += Pattern[at++];
    }
  }
  return name;
}

TLineReader::TLineReader(TRead Read, std::size_t MaxLineBytes)
    : FRead(std::move(Read)), FMaxLineBytes(MaxLineBytes), FBuffer(64 * 1024) {}

bool TLineReader::Fill() {
  for (;;) {
    const std::ptrdiff_t n = FRead(FBuffer.data(), FBuffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      FError = errno;
      return false;
    }
    FAt = 0;
    FEnd = static_cast<std::size_t>(n);
    FEnded = n == 0;
    return true;
  }
}

TLineReader::TResult TLineReader::Next(std::string& Line, bool& TooLong) {
  Line.clear();
  TooLong = false;
  bool any = false;  // a byte of this line has been read
  for (;;) {
    if (FAt == FEnd) {
      if (FEnded) return any ? TResult::Line : TResult::End;
      if (!Fill()) return TResult::Failed;
      continue;
    }
    const char* start = FBuffer.data() + FAt;
    const char* lineEnd = static_cast<const char*>(std::memchr(start, '\n', FEnd - FAt));
    const std::size_t length = lineEnd != nullptr ? static_cast<std::size_t>(lineEnd - start) : FEnd - FAt;
    any = true;
    if (!TooLong) {
      if (length > FMaxLineBytes - Line.size()) {
        TooLong = true;
        Line.clear();
        Line.shrink_to_fit();
      } else {
        Line.append(start, length);
      }
    }
    FAt += length;
    if (lineEnd != nullptr) {
      ++FAt;
      if (!TooLong && !Line.empty() && Line.back() == '\r') Line.pop_back();
      return TResult::Line;
    }
  }
}

bool IsTerminal(const std::string& Path) {
  struct stat status {};
  if (::stat(Path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  const int fd = ::open(Path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

int RunBatch(const TCliOptions& Options) {
  TBatchSource source;
  TFd owned;
  if (const std::optional<int> failed = OpenSource(*Options.BatchPath, Options.Csv, source, owned)) return *failed;
  const bool streamed = source.Streamed;
  // A CSV batch is named whole before its first picture is written.
  std::optional<TNamedBatch> named;
  if (Options.Csv) {
    auto plan = TNamedBatch::Plan(*source.Whole, Options.Picture->Path, Options.DataColumn, source.Name, 0, nullptr,
                                  DetectCsvDialect(*source.Whole, Options.CsvDelimiter, Options.CsvCharset));
    if (const auto* message = std::get_if<std::string>(&plan)) return UsageError(*message);
    named.emplace(std::move(std::get<TNamedBatch>(plan)));
  }
  const std::size_t total = named ? named->Count() : source.LineCount.value_or(0);

  std::size_t jobs =
      Options.Jobs > 0 ? static_cast<std::size_t>(Options.Jobs) : std::max(1u, std::thread::hardware_concurrency());
  if (!streamed) jobs = std::min(jobs, std::max<std::size_t>(total, 1));

  TBatchRun run(Options, streamed, source.LineCount);
  TLineQueue queue(2 * kLinesATake * jobs, jobs);
  // A stream is waited on together with this: the batch stops while the
  // reader waits for a line that may never come.
  const TFd wake(streamed ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1);
  run.FStopped = [&] {
    queue.Stop();
    if (wake.Get() >= 0) {
      const std::uint64_t one = 1;
      (void)!::write(wake.Get(), &one, sizeof one);
    }
  };

  TLineReader reader(
      [&](char* Buffer, std::size_t Size) -> std::ptrdiff_t {
        if (!streamed) return ::read(source.Fd, Buffer, Size);
        pollfd waits[2] = {{source.Fd, POLLIN, 0}, {wake.Get(), POLLIN, 0}};
        const nfds_t count = wake.Get() >= 0 ? 2 : 1;
        for (;;) {
          if (::poll(waits, count, -1) < 0) {
            if (errno == EINTR) continue;
            return -1;
          }
          if (count == 2 && (waits[1].revents & POLLIN) != 0) return 0;
          const ssize_t n = ::read(source.Fd, Buffer, Size);
          // A descriptor left non-blocking by whoever passed it is waited on.
          if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
          return n;
        }
      },
      kMaxInputBytes);

  {
    const TBatchProgress progress(run.Done, streamed ? std::nullopt : std::optional(total));
    std::vector<std::jthread> workers;
    try {
      for (std::size_t i = 0; i < jobs; ++i) workers.emplace_back([&] { run.Work(queue); });
    } catch (const std::exception&) {
      // Fewer workers than asked for: the batch goes on with those there are.
    }
    if (workers.empty()) {
      Say("cannot start a worker for the batch: " + std::string(std::strerror(EAGAIN)));
      return kExitFailure;
    }
    // However the reading ends, the workers learn that no more lines come
    // (before they are waited for).
    struct TCloseAtEnd {
      TLineQueue& Queue;
      ~TCloseAtEnd() { Queue.Close(); }
    } closeAtEnd{queue};
    if (named) {
      TNamedRecord record;
      while (!run.Stopping() && named->Next(record)) {
        if (!queue.Push(TLine{record.Line, std::move(record.Text), false, std::move(record.Name)})) break;
      }
    }
    std::string bytes;
    bool tooLong = false;
    for (std::size_t number = 1; !named && !run.Stopping(); ++number) {
      const TLineReader::TResult result = reader.Next(bytes, tooLong);
      if (result == TLineReader::TResult::End) break;
      if (result == TLineReader::TResult::Failed) {
        run.Stop(number, kExitFailure, "cannot read " + source.Name + ": " + std::strerror(reader.Error()));
        break;
      }
      try {
        if (!queue.Push(TLine{number, std::move(bytes), tooLong, std::nullopt})) break;
      } catch (const std::bad_alloc&) {
        run.LineFailed(number, kNoMemory);
      }
    }
  }
  return run.Report();
}

}  // namespace korvane::cli
