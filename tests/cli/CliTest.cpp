// korvane-cli as a user runs it: the built program is started with
// arguments and standard input, and its output, messages and exit status
// are checked; the symbols it prints are compared with the symbol object's
// grid and read back by zbar.

#include "encoders/URLEncoder.h"
#include "encoders/Win1251Encoder.h"
#include "qrcode/QuillexQRCode.h"
#include "qrcode/Utf8.h"

#include "support/ZbarDecode.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace korvane {
namespace {

// ---- Running the program ----

enum class TStdout {
  Pipe,      // captured through a pipe: not a terminal
  Terminal,  // captured through a pseudo-terminal
  Full,      // /dev/full: every write fails
};

struct TRun {
  std::string Out;
  std::string Err;
  int ExitCode = -1;  // -1 when the program did not exit normally
};

// A file descriptor that closes itself.
class TFd {
public:
  TFd() = default;
  explicit TFd(int Fd) : FFd(Fd) {}
  TFd(TFd&& Other) noexcept : FFd(std::exchange(Other.FFd, -1)) {}
  TFd& operator=(TFd&& Other) noexcept {
    Reset(std::exchange(Other.FFd, -1));
    return *this;
  }
  ~TFd() { Reset(); }
  int Get() const { return FFd; }
  void Reset(int Fd = -1) {
    if (FFd >= 0) ::close(FFd);
    FFd = Fd;
  }

private:
  int FFd = -1;
};

std::pair<TFd, TFd> MakePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  return {TFd(fds[0]), TFd(fds[1])};
}

// Starts korvane-cli with Args. Input, when given, is written to its
// standard input through a pipe; otherwise standard input is /dev/null.
TRun RunCli(const std::vector<std::string>& Args, const std::optional<std::string>& Input = std::nullopt,
            TStdout Stdout = TStdout::Pipe) {
  // The program may exit without reading its input: writing to the pipe must
  // then fail with EPIPE instead of killing the test. The child gets the
  // default action back below.
  static const bool sigpipeIgnored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  EXPECT_TRUE(sigpipeIgnored);

  auto [inRead, inWrite] = MakePipe();
  auto [outRead, outWrite] = MakePipe();
  auto [errRead, errWrite] = MakePipe();
  if (Stdout == TStdout::Terminal) {
    outRead = TFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (outRead.Get() < 0 || ::grantpt(outRead.Get()) != 0 || ::unlockpt(outRead.Get()) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    outWrite = TFd(::open(::ptsname(outRead.Get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (outWrite.Get() < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  } else if (Stdout == TStdout::Full) {
    outWrite = TFd(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    outRead.Reset();
  }
  TFd devNull;
  if (!Input) devNull = TFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, Input ? inRead.Get() : devNull.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argStrings{KORVANE_CLI_PATH};
  argStrings.insert(argStrings.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, KORVANE_CLI_PATH, &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw std::runtime_error("cannot start korvane-cli");

  // Only the child keeps its ends.
  inRead.Reset();
  outWrite.Reset();
  errWrite.Reset();
  devNull.Reset();
  if (!Input) inWrite.Reset();
  if (inWrite.Get() >= 0) ::fcntl(inWrite.Get(), F_SETFL, O_NONBLOCK);

  TRun run;
  std::string_view pending = Input ? std::string_view(*Input) : std::string_view();
  if (inWrite.Get() >= 0 && pending.empty()) inWrite.Reset();
  while (outRead.Get() >= 0 || errRead.Get() >= 0 || inWrite.Get() >= 0) {
    pollfd fds[3] = {{inWrite.Get(), POLLOUT, 0}, {outRead.Get(), POLLIN, 0}, {errRead.Get(), POLLIN, 0}};
    const int ready = ::poll(fds, 3, 60000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      ADD_FAILURE() << "korvane-cli hangs";
      ::kill(pid, SIGKILL);
      break;
    }
    if (fds[0].revents != 0) {
      const ssize_t n = ::write(inWrite.Get(), pending.data(), pending.size());
      if (n > 0) pending.remove_prefix(static_cast<std::size_t>(n));
      if (n < 0 && errno != EAGAIN && errno != EINTR) pending = {};  // EPIPE: it stopped reading
      if (pending.empty()) inWrite.Reset();
    }
    for (int k : {1, 2}) {
      if (fds[k].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      // A pseudo-terminal reports EIO once the program's side is closed.
      if (n <= 0 && !(n < 0 && errno == EINTR)) {
        (k == 1 ? outRead : errRead).Reset();
      } else if (n > 0) {
        (k == 1 ? run.Out : run.Err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// ---- What the program should print ----

// A symbol object set up as the program sets up its own.
struct TSymbol {
  TQuillexQRCode Object;

  TSymbol(const std::u16string& Text, std::int32_t Encoding = 0, std::uint8_t Level = 0,
          std::int32_t QuietZone = 4) {
    Object.RegisterEncoder(kWin1251Encoding, &CreateWin1251Encoder);
    Object.RegisterEncoder(kURLEncoding, &CreateURLEncoder);
    Object.BeginUpdate();
    Object.SetData(Text);
    Object.SetEncoding(Encoding);
    Object.SetErrorCorrectionLevel(Level);
    Object.SetQuietZone(QuietZone);
    Object.EndUpdate(true);
  }

  std::string Txt() const {
    std::string out;
    for (std::int32_t row = 0; row < Object.Rows(); ++row) {
      for (std::int32_t column = 0; column < Object.Columns(); ++column) {
        out += Object.IsBlack(row, column) ? '#' : '.';
      }
      out += '\n';
    }
    return out;
  }
};

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The "key: value" lines of --info.
std::map<std::string, std::string> InfoFields(const std::string& Text) {
  std::map<std::string, std::string> fields;
  for (const auto& line : Lines(Text)) {
    const auto colon = line.find(": ");
    if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return fields;
}

// Reads txt output back with zbar.
std::vector<std::string> DecodeTxt(const std::string& Txt) {
  std::vector<std::vector<bool>> grid;
  for (const auto& line : Lines(Txt)) {
    std::vector<bool> row;
    for (char c : line) row.push_back(c == '#');
    grid.push_back(row);
  }
  return test::DecodeWithZbar(test::RenderGrey(grid, 3));
}

const std::string kHint = "Try 'korvane-cli --help' for more information.\n";

// ---- Tests ----

TEST(CliTest, PrintsTheSymbolObjectsGridAsText) {
  const struct {
    std::vector<std::string> Args;
    std::u16string Text;
    std::int32_t Encoding;
    std::uint8_t Level;
    std::int32_t QuietZone;
  } cases[] = {
      {{"0123456789"}, u"0123456789", 0, 0, 4},
      {{"-e", "7", "-l", "H", "-q", "0", "Привет, мир"}, u"Привет, мир", 7, 3, 0},
      {{"--level=Q", "--quiet-zone", "2", "--encoding=5", "Grüße 😀"}, u"Grüße 😀", 5, 2, 2},
      {{"-lm", "-q100", "-e2", "HELLO WORLD"}, u"HELLO WORLD", 2, 1, 100},
      {{"-t", "txt", "--", "-5 is a text"}, u"-5 is a text", 0, 0, 4},
      {{"https://example.org/a b", "--encoding", "6"}, u"https://example.org/a b", 6, 0, 4},
      {{""}, u"", 0, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.back());
    const TRun run = RunCli(c.Args);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, TSymbol(c.Text, c.Encoding, c.Level, c.QuietZone).Txt());
  }
}

TEST(CliTest, ReadsTheWholeOfStandardInput) {
  const std::string text = "first line\nsecond line\n";
  const std::string expected = TSymbol(u"first line\nsecond line\n").Txt();
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"-"},
                           std::vector<std::string>{"-q", "4", "-"}}) {
    const TRun run = RunCli(args, text);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, expected) << "the trailing newline belongs to the text";
  }
  // More than one pipe's worth of input, every byte of it.
  std::string digits;
  for (int i = 0; i < 7089; ++i) digits += static_cast<char>('0' + i * 7 % 10);
  const TRun big = RunCli({"--info"}, digits);
  EXPECT_EQ(big.ExitCode, 0);
  EXPECT_EQ(InfoFields(big.Out)["filtered"], digits);
  EXPECT_EQ(InfoFields(big.Out)["version"], "40");
  // No input at all is the empty text.
  EXPECT_EQ(RunCli({"-"}).Out, TSymbol(u"").Txt());
}

TEST(CliTest, ReportsWhatWasEncoded) {
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    std::u16string Text;
    std::int32_t Encoding;
    std::uint8_t Level;
    std::map<std::string, std::string> Fields;
  } cases[] = {
      {"numeric", {"--info", "01234567890123456789"}, u"01234567890123456789", 0, 0,
       {{"mode", "numeric"}, {"encoding", "0"}, {"level", "L"}, {"filtered", "01234567890123456789"}}},
      {"alphanumeric at H", {"--info", "-l", "H", "HELLO WORLD $%*+-./:"}, u"HELLO WORLD $%*+-./:", 0, 3,
       {{"mode", "alphanumeric"}, {"encoding", "0"}, {"level", "H"}}},
      {"Cyrillic", {"--info", "Съешь же ещё этих мягких французских булок"},
       u"Съешь же ещё этих мягких французских булок", 0, 0,
       {{"mode", "byte"}, {"encoding", "4"}, {"filtered", "Съешь же ещё этих мягких французских булок"}}},
      {"Cyrillic in Windows-1251", {"--info", "-e", "7", "Привет"}, u"Привет", 7, 0,
       {{"mode", "byte"}, {"encoding", "7"}, {"filtered", "Привет"}}},
      {"Latin-1", {"--info", "café"}, u"café", 0, 0,
       {{"mode", "byte"}, {"encoding", "3"}, {"level", "L"}}},
      {"URL form", {"--info", "-e6", "x://a b"}, u"x://a b", 6, 0,
       {{"mode", "byte"}, {"encoding", "6"}, {"filtered", "x://a+b"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun run = RunCli(c.Args);
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    auto fields = InfoFields(run.Out);
    for (const auto& [key, value] : c.Fields) EXPECT_EQ(fields[key], value) << key;
    const TSymbol symbol(c.Text, c.Encoding, c.Level);
    const auto& info = symbol.Object.SymbolInfo();
    EXPECT_EQ(fields["version"], std::to_string(info.Version));
    EXPECT_EQ(fields["mask"], std::to_string(info.Mask));
    EXPECT_EQ(fields["modules"], std::to_string(17 + 4 * info.Version));
  }
  // Control characters of the text are escaped to keep one field a line.
  const TRun run = RunCli({"--info", "-"}, "tab\there\\\r\n");
  EXPECT_EQ(InfoFields(run.Out)["filtered"], "tab\\there\\\\\\r\\n");
  EXPECT_EQ(Lines(run.Out).size(), 7u);
}

TEST(CliTest, TextOutputDecodesBackToTheText) {
  const struct {
    std::vector<std::string> Args;
    std::optional<std::string> Input;
    std::string Payload;
  } cases[] = {
      {{"Hello, Korvane!"}, std::nullopt, "Hello, Korvane!"},
      {{"-q", "0", "314159265358979323846"}, std::nullopt, "314159265358979323846"},
      {{"-l", "H", "Привет, мир"}, std::nullopt, "\xEF\xBB\xBF" "Привет, мир"},
      {{"-e", "7", "Привет"}, std::nullopt, "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {{"-e", "5"}, "emoji \xF0\x9F\x98\x80\n", "emoji \xF0\x9F\x98\x80\n"},
      {{}, "line one\nline two\n", "line one\nline two\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Payload);
    const TRun run = RunCli(c.Args, c.Input);
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(DecodeTxt(run.Out), std::vector<std::string>{c.Payload});
  }
}

TEST(CliTest, Utf8OutputPacksTwoRowsIntoEachLine) {
  const std::string block[4] = {" ", "\u2580", "\u2584", "\u2588"};  // by upper + 2 * lower
  const struct {
    std::vector<std::string> Args;
    TStdout Stdout;
    std::int32_t QuietZone;
  } cases[] = {
      {{"-t", "utf8", "utf8 output"}, TStdout::Pipe, 4},        // 29 rows: the last line is half
      {{"--type=utf8", "-q", "1", "utf8 output"}, TStdout::Pipe, 1},  // 23 rows
      {{"-q", "2", "utf8 output"}, TStdout::Terminal, 2},      // the default on a terminal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.front());
    const TRun run = RunCli(c.Args, std::nullopt, c.Stdout);
    ASSERT_EQ(run.ExitCode, 0);
    std::string out = run.Out;
    if (c.Stdout == TStdout::Terminal) out = std::regex_replace(out, std::regex("\r\n"), "\n");
    const TSymbol symbol(u"utf8 output", 0, 0, c.QuietZone);
    std::string expected;
    for (std::int32_t row = 0; row < symbol.Object.Rows(); row += 2) {
      for (std::int32_t column = 0; column < symbol.Object.Columns(); ++column) {
        expected += block[symbol.Object.IsBlack(row, column) + 2 * symbol.Object.IsBlack(row + 1, column)];
      }
      expected += '\n';
    }
    EXPECT_EQ(Lines(out).size(), static_cast<std::size_t>((symbol.Object.Rows() + 1) / 2));
    EXPECT_EQ(out, expected);
  }
}

TEST(CliTest, RefusesWrongUsageWithExitStatus2) {
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"--colour", "x"}, "unknown option '--colour'"},
      {{"-x", "text"}, "unknown option '-x'"},
      {{"-5"}, "unknown option '-5'"},
      {{"-e"}, "option '-e' needs a value"},
      {{"text", "--level"}, "option '--level' needs a value"},
      {{"-e", "8", "x"}, "invalid value '8' for -e: expected a whole number from 0 to 7"},
      {{"-e", "-1", "x"}, "invalid value '-1' for -e"},
      {{"--encoding=1x", "x"}, "invalid value '1x' for --encoding"},
      {{"--encoding=", "x"}, "invalid value '' for --encoding"},
      {{"-e", " 1", "x"}, "invalid value ' 1' for -e"},
      {{"-e", "4294967297", "x"}, "invalid value '4294967297' for -e"},
      {{"-q", "101", "x"}, "invalid value '101' for -q: expected a whole number from 0 to 100"},
      {{"--quiet-zone", "99999999999999999999", "x"}, "invalid value '99999999999999999999' for --quiet-zone"},
      {{"-l", "X", "x"}, "invalid value 'X' for -l: expected L, M, Q or H"},
      {{"--level=LM", "x"}, "invalid value 'LM' for --level"},
      {{"-t", "png", "x"}, "invalid value 'png' for -t: expected txt or utf8"},
      {{"--info=yes", "x"}, "option '--info' takes no value"},
      {{"hello", "world"}, "too many arguments: 'world'"},
      {{"\xC0\xAF"}, "the text argument is not valid UTF-8 (invalid byte sequence at byte offset 0)"},
      {{"--", "ok \xED\xA0\x80"}, "the text argument is not valid UTF-8 (invalid byte sequence at byte offset 3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const TRun run = RunCli(c.Args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(run.Err.starts_with("korvane-cli: " + c.Message)) << run.Err;
    EXPECT_TRUE(run.Err.ends_with("\n" + kHint)) << run.Err;
  }
}

TEST(CliTest, RefusesInvalidUtf8OnStandardInput) {
  const struct {
    std::string Input;
    std::size_t Offset;
  } cases[] = {
      {"\xFF", 0},
      {"abc\x80", 3},
      {"overlong \xE0\x80\xAF", 9},
      {"cut short \xF0\x9F\x98", 10},
      {"too high \xF4\x90\x80\x80", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Offset);
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--info", "-"}}) {
      const TRun run = RunCli(args, c.Input);
      EXPECT_EQ(run.ExitCode, 2);
      EXPECT_EQ(run.Out, "");
      EXPECT_EQ(run.Err, "korvane-cli: the text on standard input is not valid UTF-8 (invalid byte sequence "
                         "at byte offset " + std::to_string(c.Offset) + ")\n" + kHint);
    }
  }
}

TEST(CliTest, TextTooLongForTheLevelExitsWith1) {
  // 2953 bytes fill version 40 at level L; 1273 fill it at level H.
  const std::string latin(2000, 'k');
  const TRun fits = RunCli({latin});
  EXPECT_EQ(fits.ExitCode, 0);
  EXPECT_EQ(fits.Out, TSymbol(std::u16string(2000, u'k')).Txt());
  for (const auto& run : {RunCli({"-l", "H", latin}), RunCli({}, std::string(2954, 'k')),
                          RunCli({"--info", "-e", "1", std::string(7090, '7')})}) {
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "korvane-cli: Trying to store too many bytes.\n");
  }
}

TEST(CliTest, WarnsWhenTheEncodingDropsCharacters) {
  const TRun run = RunCli({"-e", "1", "--info", "tel: 12 34"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(InfoFields(run.Out)["filtered"], "1234");
  EXPECT_EQ(run.Err,
            "korvane-cli: warning: 6 characters cannot be written with encoding 1 and were left out of the "
            "symbol\n");
  const TRun one = RunCli({"-e", "7", "Ѝ!"});
  EXPECT_EQ(one.ExitCode, 0);
  EXPECT_EQ(one.Err,
            "korvane-cli: warning: 1 character cannot be written with encoding 7 and was left out of the "
            "symbol\n");
  EXPECT_EQ(one.Out, TSymbol(u"Ѝ!", 7).Txt());
}

TEST(CliTest, HelpAndVersion) {
  for (const auto& args : {std::vector<std::string>{"-h"}, std::vector<std::string>{"--help", "text"}}) {
    const TRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(run.Out.starts_with("Usage: korvane-cli [OPTIONS] [TEXT]\n")) << run.Out;
    for (const char* option : {"--encoding", "--level", "--quiet-zone", "--type", "--info", "--version"}) {
      EXPECT_NE(run.Out.find(option), std::string::npos) << option;
    }
  }
  const TRun version = RunCli({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_TRUE(std::regex_match(version.Out, std::regex("korvane-cli [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.Out;
}

TEST(CliTest, ReportsAFailedWrite) {
  const TRun run = RunCli({"text"}, std::nullopt, TStdout::Full);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "korvane-cli: cannot write standard output: No space left on device\n");
}

}  // namespace
}  // namespace korvane
