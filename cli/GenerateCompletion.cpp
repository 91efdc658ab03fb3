// Writes korvane-cli's completion for a shell (bash, zsh or fish), made from
// its option table, to the file named by the argument; run by the build.

#include "CliHelp.h"

#include <fstream>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
  const std::string_view shell = argc == 3 ? argv[1] : "";
  if (shell != "bash" && shell != "zsh" && shell != "fish") {
    std::cerr << "usage: " << (argc > 0 ? argv[0] : "generate-completion") << " bash|zsh|fish FILE\n";
    return 2;
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << (shell == "bash"  ? korvane::cli::BashCompletion()
           : shell == "zsh" ? korvane::cli::ZshCompletion()
                            : korvane::cli::FishCompletion());
  file.close();
  if (!file) {
    std::cerr << "cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
