#pragma once

// The picture formats this program writes, in one table: what the
// command-line tool takes after -t, what the window's save dialog offers,
// which extensions a file name may end in, what the clipboard calls them
// and what each can hold. Everything that lists the formats (messages,
// help, dialog filters) is made from this table, in its order.
//
// The extension of a file name is its part from the last "." after the last
// "/", the dot included, compared with only "A" to "Z" lowered: "qr.BMP" is a
// bitmap, "qr." has the extension "." and "qr" none. Both select no format.

#include "render/files/SaveError.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

enum class TPictureFormat : std::uint8_t { pfBmp, pfEmf, pfJpeg, pfPng, pfSvg, pfPdf, pfEps };

struct TPictureFormatInfo {
  TPictureFormat Format;
  // The format's name in messages and after -t: its first extension without
  // the dot.
  const char* Name;
  // With the dot, lower case; the first is the one a name without an
  // extension is given, a second (if any) is taken as well; "" for none.
  std::array<std::string_view, 2> Extensions;
  // The save dialog's filter entry; Qt takes the patterns between the
  // parentheses.
  std::string_view DialogLabel;
  std::string_view MimeType;
  bool HasAlpha;    // colours with an alpha below 255 are kept
  bool RecordsDpi;  // the resolution is written into the file
  bool Binary;      // not text: a terminal would show it as garbage
};

// In the order of TPictureFormat, which is the order of the save dialog's
// filter entries (counted from 1).
// clang-format off
inline constexpr std::array<TPictureFormatInfo, 7> kPictureFormats = {{
    //  format               name    extensions           dialog label            MIME type        alpha  dpi    binary
    {TPictureFormat::pfBmp,  "bmp", {".bmp"},            "Bitmap (*.bmp)",       "image/bmp",     false, true,  true},
    {TPictureFormat::pfEmf,  "emf", {".emf"},            "Metafile (*.emf)",     "image/emf",     false, false, true},
    {TPictureFormat::pfJpeg, "jpg", {".jpg", ".jpeg"},   "JPEG (*.jpeg *.jpg)",  "image/jpeg",    false, true,  true},
    {TPictureFormat::pfPng,  "png", {".png"},            "PNG (*.png)",          "image/png",     true,  true,  true},
    {TPictureFormat::pfSvg,  "svg", {".svg"},            "SVG (*.svg)",          "image/svg+xml", true,  true,  false},
    {TPictureFormat::pfPdf,  "pdf", {".pdf"},            "PDF (*.pdf)",          "application/pdf", true, true, true},
    {TPictureFormat::pfEps,  "eps", {".eps"},            "EPS (*.eps)",          "application/postscript", false, true, false},
}};
// clang-format on

constexpr const TPictureFormatInfo& PictureFormatInfo(TPictureFormat Format) {
  return kPictureFormats[static_cast<std::size_t>(Format)];
}

// Whether Format's size is a length that any number can give, not a count
// of pixels (svg, pdf and eps; emf keeps the pixels of its 96-dpi frame):
// these are drawn at a settings' FitInches (PictureSettings.h).
constexpr bool PictureFormatDrawnToSize(TPictureFormat Format) {
  return Format == TPictureFormat::pfSvg || Format == TPictureFormat::pfPdf || Format == TPictureFormat::pfEps;
}

// "bmp", "emf", "jpg", "png", "svg", "pdf" or "eps".
inline const char* PictureFormatName(TPictureFormat Format) { return PictureFormatInfo(Format).Name; }
// Whether Format can hold colours with an alpha below 255 (PNG, SVG, PDF).
inline bool PictureFormatHasAlpha(TPictureFormat Format) { return PictureFormatInfo(Format).HasAlpha; }

// The lower-cased extension of a file name as described above ("" for none).
std::string PictureExtension(std::string_view FileName);
// The format an extension (as PictureExtension gives it) selects, if any.
std::optional<TPictureFormat> PictureFormatForExtension(std::string_view Extension);
// The format named by one of its extensions without the dot, such as "bmp",
// "jpg", "jpeg", "PNG" (as a command-line option gives it: any case), if any.
std::optional<TPictureFormat> PictureFormatByName(std::string_view Name);

// Every extension of every format, in the table's order:
// ".bmp", ".emf", ".jpg", ".jpeg", ".png", ".svg", ".pdf", ".eps".
std::vector<std::string> PictureExtensions();
// The names of the formats, in the table's order; with a property, only of
// the formats that have it (PictureFormatNames(&TPictureFormatInfo::HasAlpha):
// "png", "svg", "pdf").
std::vector<std::string> PictureFormatNames(bool TPictureFormatInfo::*Property = nullptr);

// The extensions for messages: ".bmp, .emf, .jpg, .jpeg, .png, .svg, .pdf
// or .eps".
std::string PictureExtensionList();

// The failure of a file name whose extension selects no format: an
// ESaveError of kind UnsupportedExtension whose message says which
// extensions are supported, for example
//   Cannot save "qr.txt": unsupported file extension ".txt"; use .bmp, .emf,
//   .jpg, .jpeg, .png, .svg, .pdf or .eps
// Extension is the lower-cased extension, "" when the name has none.
ESaveError UnsupportedExtensionError(const std::filesystem::path& Path, const std::string& Extension);

}  // namespace korvane
