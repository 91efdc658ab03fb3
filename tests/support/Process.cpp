/*
 * Runs other programs for the tests and reports how they ended. RunProcess prepares the
 * descriptors for the chosen output, forks and executes the program, then feeds its input and
 * drains both output streams in one poll loop before collecting the exit status. TFd objects own
 * the descriptors: dropping the parent's copies at the right moment is what lets either side see
 * end of file. RunProgram is the shorter route through posix_spawnp, for callers who need only the
 * exit status.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

extern char** environ;

namespace korvane::test {

namespace {

std::pair<TFd, TFd> MakePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  return {TFd(fds[0]), TFd(fds[1])};
}

}  // namespace

TRun RunProcess(const std::string& Path, const std::vector<std::string>& Args, const std::optional<std::string>& Input,
                TStdout Stdout, std::optional<rlim_t> FileSizeLimit) {
  // The program may exit without reading its input: writing to the pipe must
  // then fail with EPIPE instead of killing the test. The child gets the
  // default action back below.
  static const bool sigpipeIgnored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  if (!sigpipeIgnored) throw std::runtime_error("cannot ignore SIGPIPE");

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
    // Nothing can be captured here, so both pipe ends are dropped; poll ignores the negative
    // descriptor left in outRead, and Out stays empty.
    outWrite = TFd(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    outRead.Reset();
  } else if (Stdout == TStdout::Closed) {
    outRead.Reset();
  }
  TFd devNull;
  if (!Input) devNull = TFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));

  // Built before the fork because allocating memory is not async-signal-safe. The pointers in argv
  // hold as long as argStrings is not changed.
  std::vector<std::string> argStrings{Path};
  argStrings.insert(argStrings.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int childIn = Input ? inRead.Get() : devNull.Get();
  const int childOut = outWrite.Get();
  const int childErr = errWrite.Get();

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot start " + Path);
  if (pid == 0) {
    // The child: only async-signal-safe calls from here to exec. The
    // program gets the default signal actions and sets its own.
    const auto attach = [](int Fd, int Target) {
      // dup2 onto the same number changes nothing and would leave close-on-exec set, so that case
      // clears the flag instead.
      return Fd == Target ? ::fcntl(Fd, F_SETFD, 0) == 0 : ::dup2(Fd, Target) == Target;
    };
    if (!attach(childIn, STDIN_FILENO) || !attach(childOut, STDOUT_FILENO) || !attach(childErr, STDERR_FILENO)) {
      ::_exit(127);
    }
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    if (FileSizeLimit) {
      const rlimit limit{*FileSizeLimit, *FileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }

  // Only the child keeps its ends.
  inRead.Reset();
  // While this process held a writing end, reading would never reach end of file and the loop
  // below would run into its timeout.
  outWrite.Reset();
  errWrite.Reset();
  devNull.Reset();
  if (!Input) inWrite.Reset();
  // A blocking write larger than the room in the pipe could stall here while the program waits for
  // its own output to be read.
  if (inWrite.Get() >= 0) ::fcntl(inWrite.Get(), F_SETFL, O_NONBLOCK);

  TRun run;
  std::string_view pending = Input ? std::string_view(*Input) : std::string_view();
  if (inWrite.Get() >= 0 && pending.empty()) inWrite.Reset();
  while (outRead.Get() >= 0 || errRead.Get() >= 0 || inWrite.Get() >= 0) {
    pollfd fds[3] = {{inWrite.Get(), POLLOUT, 0}, {outRead.Get(), POLLIN, 0}, {errRead.Get(), POLLIN, 0}};
    const int ready = ::poll(fds, 3, 60000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      run.Hung = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (fds[0].revents != 0) {
      const ssize_t n = ::write(inWrite.Get(), pending.data(), pending.size());
      // A write may be partial: of 100000 pending bytes, 65536 taken leaves 34464 for the next
      // round.
      if (n > 0) pending.remove_prefix(static_cast<std::size_t>(n));
      if (n < 0 && errno != EAGAIN && errno != EINTR) pending = {};  // EPIPE: it stopped reading
      if (pending.empty()) inWrite.Reset();
    }
    for (int k : {1, 2}) {
      // Any event leads to a read, as a hang-up may come without POLLIN; read then returns 0,
      // which closes the stream.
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
  // exit(3) gives ExitCode 3 and Signal 0; death by SIGKILL gives -1 and 9.
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

int RunProgram(const std::vector<std::string>& Arguments) {
  std::vector<char*> argv;
  for (const std::string& a : Arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawnp returns an error number instead of setting errno, so 0 means started.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace korvane::test
