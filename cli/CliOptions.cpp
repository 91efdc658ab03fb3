#include "CliOptions.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

namespace korvane::cli {

namespace {

constexpr std::array<std::pair<TOutputType, std::string_view>, 2> kOutputTypes = {{
    {TOutputType::Txt, "txt"},
    {TOutputType::Utf8, "utf8"},
}};

// A whole decimal number from Min to Max, with nothing before or after it.
std::optional<std::int32_t> ParseNumber(std::string_view Text, std::int32_t Min, std::int32_t Max) {
  std::int32_t value = 0;
  const char* end = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), end, value);
  if (Text.empty() || ec != std::errc() || ptr != end || value < Min || value > Max) return std::nullopt;
  return value;
}

std::string InvalidValue(std::string_view Value, std::string_view Option, std::string_view Expected) {
  std::string message = "invalid value '";
  message += Value;
  message += "' for ";
  message += Option;
  message += ": expected ";
  message += Expected;
  return message;
}

// Applies an option's value; returns an error message, or nothing when the
// value is taken. Option is the option as the user spelled it.
using TApply = std::optional<std::string> (*)(TCliOptions& Options, std::string_view Value,
                                              std::string_view Option);

struct TOptionSpec {
  char Short;  // 0: long form only
  std::string_view Long;
  bool TakesValue;
  TApply Apply;
};

const TOptionSpec kOptions[] = {
    {'e', "encoding", true,
     [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
       const auto n = ParseNumber(v, 0, 7);
       if (!n) return InvalidValue(v, opt, "a whole number from 0 to 7");
       o.Encoding = *n;
       return std::nullopt;
     }},
    {'l', "level", true,
     [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
       // Either case: "LMQHlmqh" holds each level at its index and index + 4.
       static constexpr std::string_view letters = "LMQHlmqh";
       const auto i = v.size() == 1 ? letters.find(v[0]) : std::string_view::npos;
       if (i == std::string_view::npos) return InvalidValue(v, opt, "L, M, Q or H");
       o.Level = static_cast<std::uint8_t>(i % 4);
       return std::nullopt;
     }},
    {'q', "quiet-zone", true,
     [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
       const auto n = ParseNumber(v, 0, 100);
       if (!n) return InvalidValue(v, opt, "a whole number from 0 to 100");
       o.QuietZone = *n;
       return std::nullopt;
     }},
    {'t', "type", true,
     [](TCliOptions& o, std::string_view v, std::string_view opt) -> std::optional<std::string> {
       const auto type = OutputTypeByName(v);
       if (!type) {
         std::string names;
         for (std::size_t k = 0; k < kOutputTypes.size(); ++k) {
           if (k > 0) names += k + 1 == kOutputTypes.size() ? " or " : ", ";
           names += kOutputTypes[k].second;
         }
         return InvalidValue(v, opt, names);
       }
       o.Type = *type;
       return std::nullopt;
     }},
    {0, "info", false,
     [](TCliOptions& o, std::string_view, std::string_view) -> std::optional<std::string> {
       o.Info = true;
       return std::nullopt;
     }},
    {'h', "help", false,
     [](TCliOptions& o, std::string_view, std::string_view) -> std::optional<std::string> {
       o.Help = true;
       return std::nullopt;
     }},
    {0, "version", false,
     [](TCliOptions& o, std::string_view, std::string_view) -> std::optional<std::string> {
       o.Version = true;
       return std::nullopt;
     }},
};

const TOptionSpec* FindLong(std::string_view Name) {
  for (const auto& spec : kOptions) {
    if (spec.Long == Name) return &spec;
  }
  return nullptr;
}

const TOptionSpec* FindShort(char Name) {
  for (const auto& spec : kOptions) {
    if (spec.Short != 0 && spec.Short == Name) return &spec;
  }
  return nullptr;
}

std::string Quoted(std::string_view Prefix, std::string_view Text, std::string_view Suffix = {}) {
  std::string s(Prefix);
  s += '\'';
  s += Text;
  s += '\'';
  s += Suffix;
  return s;
}

}  // namespace

TParseResult ParseArguments(const std::vector<std::string>& Args) {
  TCliOptions options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string_view arg = Args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.starts_with("--")) {
      const auto eq = arg.find('=');
      const std::string_view option = arg.substr(0, eq);
      const TOptionSpec* spec = FindLong(option.substr(2));
      if (spec == nullptr) return TUsageError{Quoted("unknown option ", option)};
      std::string_view value;
      if (eq != std::string_view::npos) {
        if (!spec->TakesValue) return TUsageError{Quoted("option ", option, " takes no value")};
        value = arg.substr(eq + 1);
      } else if (spec->TakesValue) {
        if (i + 1 == Args.size()) return TUsageError{Quoted("option ", option, " needs a value")};
        value = Args[++i];
      }
      if (auto error = spec->Apply(options, value, option)) return TUsageError{std::move(*error)};
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      // Short options may be grouped (-h), and a value may follow at once
      // (-e5) or as the next argument (-e 5).
      for (std::size_t j = 1; j < arg.size(); ++j) {
        const std::string option{'-', arg[j]};
        const TOptionSpec* spec = FindShort(arg[j]);
        if (spec == nullptr) return TUsageError{Quoted("unknown option ", option)};
        std::string_view value;
        if (spec->TakesValue) {
          if (j + 1 < arg.size()) {
            value = arg.substr(j + 1);
          } else if (i + 1 < Args.size()) {
            value = Args[++i];
          } else {
            return TUsageError{Quoted("option ", option, " needs a value")};
          }
          j = arg.size();
        }
        if (auto error = spec->Apply(options, value, option)) return TUsageError{std::move(*error)};
      }
    } else if (options.Text) {
      return TUsageError{
          Quoted("too many arguments: ", arg, " (the text is one argument; quote a text with spaces)")};
    } else {
      options.Text = std::string(arg);
    }
  }
  return options;
}

std::string_view OutputTypeName(TOutputType Type) {
  for (const auto& [type, name] : kOutputTypes) {
    if (type == Type) return name;
  }
  return {};
}

std::optional<TOutputType> OutputTypeByName(std::string_view Name) {
  for (const auto& [type, name] : kOutputTypes) {
    if (name == Name) return type;
  }
  return std::nullopt;
}

char LevelLetter(std::uint8_t Level) { return Level < 4 ? "LMQH"[Level] : '?'; }

std::string HelpText() {
  return R"(Usage: korvane-cli [OPTIONS] [TEXT]
Encode TEXT (UTF-8) as a QR Code symbol and print it.
Without TEXT, or with TEXT "-", the text is read from standard input,
every byte of it, a final newline included.

Options:
  -e, --encoding N     encoding index (default 0):
                         0 automatic: numeric, alphanumeric or byte
                         1 numeric   2 alphanumeric   3 byte ISO-8859-1
                         4 byte UTF-8 with byte-order mark   5 byte UTF-8
                         6 URL form   7 byte Windows-1251
  -l, --level L        error-correction level L, M, Q or H (default L)
  -q, --quiet-zone N   light margin in modules, 0 to 100 (default 4)
  -t, --type TYPE      output: txt ('#' dark, '.' light, one line a row)
                       or utf8 (half blocks, two rows a line); default utf8
                       when standard output is a terminal, else txt
      --info           print what was encoded (version, mask, mode, level,
                       modules, encoding, filtered text) instead of the symbol
  -h, --help           print this help and exit
      --version        print the version and exit

Put "--" before a TEXT that begins with "-".

Exit status: 0 success, 1 the text does not fit into a symbol (or input
or output failed), 2 wrong usage or a text that is not valid UTF-8.
)";
}

std::string VersionText() { return std::string(kProgramName) + " " + KORVANE_VERSION + "\n"; }

}  // namespace korvane::cli
