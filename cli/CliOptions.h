#pragma once

// The command line of korvane-cli:
//
//   korvane-cli [OPTIONS] [TEXT]
//
// ParseArguments turns the arguments (without the program name) into a
// TCliOptions, or into a TUsageError whose message names the problem. It
// does no input or output of its own. A new option is one more entry in the
// option table of CliOptions.cpp plus its field here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane::cli {

inline constexpr std::string_view kProgramName = "korvane-cli";

enum class TOutputType {
  Txt,   // one line per module row, '#' dark and '.' light
  Utf8,  // two module rows per line in Unicode half blocks, for a terminal
};

struct TCliOptions {
  std::int32_t Encoding = 0;        // encoding index 0..7
  std::uint8_t Level = 0;           // 0..3: L, M, Q, H
  std::int32_t QuietZone = 4;       // 0..100 modules
  std::optional<TOutputType> Type;  // none: utf8 on a terminal, txt elsewhere
  bool Info = false;
  bool Help = false;
  bool Version = false;
  // The text as given on the command line; none (or "-") reads standard input.
  std::optional<std::string> Text;

  bool TextFromStdin() const { return !Text || *Text == "-"; }
};

struct TUsageError {
  std::string Message;  // names the problem, without program name or hint
};

using TParseResult = std::variant<TCliOptions, TUsageError>;

TParseResult ParseArguments(const std::vector<std::string>& Args);

// The name of an output type as the -t option takes it, and back.
std::string_view OutputTypeName(TOutputType Type);
std::optional<TOutputType> OutputTypeByName(std::string_view Name);

// Level letter for a level index 0..3.
char LevelLetter(std::uint8_t Level);

std::string HelpText();
std::string VersionText();

}  // namespace korvane::cli
