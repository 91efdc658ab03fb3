/*
 * Looks up picture formats by file extension or name, and builds the lists and the error text
 * shown in messages, by walking kPictureFormats. PictureExtension cuts the extension from a file
 * name; PictureFormatForExtension drops its dot and hands the rest to PictureFormatByName, where
 * the comparison with the table is made. No state is kept between calls.
 */
#include "PictureFormats.h"

#include "render/files/PrintableText.h"

#include <algorithm>

namespace korvane {

// PictureFormatInfo indexes the table by the enum's value, so a misplaced row would describe the
// wrong format; this stops the build instead.
static_assert(
    [] {
      for (std::size_t i = 0; i < kPictureFormats.size(); ++i) {
        const TPictureFormatInfo& info = kPictureFormats[i];
        if (static_cast<std::size_t>(info.Format) != i) return false;
        if (info.Extensions[0].size() < 2 || info.Extensions[0].substr(1) != info.Name) return false;
      }
      return true;
    }(),
    "kPictureFormats lists the formats in the order of TPictureFormat, each named by its first extension");

namespace {

char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

std::string LowerAscii(std::string_view Text) {
  std::string lower(Text);
  // The lambda picks the char overload, which the bare name could not.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return LowerAscii(c); });
  return lower;
}

}  // namespace

std::string PictureExtension(std::string_view FileName) {
  const std::size_t slash = FileName.rfind('/');
  const std::size_t dot = FileName.rfind('.');
  // A dot before the last slash belongs to a directory: "a.b/qr" has its dot at 1 and slash at 3,
  // giving "".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  return LowerAscii(FileName.substr(dot));
}

std::optional<TPictureFormat> PictureFormatForExtension(std::string_view Extension) {
  // Without the dot test, "xpng" would lose its "x" and select PNG.
  if (Extension.empty() || Extension.front() != '.') return std::nullopt;
  return PictureFormatByName(Extension.substr(1));
}

std::optional<TPictureFormat> PictureFormatByName(std::string_view Name) {
  // An empty Name becomes ".", which matches no entry.
  const std::string extension = "." + LowerAscii(Name);
  for (const TPictureFormatInfo& info : kPictureFormats) {
    for (const std::string_view known : info.Extensions) {
      if (!known.empty() && known == extension) return info.Format;
    }
  }
  return std::nullopt;
}

std::vector<std::string> PictureExtensions() {
  std::vector<std::string> extensions;
  for (const TPictureFormatInfo& info : kPictureFormats) {
    for (const std::string_view extension : info.Extensions) {
      if (!extension.empty()) extensions.emplace_back(extension);
    }
  }
  return extensions;
}

std::vector<std::string> PictureFormatNames(bool TPictureFormatInfo::*Property) {
  std::vector<std::string> names;
  for (const TPictureFormatInfo& info : kPictureFormats) {
    // The null test must come first: reading through a null member pointer is undefined.
    if (Property == nullptr || info.*Property) names.emplace_back(info.Name);
  }
  return names;
}

std::string PictureExtensionList() { return WordList(PictureExtensions(), " or "); }

ESaveError UnsupportedExtensionError(const std::filesystem::path& Path, const std::string& Extension) {
  ESaveError error(
      TSaveErrorKind::UnsupportedExtension,
      "Cannot save " + QuotedPath(Path) + ": " +
          (Extension.empty() ? std::string("the file name has no extension")
                             : "unsupported file extension \"" + EscapeNonPrintable(Extension, '"') + "\"") +
          "; use " + PictureExtensionList());
  // The detail gets the extension unescaped, unlike the message.
  error.WithPath(Path).WithDetail(Extension);
  return error;
}

}  // namespace korvane
