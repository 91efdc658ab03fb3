#pragma once

// The text of korvane-cli's input bytes (an argument, a file, standard input
// or a line of a batch), and how much of it could ever fit into a symbol,
// found out before the text is made: a text of megabytes that no symbol can
// hold is turned away at the cost of a look at its bytes, not of the copies
// encoding it would make.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::cli {

struct TCliOptions;

struct TInputCheck {
  bool Valid = true;          // UTF-8 (always with Raw)
  std::size_t BadOffset = 0;  // when not: where the first invalid sequence starts
  bool TooLong = false;       // not even a group of symbols can hold what the encoding keeps of it
};

// Looks at Bytes as the text (UTF-8, or with Raw one character a byte) that
// the encoding index Encoding would get: whether it is valid, and whether
// more of it is kept than 16 symbols of version 40 hold at level L (16 times
// 7089 digits, 4296 alphanumeric characters, 2953 bytes), so that encoding
// it, in one symbol or a group, could only end in "Trying to store too many
// bytes" (a shorter text is encoded, and the message has the figures of the
// encoder's measure). It never needs more than a few kilobytes, whatever the
// size of Bytes.
TInputCheck CheckInput(std::string_view Bytes, bool Raw, std::int32_t Encoding);

// The text of Bytes: UTF-8 decoded, or with Raw each byte the character of
// the same value. False for bytes that are not UTF-8 (BadOffset set).
bool TextOfBytes(std::string_view Bytes, bool Raw, std::u16string& Text, std::size_t& BadOffset);

enum class TReadResult { Complete, TooLarge, Failed };

// Reads the descriptor to its end, or until it has given more than Limit
// bytes: reading stops there and the rest is never read. Failed leaves errno
// set.
TReadResult ReadAll(int Fd, std::size_t Limit, std::string& Text);

// The text of a single symbol, as the options give it: the argument, -r FILE
// or standard input (kMaxInputBytes at most), decoded as UTF-8 or with -8 as
// bytes. A text that no symbol can hold, input that cannot be read, is too
// large or is not UTF-8 is reported on standard error, and the exit status
// returned; nothing when Text holds the text.
std::optional<int> ReadInputText(const TCliOptions& Options, std::u16string& Text);

}  // namespace korvane::cli
