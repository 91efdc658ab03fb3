#pragma once

// Saving the symbol as a picture file: the one function that the window and
// the command-line tool both call.
//
// The picture is black on white unless its settings (PictureSettings.h) say
// otherwise, every module Scale x Scale pixels (the dot size, 1 to 100) with
// a margin of CornerThickness pixels (0 to 100) round it for the corner
// line: (Columns * Scale + 2t) x (Rows * Scale + 2t). PictureFormats.h lists
// the formats with their names, extensions and what each can hold; what the
// files contain:
//
//   BMP   Windows bitmap, 1 bit a pixel, the two colours in its palette,
//         resolution in pixels per metre
//   EMF   enhanced metafile: background, one rectangle a run of dark modules
//         row by row, two corner bars
//   JPEG  libjpeg, quality 90, baseline, JFIF (with the resolution as its
//         density), 3 components
//   PNG   1-bit greyscale, or a 1-bit palette of the two colours with their
//         alphas; resolution in pHYs
//   SVG   one stroked path of the runs of dark modules, one filled path of
//         the background and one of the corner line, exact pixels,
//         opacities, width and height at the resolution
//   PDF   one page of the picture's size at the resolution, one rectangle
//         path a run of dark modules, the alphas as fill alphas (PdfWriter.h)
//   EPS   the same drawing in PostScript, bounding box at the resolution
//
// With a FitSide in the settings the dot size is not Scale but the largest
// that keeps the picture within FitSide pixels a side (FittedPictureSettings);
// with a FitInches too, svg, pdf and eps are drawn exactly that many inches
// a side (PictureSettings.h), the other formats in whole pixels at Dpi.
//
// Saving a file never leaves a partial one: the picture goes to a new
// temporary file in the folder of the file it replaces, which is flushed to
// the disk and then renamed over it. Where the file system allows, the
// temporary file has no name until it is complete (O_TMPFILE), so that not
// even SIGKILL can leave it behind; elsewhere it is created exclusively as
// ".<name>.<8 random letters and digits>.tmp" (another name tried while one
// is taken), and SIGINT, SIGTERM and SIGHUP remove it before they end the
// process (see render/files/RemoveOnSignal.h). On any failure the temporary
// file is removed and a file that was there keeps its content. What is at
// the path decides the rest (render/files/SaveTarget.h tells,
// ReplacingFile.h there does it):
//
//   at the path                          a save
//   nothing                              creates the file
//   a regular file                       replaces it, keeping its owner, group
//                                        and permissions (set-user-ID and
//                                        set-group-ID only with the owner and
//                                        group they belong to); refuses when
//                                        the file may not be written
//   a symbolic link (or a chain of them) follows it, as cp, the shells and
//                                        editors do: the file it leads to is
//                                        replaced as above, or created when
//                                        the link leads nowhere, and the link
//                                        stays a link
//   in a shared folder (sticky, writable uses a link or a file there only when
//   by everyone, such as /tmp)           it belongs to the user saving or to
//                                        the folder's owner, as the kernel
//                                        does (fs.protected_symlinks,
//                                        fs.protected_regular); refuses
//                                        another user's: "Symbolic link of
//                                        another user in a shared folder",
//                                        "File of another user in a shared
//                                        folder"
//   a folder, or a link to one           refuses: "Is a directory"
//   a character device or a pipe (a      writes the picture into it directly,
//   terminal, /dev/null), or a link      as to standard output; a pipe that
//   into /proc such as /dev/stdout       no program reads is refused: "No
//                                        program is reading from the pipe".
//                                        A failure can leave part of a
//                                        picture written there
//   a block device or a socket           refuses: "Not a regular file"
//
// A link into /proc names an open file, not a path: it is written through,
// never replaced. One of this process's own descriptors (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N) is written as it is open, at its position and
// with its append flag, never reopened or truncated; one open only for
// reading is refused: "Not open for writing". Another process's is opened
// through the link, a regular file then truncated first. Hard links are not
// kept: the new picture is a new file, and the other names of the old one
// keep the old picture.
//
// Raster pictures are drawn in bands of rows, so even the largest picture (a
// version-40 symbol with quiet zone 100 at dot size 100 and corner 100:
// 37,900 x 37,900 pixels) needs only a few MiB in every format.

#include "PictureFormats.h"
#include "render/drawing/PictureSettings.h"
#include "render/files/ByteSink.h"
#include "render/files/PrintableText.h"
#include "render/files/SaveError.h"
#include "render/files/SaveTarget.h"

#include "qrcode/QuillexQRCode.h"

#include <filesystem>
#include <iosfwd>
#include <string>

namespace korvane {

// Settings with FitSide settled into Scale for Symbol: the largest dot size
// whose picture (corner margin included) is at most FitSide pixels a side,
// FitSide then 0. Settings without a FitSide are given back unchanged.
// Raises std::out_of_range, saying what to change, when even one pixel a
// module does not fit or the fit needs more than kMaxDotSize, unless the
// settings have a FitInches (the dot size then from 2 to kMaxDotSize).
TPictureSettings FittedPictureSettings(const TQuillexQRCode& Symbol, const TPictureSettings& Settings);

// Writes the picture of Symbol in Format to Sink. Raises std::out_of_range
// for a dot size, corner thickness or resolution outside their ranges
// (PictureSettings.h) or a FitSide that does not fit, ESaveError
// (NothingToSave) when the symbol has no modules (nothing was ever
// encoded), std::invalid_argument for a colour with alpha in a format
// without it, ESaveError (TooLarge, WriterFailed) from the format's writer;
// otherwise whatever the sink raises.
void WriteSymbolPicture(TByteSink& Sink, const TQuillexQRCode& Symbol, TPictureFormat Format,
                        const TPictureSettings& Settings);

// Saves the picture of Symbol in the format that Path's extension selects.
// Raises ESaveError: UnsupportedExtension (before touching the disk) for
// any other extension, CannotWrite naming Path and the system's reason (or
// the save's own, TSaveRefusal) when the file cannot be created, written or
// renamed; and the errors of WriteSymbolPicture. A symbolic link at Path is followed, as
// described above.
void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path,
                      const TPictureSettings& Settings);
// The same in the given format, whatever the extension.
void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path, TPictureFormat Format,
                      const TPictureSettings& Settings);
// The same to a target already resolved from Path (render/files/SaveTarget.h,
// SaveFolder.h), as a batch does that looks at what is there first.
void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path, TSaveTarget Target,
                      TPictureFormat Format, const TPictureSettings& Settings);

// Writes the picture to an open file descriptor (for example 1, standard
// output) owned by the caller; Name is how messages call it ("standard
// output"). Raises ESaveError (CannotWrite) with the system's reason when a
// write fails. A failure can leave part of the picture written.
void SaveSymbolToDescriptor(const TQuillexQRCode& Symbol, int Descriptor, const std::string& Name,
                            TPictureFormat Format, const TPictureSettings& Settings);
// Writes the picture to a stream; raises ESaveError (CannotWrite) when the
// stream fails.
void SaveSymbolToStream(const TQuillexQRCode& Symbol, std::ostream& Out, TPictureFormat Format,
                        const TPictureSettings& Settings);

}  // namespace korvane
