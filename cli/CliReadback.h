#pragma once

// korvane-cli reading symbols back: --verify, which reads every picture it
// writes (or the symbol it prints) with a real reader and fails with exit
// status 4 when that does not give back the symbol's data (a symbol the
// reader cannot read, Micro QR for zbar, is "not checked", no failure), and
// --decode,
// which prints the text of every symbol found in pictures.
//
// main.cpp calls these with its own ways of reporting: Error writes a
// message on standard error, Out writes to standard output (false when
// that fails, errno set).

#include "CliOptions.h"
#include "ExitStatus.h"

#include "qrcode/QuillexQRCode.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::cli {

using TErrorSink = std::function<void(std::string_view Message)>;
using TOutputSink = std::function<bool(std::string_view Text)>;

// What --verify found for one picture.
struct TVerifyOutcome {
  enum class TKind : std::uint8_t {
    Passed,      // it reads back
    Failed,      // it does not, or cannot be read (Message says why, naming it)
    NotChecked,  // the reader cannot check it (Reason says why); not a failure
  };
  TKind Kind = TKind::Passed;
  std::string Message;  // Failed, NotChecked: a message that names the picture
  std::string Reason;   // NotChecked: why, without the name
};

// Reads back the picture of Symbol just saved as Picture (to the file at
// Path: a batch gives each line's name). A regular file in BMP, JPEG or PNG
// is read from the disk; a picture that went to standard output, a device or
// a pipe is checked in the bytes it was written as; EMF and SVG in the
// raster they describe at the size written (readback/Readback.h).
TVerifyOutcome VerifyPicture(const TPictureOutput& Picture, const std::string& Path, const TQuillexQRCode& Symbol);

// The same for the symbol printed on the terminal (or described by --info):
// its modules as drawn, 4 pixels a module, dark on light.
TVerifyOutcome VerifyPrintedSymbol(const TQuillexQRCode& Symbol);

// --verify's warning for a look that many readers fail on (colours, no
// quiet zone), by the rule the window's warning follows
// (render/drawing/ReadableLook.h); nothing for a look that is fine.
std::optional<std::string> LookWarning(const TPictureOutput& Picture, std::int32_t QuietZone);

// --decode: the text of every QR symbol in each of Options.DecodePaths ("-"
// standard input), as it is, each ended by a line end (-0: a NUL byte), or
// with --escape escaped as EscapeNonPrintable escapes, one line a symbol;
// with more than one picture each starts with the picture's name and ": ".
// Each picture is read within its own budget (readback/ReadBudget.h), and
// one that fails, whatever the reason, is said and the next one read. Exit 0
// when every picture holds a symbol, 1 when one holds none, cannot be read
// or holds more than are printed (each said on standard error), 3 when
// standard output fails, kExitClosedPipe (nothing said) when its reader
// went away.
int RunDecode(const TCliOptions& Options, const TErrorSink& Error, const TOutputSink& Out);

}  // namespace korvane::cli
