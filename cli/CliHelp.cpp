/*
 * Builds the program's help, its version text and the completion scripts for bash, zsh and fish as
 * strings for the caller to print or save. The option lists and the scripts walk OptionTable(), so
 * a new row reaches all of them, while the usage lines, examples and exit statuses are literals
 * kept by hand. For the help, each row goes through Expanded, Lead and Described. For the scripts,
 * the row's Kind picks what is offered for its value, so a new kind needs a case in all three
 * switches; zsh and fish also show the description as Summary shortens it. Nothing is kept between
 * calls.
 */
#include "CliHelp.h"

#include "CliOptions.h"

#include "VersionNotice.h"
#include "readback/ReadBudget.h"
#include "render/files/PrintableText.h"
#include "render/writers/PictureFile.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace korvane::cli {

namespace {

// Where the options' descriptions start in the help.
constexpr std::size_t kDescriptionColumn = 23;

// The picture formats' names and extensions that descriptions name by
// {types}, {extensions}, {binary} and {alpha}, and --decode's budget by
// {decodebudget}.
std::string Expanded(std::string_view Description) {
  std::vector<std::string> types;
  for (const TPictureFormatInfo& info : kPictureFormats) {
    types.emplace_back(info.Name);
    // substr(1) drops the dot, so a format with a second extension reads like "NAME (or ext)".
    if (!info.Extensions[1].empty()) types.back() += " (or " + std::string(info.Extensions[1].substr(1)) + ")";
  }
  const std::pair<std::string_view, std::string> fields[] = {
      {"{types}", WordList(types, " or ")},
      {"{extensions}", WordList(PictureExtensions(), ", ")},
      {"{binary}", WordList(PictureFormatNames(&TPictureFormatInfo::Binary), " and ")},
      {"{alpha}", WordList(PictureFormatNames(&TPictureFormatInfo::HasAlpha), " and ")},
      {"{decodebudget}", DescribeReadBudget()},
  };
  std::string text(Description);
  for (const auto& [field, value] : fields) {
    // The search goes on behind the inserted value, so a value that held its own field name would
    // not be expanded again without end.
    for (auto at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size())) {
      text.replace(at, field.size(), value);
    }
  }
  return text;
}

// "  -e, --encoding N" or "      --fg COLOUR".
std::string Lead(const TOptionRow& Option) {
  // The six spaces are as wide as "  -e, ", which keeps the long names in one column whether or
  // not there is a short one.
  std::string lead = Option.Short != 0 ? std::string("  -") + Option.Short + ", " : std::string(6, ' ');
  lead += "--";
  lead += Option.Long;
  if (!Option.ValueName.empty()) {
    lead += ' ';
    lead += Option.ValueName;
  }
  return lead;
}

// Lead, then Text filled into lines of at most kHelpWidth columns from
// kDescriptionColumn on (a longer word stands alone). Each line of Text is
// a paragraph; one that begins with spaces is indented by them, and its
// further lines by two more.
std::string Described(std::string Lead, std::string_view Text) {
  std::string out;
  std::string line = std::move(Lead);
  // "  -e, --encoding N" is 18 characters and is padded to 23. A lead of 23 or more is not cut:
  // its description starts two spaces behind it, and only the further lines return to the column.
  if (line.size() < kDescriptionColumn) {
    line.resize(kDescriptionColumn, ' ');
  } else {
    line += "  ";
  }
  // With <= an empty Text still makes one pass, so the lead is written even without a description.
  // At the last paragraph end is Text.size(), and start, one past it, ends the loop.
  for (std::size_t start = 0, paragraphs = 0; start <= Text.size(); ++paragraphs) {
    const std::size_t end = std::min(Text.find('\n', start), Text.size());
    const std::string_view paragraph = Text.substr(start, end - start);
    start = end + 1;
    const std::size_t indent = std::min(paragraph.find_first_not_of(' '), paragraph.size());
    // The first paragraph continues the line that holds the lead; later ones start on a line of
    // their own.
    if (paragraphs > 0) line.assign(kDescriptionColumn, ' ');
    line.append(indent, ' ');
    // A paragraph indented by 2 starts at column 25 and its further lines at 27; one without an
    // indent keeps to 23 throughout.
    const std::size_t hanging = kDescriptionColumn + indent + (indent > 0 ? 2 : 0);
    bool empty = true;
    for (std::size_t at = indent; at < paragraph.size();) {
      const std::size_t wordStart = paragraph.find_first_not_of(' ', at);
      if (wordStart == std::string_view::npos) break;
      const std::size_t wordEnd = std::min(paragraph.find(' ', wordStart), paragraph.size());
      const std::size_t gap = wordStart - at;
      const std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
      // A line without a word yet takes the next one whatever its length; otherwise a word wider
      // than the line would be moved down for ever. The gap counts towards the width, is kept as
      // written inside a line and is dropped at a break.
      if (!empty && line.size() + gap + word.size() > kHelpWidth) {
        out += line + '\n';
        line.assign(hanging, ' ');
        empty = true;
      }
      if (!empty) line.append(gap, ' ');
      line += word;
      empty = false;
      at = wordEnd;
    }
    out += line + '\n';
  }
  return out;
}

std::string Section(THelpSection Section) {
  std::string lines;
  for (const TOptionRow& option : OptionTable()) {
    // A row without a description is left out of the help but still goes into the completions,
    // where Summary gives it a fixed text.
    if (option.Section == Section && !option.Description.empty()) {
      lines += Described(Lead(option), Expanded(option.Description));
    }
  }
  return lines;
}

// Words filled into lines of the completion script, the first after Start
// columns, the others after Indent.
std::string Filled(const std::vector<std::string>& Words, std::size_t Start, std::size_t Indent) {
  constexpr std::size_t kWidth = 100;
  std::string out;
  std::string line;
  std::size_t lineStart = Start;
  for (const std::string& word : Words) {
    // The extra 1 is the space before the word. A line break may stand in for that space because
    // compgen -W splits its list at any blank, line breaks included, under the default IFS.
    if (!line.empty() && lineStart + line.size() + 1 + word.size() > kWidth) {
      out += line + '\n' + std::string(Indent, ' ');
      line.clear();
      lineStart = Indent;
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  return out + line;
}

// "-e | --encoding" for a case of the completion.
std::string Patterns(const std::vector<const TOptionRow*>& Options) {
  std::vector<std::string> names;
  for (const TOptionRow* option : Options) {
    if (option->Short != 0) names.push_back(std::string("-") + option->Short);
    names.push_back("--" + std::string(option->Long));
  }
  std::string out;
  std::size_t lineStart = 0;
  for (const std::string& name : names) {
    if (!out.empty()) {
      out += " |";
      // By now " |" is already in out, so the check covers the bar and the next name. A backslash
      // before the line break lets the shell read the pattern list as one line.
      if (out.size() - lineStart + name.size() > 100) {
        out += " \\\n            ";
        // Going back 12 counts the new line's indent towards its width.
        lineStart = out.size() - 12;
      } else {
        out += ' ';
      }
    }
    out += name;
  }
  return out;
}

std::string Case(const std::vector<const TOptionRow*>& Options, std::string_view Body) {
  // A case without a pattern would be a syntax error in the script, so a kind that no option has
  // leaves nothing behind.
  if (Options.empty()) return {};
  std::string out = "        " + Patterns(Options) + ")\n";
  out += Body;
  // The return leaves the whole completion function, so once an option's value has been dealt
  // with, the later steps for options and pictures do not run.
  out += "            return\n            ;;\n";
  return out;
}

// The words with a space between each two.
std::string Joined(const std::vector<std::string>& Words) {
  std::string out;
  for (const std::string& word : Words) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::string Offer(const std::vector<std::string>& Words) {
  // The words stand unescaped inside single quotes, so none may hold a quote or a blank. "$cur" is
  // left for the shell to expand when the script runs.
  return "            COMPREPLY=($(compgen -W '" + Joined(Words) + "' -- \"$cur\"))\n";
}

// The picture extensions in both cases for _filedir: "bmp|...|EPS".
std::string ExtensionPattern(const std::vector<std::string>& Extensions) {
  std::string lower;
  std::string upper;
  for (const std::string& extension : Extensions) {
    // Names are taken with a dot, as PictureExtensions() gives them, or without, as the list for
    // --decode does. {"bmp", "jpg"} gives "bmp|jpg|BMP|JPG"; a mixed spelling such as "Bmp" is not
    // in the pattern.
    const std::string name = extension.substr(extension.starts_with('.') ? 1 : 0);
    lower += (lower.empty() ? "" : "|") + name;
    std::string capital = name;
    // Going through unsigned char matters: std::toupper is undefined for a negative char.
    std::transform(capital.begin(), capital.end(), capital.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    upper += "|" + capital;
  }
  return lower + upper;
}

std::vector<std::string> SplitWords(std::string_view Words) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < Words.size();) {
    const std::size_t end = std::min(Words.find(' ', at), Words.size());
    // Two spaces in a row give an empty piece, which is skipped: "a  b" gives "a" and "b".
    if (end > at) words.emplace_back(Words.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The first words of an option's description, for the completions of zsh
// and fish, which show one line beside each option: without what is in
// parentheses, up to the first "; ", ". " or line break, and 60 columns at
// most. A row described with another (a field of a payload) is one.
std::string Summary(const TOptionRow& Option) {
  if (Option.Description.empty()) return "a field of a payload (see --help)";
  const std::string described = Expanded(Option.Description);
  std::string text;
  std::size_t depth = 0;
  for (std::size_t at = 0; at < described.size(); ++at) {
    const char c = described[at];
    // depth++ runs for every "(", nested ones too, because it comes before the test for the space.
    // Dropping the space before an outer parenthesis turns "size (pixels) of" into "size of"
    // rather than leaving two spaces.
    if (c == '(' && depth++ == 0 && text.ends_with(' ')) text.pop_back();
    if (depth == 0) text += c;
    // The depth falls only after the character was considered, so the closing parenthesis is left
    // out with the rest.
    if (c == ')' && depth > 0) --depth;
  }
  std::size_t end = text.size();
  // A stop that does not occur gives npos, which never wins the minimum, so the earliest one found
  // decides. ":\n" is listed besides "\n" so that a colon that introduces a list goes too.
  for (const std::string_view stop : {"; ", ". ", ":\n", "\n"}) end = std::min(end, text.find(stop));
  text.resize(end);
  constexpr std::size_t kWidth = 60;
  if (text.size() > kWidth) {
    // rfind looks at index 60 and below, so at most 60 characters stay before the dots, ending at
    // a whole word unless there is no space to cut at.
    const std::size_t space = text.rfind(' ', kWidth);
    text.resize(space == std::string::npos ? kWidth : space);
    text += "...";
  }
  return text;
}

// Text between single quotes of a shell script: a quote ends the quoting,
// is written escaped and starts it again.
std::string SingleQuoted(std::string_view Text) {
  std::string out = "'";
  // "it's" becomes 'it'\''s'.
  for (const char c : Text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Text for a description in brackets of zsh's _arguments, where brackets,
// colons and backslashes need a backslash.
std::string ZshDescription(std::string_view Text) {
  std::string out;
  for (const char c : Text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The picture extensions and "txt utf8", as -t takes them.
std::vector<std::string> OutputTypes() {
  std::vector<std::string> types = {"txt", "utf8"};
  // The extensions come with their dot, which -t does not take.
  for (const std::string& extension : PictureExtensions()) types.push_back(extension.substr(1));
  return types;
}

}  // namespace

std::string HelpText() {
  // The literals carry the line breaks around the sections: each section ends its own last line,
  // and the literal after it opens with a line break, which makes the blank line between them.
  return R"(Usage: korvane-cli [OPTIONS] [TEXT]
  or:  korvane-cli --decode FILE...
Encode TEXT (UTF-8) as a QR Code symbol and print it, or save it as a picture.
Without TEXT, or with TEXT "-", the text is read from standard input,
every byte of it, a final newline included; more than 16 MiB is refused.

Options:
)" + Section(THelpSection::Options) +
         R"(
Payloads (instead of TEXT; a text that is not ASCII goes in as UTF-8,
encoding 5, unless -e says otherwise):
)" + Section(THelpSection::Payloads) +
         R"(
Reading symbols (--decode FILE...):
)" + Section(THelpSection::Reading) +
         "\n" + Section(THelpSection::Program) + R"(
Put "--" before a TEXT that begins with "-": after "--" every argument is
text, and "-- -" encodes the text "-".

Examples:
  korvane-cli "Hello"                    print the symbol on the terminal
  korvane-cli -o qr.png -s 8 "Hello"     save it as a PNG, 8 pixels a module
  korvane-cli -o - -t svg "Hello" > qr.svg
  korvane-cli -o qr.png --fg 003366 --bg FFFFFF00 --dpi 300 "Hello"
  korvane-cli -8 -r data.bin -o data.png
  korvane-cli --batch labels.txt -o label-{n}.png -s 4
  korvane-cli --batch guests.csv --csv --data-column text -o "{name}.png"
  korvane-cli -o label.pdf --size 40mm --dpi 600 "Hello"
  korvane-cli -o label.eps -s 8 --dpi 300 "Hello"
  korvane-cli --micro -q 2 -o small.png "12345"   Micro QR (here M1)
  korvane-cli --split auto -o part-{n}.png -r long.txt
  korvane-cli --symbol-version 5 --mask 2 -o ticket.png "A-1027"
  korvane-cli -o wifi.png --wifi "Home" --password "secret;42"
  korvane-cli -o card.png --vcard "Anna Smirnova" --phone +79001234567
  korvane-cli -o card.png --mecard "Anna Smirnova" --email anna@example.org
  korvane-cli -o mail.png --mailto info@example.org --subject "Order 42"
  korvane-cli -o call.png --tel "+7 900 123-45-67"
  korvane-cli -o sms.png --sms +79001234567 --body "See you at 7"
  korvane-cli -o place.png --geo 55.7558,37.6173
  korvane-cli -o event.png --event "Meeting" --start "2026-12-16 10:00"

  korvane-cli --verify -o qr.jpg --fg 777777 "Hello"
  korvane-cli --decode photo.jpg
  korvane-cli --decode -0 scans/*.png | xargs -0 -n 1 echo

Exit status: 0 success, 1 the text does not fit into a symbol (or reading
the input, -r FILE or the batch failed; with --batch: some lines could not
be encoded), 2 wrong usage, a text that is not valid UTF-8, input over
16 MiB, a binary picture for a terminal or a symbol larger than --size
(also a batch's line: the batch stops), 3 the output could not be
written (the picture file, refused or failing, or standard output), 4 with
--verify: a picture does not read back. When a batch has more than one,
3 comes before 1 and 1 before 4. A reader that closes the pipe (| head -1)
ends the program quietly, by SIGPIPE, as it ends GNU tools.
)";
}

// "\n" and KORVANE_VERSION_NOTICE are joined as adjacent literals, so the notice has to stay a
// string literal and cannot become a variable or a call.
std::string VersionText() { return std::string(kProgramName) + " " + KORVANE_VERSION + "\n" KORVANE_VERSION_NOTICE; }

std::string BashCompletion() {
  // The cases of the option before the word: fixed values are offered, file
  // names completed, and nothing offered for a number or a text.
  std::string cases;
  // These lists keep pointers to rows after the loop over the table has ended, so the rows
  // OptionTable() gives must outlive that loop.
  std::vector<const TOptionRow*> files;
  std::vector<const TOptionRow*> filesOrStdin;
  std::vector<const TOptionRow*> pictures;
  std::vector<const TOptionRow*> numbers;
  std::vector<const TOptionRow*> texts;
  std::vector<std::string> offered;  // what "-" completes to
  const std::vector<std::string> outputTypes = OutputTypes();
  for (const TOptionRow& option : OptionTable()) {
    if (option.Short != 0) offered.push_back(std::string("-") + option.Short);
    // The "=" marks an option that takes a value; the script looks for it at the end of a
    // candidate to leave out the space after it, so that the value can follow at once.
    offered.push_back("--" + std::string(option.Long) + (option.TakesValue() ? "=" : ""));
    switch (option.Kind) {
      case TValueKind::None: break;
      // Options with fixed words get a case each, since their lists differ; the kinds gathered
      // below share one case a kind.
      case TValueKind::Words: cases += Case({&option}, Offer(SplitWords(option.Words))); break;
      case TValueKind::OutputTypes: cases += Case({&option}, Offer(outputTypes)); break;
      case TValueKind::File: files.push_back(&option); break;
      case TValueKind::FileOrStdin: filesOrStdin.push_back(&option); break;
      case TValueKind::PictureFile: pictures.push_back(&option); break;
      case TValueKind::Number: numbers.push_back(&option); break;
      case TValueKind::Text: texts.push_back(&option); break;
    }
  }
  offered.emplace_back("--");
  // "-" is no file name that _filedir would find, so it is added by hand, and only while the word
  // is still empty.
  cases += Case(pictures, "            _filedir '@(" + ExtensionPattern(PictureExtensions()) +
                              ")'\n            [[ -z $cur ]] && COMPREPLY+=(-)\n");
  cases += Case(files, "            _filedir\n");
  cases += Case(filesOrStdin, "            _filedir\n            [[ -z $cur ]] && COMPREPLY+=(-)\n");
  // The body offers nothing, but the case is still needed: its return keeps the script from going
  // on to offer pictures for a number when --decode came earlier.
  cases += Case(numbers, "            # A number: nothing to offer.\n");
  cases += Case(texts, "            # A text, a colour or a size: nothing to offer.\n");

  // _init_completion -n = keeps "--name=value" in one word, which the script splits into prev and
  // cur so that both spellings reach the same cases. The order after the cases matters: the search
  // for "--" comes before options and pictures are offered, because everything behind it is text.
  return R"(# bash completion for korvane-cli                          -*- shell-script -*-
# Copyright The Korvane developers; MIT licence.
# Made from korvane-cli's option table when the program is built.

_korvane_cli()
{
    local cur prev words cword
    _init_completion -n = || return

    # Long options with their value after "=".
    local split=false
    if [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        cur=${cur#*=}
        split=true
    fi

    case $prev in
)" + cases +
         R"(    esac
    $split && return

    # After "--" every word is the text.
    local i
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && return
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W ')" +
         Filled(offered, 34, 12) + R"(' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    # With --decode the words are the pictures to read.
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == --decode ]]; then
            _filedir '@()" +
         ExtensionPattern({"bmp", "jpg", "jpeg", "png"}) + R"()'
            return
        fi
    done
} &&
    complete -F _korvane_cli korvane-cli

# ex: filetype=sh
)";
}

}  // namespace korvane::cli

namespace korvane::cli {

std::string ZshCompletion() {
  // The qualifier (-.) keeps to regular files, links to them included.
  const std::string pictures = "_files -g '*.(" + ExtensionPattern(PictureExtensions()) + ")(-.)'";
  std::string arguments;  // one line of _arguments an option
  for (const TOptionRow& option : OptionTable()) {
    const std::string longName = "--" + std::string(option.Long);
    // -e+ and --encoding= take their value in the same word or the next.
    const std::string suffix = option.TakesValue() ? "=" : "";
    std::string names;
    if (option.Short != 0) {
      const std::string shortName = std::string("-") + option.Short;
      // The list in parentheses stops zsh from offering one spelling once the other is given. The
      // braces must stay outside the quotes, since the shell expands them into two specifications:
      // '(-e --encoding)'{-e+,--encoding=}'[...]'.
      names = "'(" + shortName + " " + longName + ")'{" + shortName + (option.TakesValue() ? "+" : "") + "," +
              longName + suffix + "}";
    } else {
      names = longName + suffix;
    }
    std::string action;
    switch (option.Kind) {
      case TValueKind::None: break;
      case TValueKind::Number:
      // An action of a single space makes _arguments show the value's name without completing
      // anything.
      case TValueKind::Text: action = ": "; break;
      case TValueKind::Words: action = ":(" + std::string(option.Words) + ")"; break;
      case TValueKind::OutputTypes: action = ":(" + Joined(OutputTypes()) + ")"; break;
      case TValueKind::File:
      case TValueKind::FileOrStdin: action = ":_files"; break;
      case TValueKind::PictureFile: action = ":" + pictures; break;
    }
    std::string described = "[" + ZshDescription(Summary(option)) + "]";
    // Colons separate the parts of a specification, so the value's name is escaped like the
    // description, while the colons added here stay bare.
    if (option.TakesValue()) described += ":" + ZshDescription(option.ValueName) + action;
    // Shell quoting comes last, around the text already escaped for _arguments. Each line may end
    // in a backslash because the fixed line for TEXT always follows the last option.
    arguments +=
        "  " + (option.Short != 0 ? names + SingleQuoted(described) : SingleQuoted(names + described)) + " \\\n";
  }
  // -s allows short options to be stacked in one word, and -S ends the options at "--", as the
  // program does.
  return R"(#compdef korvane-cli
# zsh completion for korvane-cli
# Copyright The Korvane developers; MIT licence.
# Made from korvane-cli's option table when the program is built.

_arguments -s -S \
)" + arguments +
         R"(  '*:TEXT, or with --decode the pictures:_files'
)";
}

std::string FishCompletion() {
  std::string lines;
  for (const TOptionRow& option : OptionTable()) {
    std::string line = "complete -c korvane-cli";
    if (option.Short != 0) line += std::string(" -s ") + option.Short;
    line += " -l " + std::string(option.Long);
    // An option without a value gets no flag here, which fish takes as a plain switch. -x asks for
    // a value and keeps file names out; -r -F asks for one and offers files, here without a filter
    // for picture extensions.
    switch (option.Kind) {
      case TValueKind::None: break;
      case TValueKind::Number:
      case TValueKind::Text: line += " -x"; break;
      // The words go to -a as one quoted argument, which fish splits at the spaces into separate
      // candidates.
      case TValueKind::Words: line += " -x -a " + SingleQuoted(option.Words); break;
      case TValueKind::OutputTypes: line += " -x -a " + SingleQuoted(Joined(OutputTypes())); break;
      case TValueKind::File:
      case TValueKind::FileOrStdin:
      case TValueKind::PictureFile: line += " -r -F"; break;
    }
    lines += line + " -d " + SingleQuoted(Summary(option)) + "\n";
  }
  return R"(# fish completion for korvane-cli
# Copyright The Korvane developers; MIT licence.
# Made from korvane-cli's option table when the program is built.

)" + lines;
}

}  // namespace korvane::cli
