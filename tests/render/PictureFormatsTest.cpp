// The table of picture formats, from which the tool's -t values, the save
// dialog's filters and every list of formats in a message are made: each
// entry is found by its name and extensions, no extension belongs to two
// formats, the dialog's label offers exactly the format's extensions, and
// what the table says a format holds is what its files hold.

#include "SymbolFixtures.h"

#include "render/files/PrintableText.h"
#include "render/writers/PictureFile.h"
#include "render/writers/PictureFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace korvane {
namespace {

// The patterns of a save dialog label as Qt takes them: the words between
// the parentheses.
std::set<std::string> LabelPatterns(std::string_view Label) {
  const std::size_t open = Label.find('(');
  const std::size_t close = Label.rfind(')');
  std::set<std::string> patterns;
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return patterns;
  std::string_view inside = Label.substr(open + 1, close - open - 1);
  while (!inside.empty()) {
    const std::size_t space = std::min(inside.find(' '), inside.size());
    if (space > 0) patterns.emplace(inside.substr(0, space));
    inside.remove_prefix(std::min(space + 1, inside.size()));
  }
  return patterns;
}

TEST(PictureFormatsTest, EveryEntryIsFoundByItsNamesAndOffersItsExtensions) {
  std::set<std::string_view> extensions;
  std::set<std::string_view> mimeTypes;
  for (const TPictureFormatInfo& info : kPictureFormats) {
    SCOPED_TRACE(info.Name);
    EXPECT_EQ(&PictureFormatInfo(info.Format), &info);
    EXPECT_EQ(PictureFormatByName(info.Name), info.Format);
    std::set<std::string> offered;
    for (const std::string_view extension : info.Extensions) {
      if (extension.empty()) continue;
      EXPECT_TRUE(extensions.insert(extension).second) << extension << " belongs to two formats";
      EXPECT_EQ(PictureFormatForExtension(PictureExtension("qr" + std::string(extension))), info.Format) << extension;
      offered.insert("*" + std::string(extension));
    }
    EXPECT_EQ(LabelPatterns(info.DialogLabel), offered);
    EXPECT_TRUE(info.MimeType.starts_with("image/") || info.MimeType.starts_with("application/")) << info.MimeType;
    EXPECT_TRUE(mimeTypes.insert(info.MimeType).second) << info.MimeType;
  }
}

TEST(PictureFormatsTest, FilesHoldWhatTheTableSays) {
  TQuillexQRCode symbol;
  test::EncodeSymbol(symbol, test::kInitialText, 4);
  const auto write = [&](TPictureFormat Format, const TPictureSettings& Settings) {
    std::vector<std::uint8_t> file;
    TVectorSink sink(file);
    WriteSymbolPicture(sink, symbol, Format, Settings);
    return file;
  };
  for (const TPictureFormatInfo& info : kPictureFormats) {
    SCOPED_TRACE(info.Name);
    const std::vector<std::uint8_t> at96 = write(info.Format, {.Scale = 2, .Dpi = 96});
    EXPECT_EQ(write(info.Format, {.Scale = 2, .Dpi = 300}) != at96, info.RecordsDpi);
    const bool text = std::all_of(at96.begin(), at96.end(), [](std::uint8_t b) {
      return (b >= 0x20 && b < 0x7F) || b == '\n' || b == '\r' || b == '\t';
    });
    EXPECT_EQ(!text, info.Binary);
    const TPictureSettings translucent{.Scale = 2, .Background = TColor{255, 255, 255, 0}};
    if (info.HasAlpha) {
      EXPECT_NE(write(info.Format, translucent), at96);
    } else {
      EXPECT_THROW(write(info.Format, translucent), std::invalid_argument);
    }
  }
}

TEST(PictureFormatsTest, ListsForMessages) {
  EXPECT_EQ(PictureExtensionList(), ".bmp, .emf, .jpg, .jpeg, .png, .svg, .pdf or .eps");
  EXPECT_EQ(WordList(PictureFormatNames(), " or "), "bmp, emf, jpg, png, svg, pdf or eps");
  EXPECT_EQ(WordList(PictureFormatNames(&TPictureFormatInfo::HasAlpha), " and "), "png, svg and pdf");
  EXPECT_EQ(WordList(PictureFormatNames(&TPictureFormatInfo::Binary), " and "), "bmp, emf, jpg, png and pdf");
  const struct {
    std::vector<std::string> Words;
    const char* List;
  } cases[] = {
      {{}, ""},
      {{"png"}, "png"},
      {{"png", "svg"}, "png or svg"},
      {{"bmp", "png", "svg"}, "bmp, png or svg"},
  };
  for (const auto& c : cases) EXPECT_EQ(WordList(c.Words, " or "), c.List);
}

TEST(PictureFormatsTest, MessagesEndAsSentences) {
  const struct {
    const char* Message;
    const char* Shown;
  } cases[] = {{"", "."}, {"Disk full", "Disk full."}, {"Done.", "Done."}};
  for (const auto& c : cases) EXPECT_EQ(Sentence(c.Message), c.Shown);
}

}  // namespace
}  // namespace korvane
