#include "PictureFile.h"

#include "BmpWriter.h"
#include "EmfWriter.h"
#include "JpegWriter.h"
#include "Metafile.h"
#include "PngWriter.h"
#include "QRGraphics.h"
#include "SvgWriter.h"

#include "qrcode/Exceptions.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <system_error>
#include <vector>

namespace korvane {

const char* const kPictureExtensions = ".bmp, .emf, .jpg, .jpeg, .png or .svg";

namespace {

char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

std::string LowerAscii(std::string_view Text) {
  std::string lower(Text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return LowerAscii(c); });
  return lower;
}

std::error_code SystemError(int Errno) { return std::error_code(Errno, std::system_category()); }

// Reasons a save gives up that the system has no error number for.
enum class TSaveRefusal { NotRegularFile = 1, NoTemporaryName };

class TSaveRefusalCategory final : public std::error_category {
public:
  const char* name() const noexcept override { return "korvane.save"; }
  std::string message(int Code) const override {
    switch (static_cast<TSaveRefusal>(Code)) {
      case TSaveRefusal::NotRegularFile: return "Not a regular file";
      case TSaveRefusal::NoTemporaryName: return "No free name for a temporary file in its folder";
    }
    return "Unknown reason";
  }
};

std::error_code RefusalError(TSaveRefusal Reason) {
  static const TSaveRefusalCategory category;
  return std::error_code(static_cast<int>(Reason), category);
}

std::string SystemRandomTag() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random = [] {
    std::random_device seed;
    return std::mt19937_64(static_cast<std::uint64_t>(seed()) << 32 | seed());
  }();
  std::string tag(8, '0');
  for (char& c : tag) c = kLetters[random() % (sizeof kLetters - 1)];
  return tag;
}

std::function<std::string()>& TagSource() {
  static std::function<std::string()> source;
  return source;
}

std::string NextTemporaryTag() { return TagSource() ? TagSource()() : SystemRandomTag(); }

void CheckSettings(const TQuillexQRCode& Symbol, std::int32_t Scale, std::int32_t CornerThickness) {
  if (Scale < kMinDotSize || Scale > kMaxDotSize) {
    throw std::out_of_range("The dot size must be from " + std::to_string(kMinDotSize) + " to " +
                            std::to_string(kMaxDotSize) + ", not " + std::to_string(Scale));
  }
  if (CornerThickness < kMinCornerThickness || CornerThickness > kMaxCornerThickness) {
    throw std::out_of_range("The corner thickness must be from " + std::to_string(kMinCornerThickness) + " to " +
                            std::to_string(kMaxCornerThickness) + ", not " + std::to_string(CornerThickness));
  }
  if (Symbol.Rows() <= 0 || Symbol.Columns() <= 0) {
    throw EInvalidOperation("There is no symbol to save: nothing has been encoded yet");
  }
}

// Writes to a file descriptor through a buffer; a failed write raises
// EPictureFileError with the system's reason.
class TDescriptorSink final : public TByteSink {
public:
  TDescriptorSink(int Descriptor, std::string Target) : FDescriptor(Descriptor), FTarget(std::move(Target)) {
    FBuffer.reserve(kBufferSize);
  }

  void Write(const std::uint8_t* Data, std::size_t Size) override {
    while (Size > 0) {
      const std::size_t part = std::min(Size, kBufferSize - FBuffer.size());
      FBuffer.insert(FBuffer.end(), Data, Data + part);
      Data += part;
      Size -= part;
      if (FBuffer.size() == kBufferSize) Flush();
    }
  }

  void Flush() {
    std::size_t done = 0;
    while (done < FBuffer.size()) {
      const ssize_t written = ::write(FDescriptor, FBuffer.data() + done, FBuffer.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) throw EPictureFileError(FTarget, SystemError(errno));
      if (written == 0) throw EPictureFileError(FTarget, SystemError(EIO));
      done += static_cast<std::size_t>(written);
    }
    FBuffer.clear();
  }

private:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  int FDescriptor;
  std::string FTarget;
  std::vector<std::uint8_t> FBuffer;
};

// A new file that replaces Path only when Commit succeeds: it is written as
// a temporary file beside the target, created exclusively so that nothing
// else's file is ever touched, and renamed over the target at the end. The
// destructor removes the temporary file unless it was committed. The path is
// taken as given: a symbolic link there is what the rename replaces.
class TReplacingFile final {
public:
  explicit TReplacingFile(const std::filesystem::path& Path) : FTarget(Path), FShownAs(QuotedPath(Path)) {
    const std::string name = FTarget.filename().string();
    if (name.empty()) Fail(FTarget.empty() ? ENOENT : EISDIR);
    struct stat existing {};
    const bool exists = ::lstat(FTarget.c_str(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode)) {
      // Only what the link points to tells whether replacing it is what the
      // user meant; a link that leads nowhere (or nowhere visible) is simply
      // replaced.
      struct stat pointed {};
      if (::stat(FTarget.c_str(), &pointed) == 0) CheckReplaceable(pointed);
    } else if (exists) {
      CheckReplaceable(existing);
      // A file the user may not write is not replaced behind their back,
      // even though the folder would allow the rename. (A link is not
      // checked: the file it points to is left alone anyway.)
      if (::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);
    }

    const std::filesystem::path folder = FTarget.has_parent_path() ? FTarget.parent_path() : ".";
    for (int attempt = 0; attempt < kAttempts && FDescriptor < 0; ++attempt) {
      FTemporary = folder / ("." + ShortName(name) + "." + NextTemporaryTag() + ".tmp");
      // O_EXCL never opens what is there, not even through a symbolic link
      // (dangling or not): a name in use is left alone and another tried.
      FDescriptor = ::open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (FDescriptor < 0 && errno != EEXIST) Fail(errno);
    }
    if (FDescriptor < 0) throw EPictureFileError(FShownAs, RefusalError(TSaveRefusal::NoTemporaryName));
    try {
      // A replaced file keeps its permissions.
      FReplacesFile = exists && S_ISREG(existing.st_mode);
      if (FReplacesFile) (void)::fchmod(FDescriptor, existing.st_mode & 07777);
      FSink.emplace(FDescriptor, FShownAs);
    } catch (...) {
      // The destructor does not run for an object never made.
      ::close(FDescriptor);
      ::unlink(FTemporary.c_str());
      throw;
    }
  }

  ~TReplacingFile() {
    if (FDescriptor >= 0) ::close(FDescriptor);
    if (!FCommitted && !FTemporary.empty()) ::unlink(FTemporary.c_str());
  }

  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  TByteSink& Sink() { return *FSink; }

  // Puts the whole file in the target's place. When it replaces a file, its
  // contents reach the disk first, so that a crash leaves either the old
  // file or the new one, never a part of the new one under the old name. A
  // new name has nothing to lose and is not waited for.
  void Commit() {
    FSink->Flush();
    if (FReplacesFile && ::fsync(FDescriptor) != 0) Fail(errno);
    const int descriptor = FDescriptor;
    FDescriptor = -1;
    if (::close(descriptor) != 0) Fail(errno);
    if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0) Fail(errno);
    FCommitted = true;
  }

private:
  static constexpr int kAttempts = 100;

  [[noreturn]] void Fail(int Errno) const { throw EPictureFileError(FShownAs, SystemError(Errno)); }

  // Refuses what is at the path (or what a link there points to) unless it
  // is a regular file.
  void CheckReplaceable(const struct stat& Existing) const {
    if (S_ISDIR(Existing.st_mode)) Fail(EISDIR);
    if (!S_ISREG(Existing.st_mode)) throw EPictureFileError(FShownAs, RefusalError(TSaveRefusal::NotRegularFile));
  }

  // At most 200 bytes of Name, not cutting a UTF-8 sequence, so that the
  // temporary name stays within the 255 bytes a file name may have.
  static std::string ShortName(const std::string& Name) {
    std::size_t length = std::min<std::size_t>(Name.size(), 200);
    while (length > 0 && length < Name.size() && (static_cast<unsigned char>(Name[length]) & 0xC0) == 0x80) {
      --length;
    }
    return Name.substr(0, length);
  }

  std::filesystem::path FTarget;
  std::string FShownAs;
  std::filesystem::path FTemporary;
  int FDescriptor = -1;
  bool FReplacesFile = false;  // a regular file is at the target
  bool FCommitted = false;
  std::optional<TDescriptorSink> FSink;
};

}  // namespace

std::string PictureExtension(std::string_view FileName) {
  const std::size_t slash = FileName.rfind('/');
  const std::size_t dot = FileName.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  return LowerAscii(FileName.substr(dot));
}

std::optional<TPictureFormat> PictureFormatForExtension(std::string_view Extension) {
  if (Extension.empty() || Extension.front() != '.') return std::nullopt;
  return PictureFormatByName(Extension.substr(1));
}

std::optional<TPictureFormat> PictureFormatByName(std::string_view Name) {
  const std::string lower = LowerAscii(Name);
  if (lower == "bmp") return TPictureFormat::pfBmp;
  if (lower == "emf") return TPictureFormat::pfEmf;
  if (lower == "jpg" || lower == "jpeg") return TPictureFormat::pfJpeg;
  if (lower == "png") return TPictureFormat::pfPng;
  if (lower == "svg") return TPictureFormat::pfSvg;
  return std::nullopt;
}

const char* PictureFormatName(TPictureFormat Format) {
  switch (Format) {
    case TPictureFormat::pfBmp: return "bmp";
    case TPictureFormat::pfEmf: return "emf";
    case TPictureFormat::pfJpeg: return "jpg";
    case TPictureFormat::pfPng: return "png";
    case TPictureFormat::pfSvg: return "svg";
  }
  throw std::logic_error("Unreachable");
}

std::string QuotedPath(const std::filesystem::path& Path) { return "\"" + Path.string() + "\""; }

EUnsupportedPictureFormat::EUnsupportedPictureFormat(const std::filesystem::path& Path,
                                                     const std::string& Extension)
    : std::invalid_argument("Cannot save " + QuotedPath(Path) + ": " +
                            (Extension.empty() ? std::string("the file name has no extension")
                                               : "unsupported file extension \"" + Extension + "\"") +
                            "; use " + kPictureExtensions),
      FExtension(Extension) {}

void WriteSymbolPicture(TByteSink& Sink, const TQuillexQRCode& Symbol, TPictureFormat Format,
                        std::int32_t Scale, std::int32_t CornerThickness, const TPictureColours& Colours) {
  if (Colours == TPictureColours{}) {
    WriteSymbolPicture(Sink, Symbol, Format, Scale, CornerThickness);
    return;
  }
  CheckSettings(Symbol, Scale, CornerThickness);
  // The background as it shows over white, for the formats without opacity.
  const auto overWhite = [&Colours] {
    const auto blend = [a = Colours.BackgroundAlpha](std::uint8_t channel) {
      return static_cast<std::uint8_t>((channel * a + 255 * (255 - a) + 127) / 255);
    };
    const TColor c = Colours.Background;
    return RGB(blend(RedOf(c)), blend(GreenOf(c)), blend(BlueOf(c)));
  };
  switch (Format) {
    case TPictureFormat::pfBmp:
    case TPictureFormat::pfPng: {
      // Drawn in 1 bit, the two colours given to the bits.
      TRasterPicture picture = SymbolRasterPicture(Symbol, Scale, clWhite, clBlack, CornerThickness);
      picture.Dark = Colours.Foreground;
      if (Format == TPictureFormat::pfBmp) {
        picture.Light = overWhite();
        WriteBmp(Sink, picture);
      } else {
        picture.Light = Colours.Background;
        picture.LightAlpha = Colours.BackgroundAlpha;
        WritePng(Sink, picture);
      }
      return;
    }
    case TPictureFormat::pfJpeg:
      WriteJpeg(Sink, SymbolRasterPicture(Symbol, Scale, overWhite(), Colours.Foreground, CornerThickness));
      return;
    case TPictureFormat::pfEmf:
    case TPictureFormat::pfSvg: {
      TMetafile metafile;
      const bool svg = Format == TPictureFormat::pfSvg;
      SymbolToMetafile(metafile, Scale, Symbol, svg ? Colours.Background : overWhite(), Colours.Foreground,
                       kDrawStretchedBitmap, CornerThickness);
      if (svg) {
        WriteSvg(Sink, metafile, Colours.BackgroundAlpha);
      } else {
        WriteEmf(Sink, metafile);
      }
      return;
    }
  }
  throw std::logic_error("Unreachable");
}

void WriteSymbolPicture(TByteSink& Sink, const TQuillexQRCode& Symbol, TPictureFormat Format,
                        std::int32_t Scale, std::int32_t CornerThickness) {
  CheckSettings(Symbol, Scale, CornerThickness);
  switch (Format) {
    case TPictureFormat::pfBmp:
      WriteBmp(Sink, SymbolRasterPicture(Symbol, Scale, clWhite, clBlack, CornerThickness));
      return;
    case TPictureFormat::pfJpeg:
      WriteJpeg(Sink, SymbolRasterPicture(Symbol, Scale, clWhite, clBlack, CornerThickness));
      return;
    case TPictureFormat::pfPng:
      WritePng(Sink, SymbolRasterPicture(Symbol, Scale, clWhite, clBlack, CornerThickness));
      return;
    case TPictureFormat::pfEmf:
    case TPictureFormat::pfSvg: {
      TMetafile metafile;
      SymbolToMetafile(metafile, Scale, Symbol, clWhite, clBlack, kDrawStretchedBitmap, CornerThickness);
      if (Format == TPictureFormat::pfEmf) {
        WriteEmf(Sink, metafile);
      } else {
        WriteSvg(Sink, metafile);
      }
      return;
    }
  }
  throw std::logic_error("Unreachable");
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path, std::int32_t Scale,
                      std::int32_t CornerThickness) {
  const std::string extension = PictureExtension(Path.native());
  const std::optional<TPictureFormat> format = PictureFormatForExtension(extension);
  if (!format) throw EUnsupportedPictureFormat(Path, extension);
  SaveSymbolToFile(Symbol, Path, *format, Scale, CornerThickness);
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path, std::int32_t Scale,
                      std::int32_t CornerThickness, const TPictureColours& Colours) {
  const std::string extension = PictureExtension(Path.native());
  const std::optional<TPictureFormat> format = PictureFormatForExtension(extension);
  if (!format) throw EUnsupportedPictureFormat(Path, extension);
  CheckSettings(Symbol, Scale, CornerThickness);
  TReplacingFile file(Path);
  WriteSymbolPicture(file.Sink(), Symbol, *format, Scale, CornerThickness, Colours);
  file.Commit();
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path, TPictureFormat Format,
                      std::int32_t Scale, std::int32_t CornerThickness) {
  CheckSettings(Symbol, Scale, CornerThickness);
  TReplacingFile file(Path);
  WriteSymbolPicture(file.Sink(), Symbol, Format, Scale, CornerThickness);
  file.Commit();
}

void SetTemporaryTagSource(std::function<std::string()> Source) { TagSource() = std::move(Source); }

void SaveSymbolToDescriptor(const TQuillexQRCode& Symbol, int Descriptor, const std::string& Name,
                            TPictureFormat Format, std::int32_t Scale, std::int32_t CornerThickness) {
  TDescriptorSink sink(Descriptor, Name);
  WriteSymbolPicture(sink, Symbol, Format, Scale, CornerThickness);
  sink.Flush();
}

void SaveSymbolToStream(const TQuillexQRCode& Symbol, std::ostream& Out, TPictureFormat Format,
                        std::int32_t Scale, std::int32_t CornerThickness) {
  TStreamSink sink(Out);
  WriteSymbolPicture(sink, Symbol, Format, Scale, CornerThickness);
  if (!Out.flush()) throw EPictureFileError("the output stream", std::make_error_code(std::errc::io_error));
}

}  // namespace korvane
