#include "PictureFile.h"

#include "BmpWriter.h"
#include "EmfWriter.h"
#include "JpegWriter.h"
#include "Metafile.h"
#include "PngWriter.h"
#include "PrintableText.h"
#include "QRGraphics.h"
#include "SvgWriter.h"

#include "qrcode/Exceptions.h"

#include "RemoveOnSignal.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ostream>
#include <random>
#include <system_error>
#include <utility>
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
enum class TSaveRefusal { NotRegularFile = 1, NoTemporaryName, PipeWithoutReader };

class TSaveRefusalCategory final : public std::error_category {
public:
  const char* name() const noexcept override { return "korvane.save"; }
  std::string message(int Code) const override {
    switch (static_cast<TSaveRefusal>(Code)) {
      case TSaveRefusal::NotRegularFile: return "Not a regular file";
      case TSaveRefusal::NoTemporaryName: return "No free name for a temporary file in its folder";
      case TSaveRefusal::PipeWithoutReader: return "No program is reading from the pipe";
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

void CheckSettings(const TQuillexQRCode& Symbol, const TPictureSettings& Settings) {
  const std::int32_t Scale = Settings.Scale;
  const std::int32_t CornerThickness = Settings.CornerThickness;
  if (Scale < kMinDotSize || Scale > kMaxDotSize) {
    throw std::out_of_range("The dot size must be from " + std::to_string(kMinDotSize) + " to " +
                            std::to_string(kMaxDotSize) + ", not " + std::to_string(Scale));
  }
  if (CornerThickness < kMinCornerThickness || CornerThickness > kMaxCornerThickness) {
    throw std::out_of_range("The corner thickness must be from " + std::to_string(kMinCornerThickness) + " to " +
                            std::to_string(kMaxCornerThickness) + ", not " + std::to_string(CornerThickness));
  }
  if (Settings.Dpi < kMinDpi || Settings.Dpi > kMaxDpi) {
    throw std::out_of_range("The resolution must be from " + std::to_string(kMinDpi) + " to " +
                            std::to_string(kMaxDpi) + " pixels per inch, not " + std::to_string(Settings.Dpi));
  }
  if (Symbol.Rows() <= 0 || Symbol.Columns() <= 0) {
    throw EInvalidOperation("There is no symbol to save: nothing has been encoded yet");
  }
}

void CheckFormat(TPictureFormat Format, const TPictureSettings& Settings) {
  if (!PictureFormatHasAlpha(Format) && (!Settings.Foreground.Opaque() || !Settings.Background.Opaque())) {
    throw std::invalid_argument(std::string("A ") + PictureFormatName(Format) +
                                " picture has no transparency: only png and svg take colours with an alpha below FF");
  }
}

TPictureSettings SettingsOf(std::int32_t Scale, std::int32_t CornerThickness) {
  TPictureSettings settings;
  settings.Scale = Scale;
  settings.CornerThickness = CornerThickness;
  return settings;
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

// Where a save writes, once the symbolic links of its path are followed.
struct TSaveTarget {
  enum class TKind {
    NewFile,      // nothing there yet: the file is created
    RegularFile,  // a file there, replaced as a whole
    Direct,       // a device or pipe (or a file named through /proc): written in place
  };
  TKind Kind = TKind::NewFile;
  std::filesystem::path Path;  // the file itself, at the end of any links
  struct stat Existing {};     // what is there, for RegularFile
};

bool OnProcFileSystem(const std::filesystem::path& Path) {
  const std::filesystem::path folder = Path.has_parent_path() ? Path.parent_path() : ".";
  struct statfs fs {};
  return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Follows the links of Path the way the system follows them when it opens a
// file, each relative link from the folder it is in, so that a save updates
// the file a link leads to and the link stays. ShownAs names Path in
// errors.
TSaveTarget ResolveSaveTarget(const std::filesystem::path& Path, const std::string& ShownAs) {
  const auto fail = [&](int Errno) { return EPictureFileError(ShownAs, SystemError(Errno)); };
  // As many links as the system follows in one path.
  constexpr int kMaxLinks = 40;
  TSaveTarget target;
  target.Path = Path;
  for (int links = 0;; ++links) {
    if (target.Path.filename().empty()) throw fail(target.Path.empty() ? ENOENT : EISDIR);
    struct stat here {};
    // Nothing to be seen here (or no way to look): a new file, and creating
    // it tells why when it cannot be made.
    if (::lstat(target.Path.c_str(), &here) != 0) return target;
    if (S_ISLNK(here.st_mode)) {
      if (links == kMaxLinks) throw fail(ELOOP);
      // The links of /proc (/dev/stdout leads to /proc/self/fd/1) name open
      // files, which may have no name at all (a pipe, a deleted file): only
      // opening the link itself reaches what they stand for.
      if (OnProcFileSystem(target.Path)) {
        if (::stat(target.Path.c_str(), &here) != 0) throw fail(errno);
        target.Kind = TSaveTarget::TKind::Direct;
        target.Existing = here;
        if (S_ISDIR(here.st_mode)) throw fail(EISDIR);
        if (!S_ISREG(here.st_mode) && !S_ISCHR(here.st_mode) && !S_ISFIFO(here.st_mode)) {
          throw EPictureFileError(ShownAs, RefusalError(TSaveRefusal::NotRegularFile));
        }
        return target;
      }
      std::vector<char> link(static_cast<std::size_t>(std::max<off_t>(here.st_size, 0)) + 256);
      const ssize_t length = ::readlink(target.Path.c_str(), link.data(), link.size());
      if (length < 0) throw fail(errno);
      if (static_cast<std::size_t>(length) == link.size()) throw fail(ENAMETOOLONG);
      const std::filesystem::path to(std::string(link.data(), static_cast<std::size_t>(length)));
      target.Path = to.is_absolute() ? to : target.Path.parent_path() / to;
      continue;
    }
    target.Existing = here;
    if (S_ISDIR(here.st_mode)) throw fail(EISDIR);
    if (S_ISREG(here.st_mode)) {
      target.Kind = TSaveTarget::TKind::RegularFile;
    } else if (S_ISCHR(here.st_mode) || S_ISFIFO(here.st_mode)) {
      target.Kind = TSaveTarget::TKind::Direct;
    } else {
      // A block device (a disk) or a socket: a picture has no business there.
      throw EPictureFileError(ShownAs, RefusalError(TSaveRefusal::NotRegularFile));
    }
    return target;
  }
}

// Whether saves may use unnamed temporary files; see
// SetUnnamedTemporaryFiles.
std::atomic<bool> gUnnamedTemporaryFiles{true};

// The picture file of a save: for a file, a temporary one that takes the
// target's place only when Commit succeeds; for a device or a pipe, the
// target itself.
//
// The temporary file is made in the target's folder, where the rename
// can put it in place. Where the file system allows, it has no name while
// it is written (O_TMPFILE): a process killed meanwhile, even by SIGKILL,
// leaves nothing. Commit gives it a name, the target's own when nothing is
// there, else a temporary one renamed over the target. Otherwise it is
// created under a temporary name at once, exclusively so that nothing
// else's file is ever touched. Either way a name it has is removed by the
// destructor unless committed, and by a terminating signal (TRemoveOnSignal).
class TPictureFile final {
public:
  explicit TPictureFile(const std::filesystem::path& Path)
      : FShownAs(QuotedPath(Path)), FTarget(ResolveSaveTarget(Path, FShownAs)) {
    if (FTarget.Kind == TSaveTarget::TKind::Direct) {
      OpenDirect();
    } else {
      // A file the user may not write is not replaced behind their back,
      // even though the folder would allow the rename.
      if (Replaces() && ::faccessat(AT_FDCWD, FTarget.Path.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);
      if (!OpenUnnamed()) OpenNamed();
    }
    try {
      if (Replaces()) KeepOwnerAndMode();
      FSink.emplace(FDescriptor, FShownAs);
    } catch (...) {
      // The destructor does not run for an object never made.
      Discard();
      throw;
    }
  }

  ~TPictureFile() { Discard(); }

  TPictureFile(const TPictureFile&) = delete;
  TPictureFile& operator=(const TPictureFile&) = delete;

  TByteSink& Sink() { return *FSink; }

  // Puts the whole file in the target's place. When it replaces a file, its
  // contents reach the disk first, so that a crash leaves either the old
  // file or the new one, never a part of the new one under the old name. A
  // new name has nothing to lose and is not waited for.
  void Commit() {
    FSink->Flush();
    if (FTarget.Kind == TSaveTarget::TKind::Direct) {
      CloseDescriptor();
      FCommitted = true;
      return;
    }
    if (Replaces() && ::fsync(FDescriptor) != 0) Fail(errno);
    if (FUnnamed && !LinkUnnamed()) return;
    CloseDescriptor();
    if (::rename(FTemporary.c_str(), FTarget.Path.c_str()) != 0) Fail(errno);
    FCommitted = true;
  }

private:
  static constexpr int kAttempts = 100;

  [[noreturn]] void Fail(int Errno) const { throw EPictureFileError(FShownAs, SystemError(Errno)); }

  bool Replaces() const { return FTarget.Kind == TSaveTarget::TKind::RegularFile; }

  std::filesystem::path Folder() const {
    return FTarget.Path.has_parent_path() ? FTarget.Path.parent_path() : ".";
  }

  // A free temporary name beside the target: ".<name>.<tag>.tmp".
  std::filesystem::path TemporaryName() const {
    return Folder() / ("." + ShortName(FTarget.Path.filename().string()) + "." + NextTemporaryTag() + ".tmp");
  }

  // A device, a pipe, or a file reached through /proc: written where it is,
  // like standard output. A pipe that nothing reads is refused at once
  // rather than waited on: a save could otherwise hang for good, with no
  // way to cancel it. Once open, writes block as usual.
  void OpenDirect() {
    const bool pipe = S_ISFIFO(FTarget.Existing.st_mode);
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISREG(FTarget.Existing.st_mode) ? O_TRUNC : 0) |
                      (pipe ? O_NONBLOCK : 0);
    do {
      FDescriptor = ::open(FTarget.Path.c_str(), flags);
    } while (FDescriptor < 0 && errno == EINTR);
    if (FDescriptor < 0 && pipe && errno == ENXIO) {
      throw EPictureFileError(FShownAs, RefusalError(TSaveRefusal::PipeWithoutReader));
    }
    if (FDescriptor < 0) Fail(errno);
    if (pipe && ::fcntl(FDescriptor, F_SETFL, ::fcntl(FDescriptor, F_GETFL) & ~O_NONBLOCK) != 0) Fail(errno);
  }

  // Opens an unnamed file in the target's folder; false where the file
  // system or the kernel has none (the named way then gives the real error,
  // if any). A name is given through /proc/self/fd, so that too must be there.
  bool OpenUnnamed() {
    if (!gUnnamedTemporaryFiles.load() || ::access("/proc/self/fd", X_OK) != 0) return false;
    FDescriptor = ::open(Folder().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    FUnnamed = FDescriptor >= 0;
    return FUnnamed;
  }

  void OpenNamed() {
    for (int attempt = 0; attempt < kAttempts && FDescriptor < 0; ++attempt) {
      const std::filesystem::path name = TemporaryName();
      // O_EXCL never opens what is there, not even through a symbolic link
      // (dangling or not): a name in use is left alone and another tried.
      const TTerminationSignalsHeld held;
      FDescriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (FDescriptor >= 0) {
        FTemporary = name;
        FRemoveOnSignal.emplace(FTemporary);
      } else if (errno != EEXIST) {
        Fail(errno);
      }
    }
    if (FDescriptor < 0) throw EPictureFileError(FShownAs, RefusalError(TSaveRefusal::NoTemporaryName));
  }

  // Names the unnamed file: the target's own name when nothing is there
  // (false: done), else a temporary name for the rename (true).
  bool LinkUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(FDescriptor);
    if (!Replaces()) {
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, FTarget.Path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        CloseDescriptor();
        FCommitted = true;
        return false;
      }
      // Something has come to be there meanwhile: replaced as a file would be.
      if (errno != EEXIST) Fail(errno);
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const std::filesystem::path name = TemporaryName();
      const TTerminationSignalsHeld held;
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        FTemporary = name;
        FRemoveOnSignal.emplace(FTemporary);
        return true;
      }
      if (errno != EEXIST) Fail(errno);
    }
    throw EPictureFileError(FShownAs, RefusalError(TSaveRefusal::NoTemporaryName));
  }

  // A replaced file keeps its owner, group and permissions, as far as this
  // process may give them. Whoever cannot keep the owner (or the group)
  // does not hand out its set-user-ID (or set-group-ID) bit either.
  void KeepOwnerAndMode() {
    const struct stat& old = FTarget.Existing;
    (void)::fchown(FDescriptor, old.st_uid, old.st_gid);
    struct stat now {};
    if (::fstat(FDescriptor, &now) != 0) Fail(errno);
    mode_t mode = old.st_mode & 07777;
    if (now.st_uid != old.st_uid) mode &= ~static_cast<mode_t>(S_ISUID);
    if (now.st_gid != old.st_gid) mode &= ~static_cast<mode_t>(S_ISGID);
    (void)::fchmod(FDescriptor, mode);
  }

  void CloseDescriptor() {
    const int descriptor = std::exchange(FDescriptor, -1);
    if (descriptor >= 0 && ::close(descriptor) != 0) Fail(errno);
  }

  void Discard() noexcept {
    if (FDescriptor >= 0) ::close(std::exchange(FDescriptor, -1));
    if (!FCommitted && !FTemporary.empty()) ::unlink(FTemporary.c_str());
    FRemoveOnSignal.reset();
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

  std::string FShownAs;
  TSaveTarget FTarget;
  std::filesystem::path FTemporary;  // the file's temporary name, once it has one
  int FDescriptor = -1;
  bool FUnnamed = false;  // opened with O_TMPFILE
  bool FCommitted = false;
  std::optional<TRemoveOnSignal> FRemoveOnSignal;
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

std::string QuotedPath(const std::filesystem::path& Path) { return "\"" + EscapeNonPrintable(Path.native(), '"') + "\""; }

EUnsupportedPictureFormat::EUnsupportedPictureFormat(const std::filesystem::path& Path,
                                                     const std::string& Extension)
    : std::invalid_argument("Cannot save " + QuotedPath(Path) + ": " +
                            (Extension.empty() ? std::string("the file name has no extension")
                                               : "unsupported file extension \"" + EscapeNonPrintable(Extension, '"') + "\"") +
                            "; use " + kPictureExtensions),
      FExtension(Extension) {}

bool PictureFormatHasAlpha(TPictureFormat Format) {
  return Format == TPictureFormat::pfPng || Format == TPictureFormat::pfSvg;
}

void WriteSymbolPicture(TByteSink& Sink, const TQuillexQRCode& Symbol, TPictureFormat Format,
                        const TPictureSettings& Settings) {
  CheckSettings(Symbol, Settings);
  CheckFormat(Format, Settings);
  switch (Format) {
    case TPictureFormat::pfBmp:
      WriteBmp(Sink, SymbolRasterPicture(Symbol, Settings));
      return;
    case TPictureFormat::pfJpeg:
      WriteJpeg(Sink, SymbolRasterPicture(Symbol, Settings));
      return;
    case TPictureFormat::pfPng:
      WritePng(Sink, SymbolRasterPicture(Symbol, Settings));
      return;
    case TPictureFormat::pfEmf:
    case TPictureFormat::pfSvg: {
      TMetafile metafile;
      SymbolToMetafile(metafile, Settings.Scale, Symbol, Settings.Background.Rgb(), Settings.Foreground.Rgb(),
                       kDrawStretchedBitmap, Settings.CornerThickness);
      if (Format == TPictureFormat::pfEmf) {
        WriteEmf(Sink, metafile);
      } else {
        WriteSvg(Sink, metafile, Settings);
      }
      return;
    }
  }
  throw std::logic_error("Unreachable");
}

void WriteSymbolPicture(TByteSink& Sink, const TQuillexQRCode& Symbol, TPictureFormat Format,
                        std::int32_t Scale, std::int32_t CornerThickness) {
  WriteSymbolPicture(Sink, Symbol, Format, SettingsOf(Scale, CornerThickness));
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path, std::int32_t Scale,
                      std::int32_t CornerThickness) {
  SaveSymbolToFile(Symbol, Path, SettingsOf(Scale, CornerThickness));
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path, TPictureFormat Format,
                      std::int32_t Scale, std::int32_t CornerThickness) {
  SaveSymbolToFile(Symbol, Path, Format, SettingsOf(Scale, CornerThickness));
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path,
                      const TPictureSettings& Settings) {
  const std::string extension = PictureExtension(Path.native());
  const std::optional<TPictureFormat> format = PictureFormatForExtension(extension);
  if (!format) throw EUnsupportedPictureFormat(Path, extension);
  SaveSymbolToFile(Symbol, Path, *format, Settings);
}

void SaveSymbolToFile(const TQuillexQRCode& Symbol, const std::filesystem::path& Path, TPictureFormat Format,
                      const TPictureSettings& Settings) {
  CheckSettings(Symbol, Settings);
  CheckFormat(Format, Settings);
  TPictureFile file(Path);
  WriteSymbolPicture(file.Sink(), Symbol, Format, Settings);
  file.Commit();
}

void SetTemporaryTagSource(std::function<std::string()> Source) { TagSource() = std::move(Source); }

void SetUnnamedTemporaryFiles(bool Allowed) { gUnnamedTemporaryFiles.store(Allowed); }

void SaveSymbolToDescriptor(const TQuillexQRCode& Symbol, int Descriptor, const std::string& Name,
                            TPictureFormat Format, std::int32_t Scale, std::int32_t CornerThickness) {
  SaveSymbolToDescriptor(Symbol, Descriptor, Name, Format, SettingsOf(Scale, CornerThickness));
}

void SaveSymbolToDescriptor(const TQuillexQRCode& Symbol, int Descriptor, const std::string& Name,
                            TPictureFormat Format, const TPictureSettings& Settings) {
  TDescriptorSink sink(Descriptor, Name);
  WriteSymbolPicture(sink, Symbol, Format, Settings);
  sink.Flush();
}

void SaveSymbolToStream(const TQuillexQRCode& Symbol, std::ostream& Out, TPictureFormat Format,
                        std::int32_t Scale, std::int32_t CornerThickness) {
  TStreamSink sink(Out);
  WriteSymbolPicture(sink, Symbol, Format, Scale, CornerThickness);
  if (!Out.flush()) throw EPictureFileError("the output stream", std::make_error_code(std::errc::io_error));
}

}  // namespace korvane
