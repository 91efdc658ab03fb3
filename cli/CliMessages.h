#pragma once

// How korvane-cli speaks: whole writes to a descriptor, and its messages on
// standard error, each a line that starts with the program's name.

#include "render/files/SaveError.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {
class TQuillexQRCode;
}

namespace korvane::cli {

// Writes all of Text to the file descriptor; false (errno set) on failure.
bool WriteAll(int Fd, std::string_view Text);

// "korvane-cli: Message" on standard error.
void Say(std::string_view Message);

// Says Message and the hint to --help; the exit status of wrong usage.
int UsageError(std::string_view Message);

// The message of a picture that could not be written (an ESaveError of
// kind CannotWrite): "cannot write <target>: <reason>".
std::string CannotWrite(const ESaveError& Error);

// The message of a symbol that does not fit --size (the std::out_of_range
// that FittedPictureSettings raises), as the tool says it: exit status 2,
// for a single symbol and a batch's line alike.
std::string SizeRefusal(const std::out_of_range& Error);
// Whether a write failed because the reader of its pipe went away (EPIPE):
// the end of the output the reader wanted, not a fault.
bool ReaderWentAway(int Errno);
bool ReaderWentAway(const ESaveError& Error);

// The exit status of output that failed with Errno, said as Message
// (kExitWrite), or kExitClosedPipe, with nothing said, when its reader went
// away.
int WriteFailed(int Errno, std::string_view Message);
// The same for a picture that could not be written (kind CannotWrite).
int WriteFailed(const ESaveError& Error);

// Ends the program as a closed pipe ends a GNU tool: by SIGPIPE at its
// default action, so that the caller sees the signal and nothing is said.
[[noreturn]] void EndByClosedPipe();

// "Trying to store too many bytes." and its figures: the level, the bits
// the data need (NeededBits; without it, only that they pass the most any
// symbol holds), the bits of the largest symbol at the level, and what
// helps: with OfferSplit (not in a batch) --split auto while 16 symbols
// would hold the data, and the highest lower level whose largest symbol
// would.
std::string TooManyBytes(std::uint8_t Level, std::optional<std::int64_t> NeededBits, bool OfferSplit);
// The same for the text and level of a symbol object that failed to fit
// them into any version.
std::string TooManyBytes(const TQuillexQRCode& Symbol, bool OfferSplit);

// The line that follows a usage error.
std::string UsageHint();

}  // namespace korvane::cli
