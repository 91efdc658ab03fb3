#pragma once

// The built korvane-cli started as a user starts it, for the tool's tests:
// its output, messages and exit status (support/Process.h). A run that
// does not end in time fails the test that started it.

#include "support/Process.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvane::test {

inline TRun RunCli(const std::vector<std::string>& Args, const std::optional<std::string>& Input = std::nullopt,
                   TStdout Stdout = TStdout::Pipe, std::optional<rlim_t> FileSizeLimit = std::nullopt) {
  TRun run = RunProcess(KORVANE_CLI_PATH, Args, Input, Stdout, FileSizeLimit);
  EXPECT_FALSE(run.Hung) << "korvane-cli hangs";
  return run;
}

}  // namespace korvane::test
