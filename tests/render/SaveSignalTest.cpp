// A save ended by a signal while its temporary file exists: the old file
// keeps its content and no temporary file is left, whether the temporary
// file has a name (removed by the handler for SIGINT, SIGTERM and SIGHUP)
// or none until it is complete (nothing to remove, even after SIGKILL).

#include "SymbolFixtures.h"
#include "support/PictureReaders.h"

#include "render/files/ReplacingFile.h"
#include "render/writers/PictureFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Whether the process Pid has a file of Folder open: for an unnamed file
// the system shows "<folder>/#<number> (deleted)".
bool HasFileOpenIn(pid_t Pid, const fs::path& Folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", error)) {
    const fs::path open = fs::read_symlink(entry.path(), error);
    if (!error && open.parent_path() == Folder) return true;
  }
  return false;
}

bool HasTemporaryFile(const fs::path& Folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(Folder, error)) {
    if (entry.path().filename().string().starts_with(".qr.jpg.")) return true;
  }
  return false;
}

TEST(SaveSignalTest, SignalMidSaveLeavesTheOldFileAndNoTemporary) {
  const struct {
    const char* Name;
    bool Unnamed;
    int Signal;
  } cases[] = {
      {"named, SIGTERM", false, SIGTERM},  {"named, SIGINT", false, SIGINT},    {"named, SIGHUP", false, SIGHUP},
      {"unnamed, SIGTERM", true, SIGTERM}, {"unnamed, SIGKILL", true, SIGKILL},
  };
  // The largest JPEG: 37,900 x 37,900 pixels, many seconds of work, so the
  // signal comes long before the save could end.
  TQuillexQRCode symbol;
  test::EncodeSymbol(symbol, std::u16string(2900, u'x'), 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const test::TScratchFolder folder;
    const fs::path path = folder / "qr.jpg";
    test::WriteFileBytes(path, {'o', 'l', 'd'});
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child starts with the signals' default actions, as a program does.
      for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
      SetUnnamedTemporaryFiles(c.Unnamed);
      try {
        SaveSymbolToFile(symbol, path, {.Scale = 100, .CornerThickness = 100});
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    // Wait (up to a minute) for the temporary file to be there.
    bool started = false;
    for (int i = 0; i < 60000 && !started; ++i) {
      started = c.Unnamed ? HasFileOpenIn(pid, folder.Path()) : HasTemporaryFile(folder.Path());
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(started) << "no temporary file seen";
    ::kill(pid, c.Signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << "the signal's default action ends the process";
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"qr.jpg"});
    EXPECT_EQ(test::ReadFileText(path), "old");
  }
}

}  // namespace
}  // namespace korvane
