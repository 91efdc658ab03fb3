#pragma once

// Names and texts as messages show them. A file name or an argument may hold
// anything but "/" and NUL, and printed raw its control characters act on
// the terminal (an escape sequence sets the window title, moves the cursor
// or worse) or break a message into lines. Escaped, every character that is
// not printable shows as what it is:
//
//   \\   the backslash itself        \n \r \t  line feed, return, tab
//   \xNN other C0 controls, DEL, and each byte that is not part of valid UTF-8
//   \uNNNN C1 controls (U+0080 to U+009F), the line and paragraph
//        separators U+2028 and U+2029, and the bidirectional controls
//        (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which
//        would reorder what follows them on the screen
//
// Everything else, letters of any script included, is kept as it is.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Text with the characters above escaped; Quote, when given, is escaped as
// \" or \' so that the text can stand between two of them.
std::string EscapeNonPrintable(std::string_view Text, char Quote = '\0');

// "\"<path>\"", the way messages show a path: escaped as above, a double
// quote as \".
std::string QuotedPath(const std::filesystem::path& Path);

// Text as a message shows a part of it that may be of any length (a column
// name, a file name made of a field): its first Characters characters and
// "…" when it has more, else the whole of it. A byte that is not part of
// valid UTF-8 counts as a character; a character is never cut in two.
std::string ShortText(std::string_view Text, std::size_t Characters);

// The characters of a path that a message shows at most (ShortText).
inline constexpr std::size_t kShownPathCharacters = 160;

// Words as a list in a message: "a, b or c" with Last " or ", "a and b" with
// " and ", "a" alone.
std::string WordList(const std::vector<std::string>& Words, std::string_view Last);

// Message as a sentence, the way both programs show an error: with a full
// stop at its end, added when it has none.
std::string Sentence(std::string Message);

}  // namespace korvane
