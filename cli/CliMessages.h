#pragma once

// How korvane-cli speaks: whole writes to a descriptor, and its messages on
// standard error, each a line that starts with the program's name.

#include "render/files/SaveError.h"

#include <stdexcept>
#include <string>
#include <string_view>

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

// The line that follows a usage error.
std::string UsageHint();

}  // namespace korvane::cli
