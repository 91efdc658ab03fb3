/*
 * Turns exceptions and system error codes into sentences in the window's language, and loads the
 * translations they come from. TMessages::Text() chooses the wording by the type of the exception;
 * a failed save goes through SaveErrorText(), which chooses by kind and fills in the path, the
 * extensions or the system's reason. Where a case has no wording of its own, the exception's or
 * the code's own message is shown. InstallTranslations() has to run before the sentences are asked
 * for, since tr() looks them up at the moment of the call.
 */
#include "Messages.h"

#include "qrcode/Exceptions.h"
#include "render/files/PrintableText.h"
#include "render/files/SaveError.h"
#include "render/writers/PictureFormats.h"

#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

#include <cerrno>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

namespace korvane {

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The extensions of the picture formats as a list: ".bmp, .emf, .jpg, .jpeg,
// .png or .svg".
QString ExtensionList() {
  // PictureExtensions() must give at least one item, because takeLast() needs a non-empty list.
  // With ".png" alone the result is ".png"; with ".bmp", ".png" and ".svg" the last is taken off,
  // the rest become ".bmp, .png" and the result is ".bmp, .png or .svg".
  QStringList extensions;
  for (const std::string& extension : korvane::PictureExtensions()) extensions << FromUtf8(extension);
  const QString last = extensions.takeLast();
  return extensions.isEmpty()
             ? last
             : TMessages::tr("%1 or %2", "the last two items of a list").arg(extensions.join(", "), last);
}

// A path as messages show it: made printable (PrintableText.h), in quotes.
QString QuotedPath(const std::filesystem::path& path) {
  return TMessages::Quoted(FromUtf8(EscapeNonPrintable(path.native(), '"')));
}

// The destination of a failed save: its path, or words such as "standard
// output".
QString Target(const ESaveError& error) {
  return error.Path().empty() ? FromUtf8(error.Target()) : QuotedPath(error.Path());
}

// The save's own reason for giving up.
QString Refusal(TSaveRefusal refusal, const std::error_code& code) {
  switch (refusal) {
    case TSaveRefusal::NotRegularFile: return TMessages::tr("Not a regular file");
    case TSaveRefusal::NoTemporaryName: return TMessages::tr("No free name for a temporary file in its folder");
    case TSaveRefusal::PipeWithoutReader: return TMessages::tr("No program is reading from the pipe");
    case TSaveRefusal::OthersLinkInSharedFolder:
      return TMessages::tr("Symbolic link of another user in a shared folder");
    case TSaveRefusal::OthersFileInSharedFolder: return TMessages::tr("File of another user in a shared folder");
    case TSaveRefusal::NotOpenForWriting: return TMessages::tr("Not open for writing");
  }
  return FromUtf8(code.message());
}

// The text of a failed save, from its kind.
QString SaveErrorText(const ESaveError& error) {
  switch (error.Kind()) {
    case TSaveErrorKind::CannotWrite:
      // Both parts go in through one arg() call, which fills the markers in a single pass: a "%2"
      // inside a file name is shown as it is, where chained calls would take it for a marker.
      return TMessages::tr("Cannot write %1: %2").arg(Target(error), TMessages::Reason(error.Code()));
    case TSaveErrorKind::UnsupportedExtension:
      if (error.Detail().empty()) {
        return TMessages::tr("Cannot save %1: the file name has no extension; use %2")
            .arg(QuotedPath(error.Path()), ExtensionList());
      }
      return TMessages::tr("Cannot save %1: unsupported file extension %2; use %3")
          .arg(QuotedPath(error.Path()), TMessages::Quoted(FromUtf8(error.Detail())), ExtensionList());
    case TSaveErrorKind::NothingToSave:
      return TMessages::tr("There is no symbol to save: nothing has been encoded yet");
    case TSaveErrorKind::TooLarge:
      if (error.Format() == "emf") return TMessages::tr("The metafile is too large for an EMF file");
      break;
    case TSaveErrorKind::WriterFailed:
      // The writer's own words are needed to fill the sentence. Without them, or for a format
      // other than JPEG and PNG, the exception's message after the switch is used.
      if (error.Detail().empty()) break;
      if (error.Format() == "jpg")
        return TMessages::tr("Cannot make the JPEG picture: %1").arg(FromUtf8(error.Detail()));
      if (error.Format() == "png")
        return TMessages::tr("Cannot make the PNG picture: %1").arg(FromUtf8(error.Detail()));
      break;
  }
  return FromUtf8(error.what());
}

// The system's reason for a failed file operation.
QString Reason(const std::error_code& code) {
  // Error numbers mean something only within their category, so the value is compared with the
  // errno constants for these two alone. The same number in another category must not become "No
  // such file or directory".
  if (code.category() == std::system_category() || code.category() == std::generic_category()) {
    switch (code.value()) {
      case ENOENT: return TMessages::tr("No such file or directory");
      case EACCES: return TMessages::tr("Permission denied");
      case EPERM: return TMessages::tr("Operation not permitted");
      case EROFS: return TMessages::tr("Read-only file system");
      case ENOSPC: return TMessages::tr("No space left on device");
      case EDQUOT: return TMessages::tr("Disk quota exceeded");
      case EFBIG: return TMessages::tr("File too large");
      case EISDIR: return TMessages::tr("Is a directory");
      case ENOTDIR: return TMessages::tr("Not a directory");
      case ENAMETOOLONG: return TMessages::tr("File name too long");
      case ELOOP: return TMessages::tr("Too many levels of symbolic links");
      case EIO: return TMessages::tr("Input/output error");
      case EMFILE: return TMessages::tr("Too many open files");
      case ENFILE: return TMessages::tr("Too many open files in system");
      case ENOMEM: return TMessages::tr("Cannot allocate memory");
      case ETXTBSY: return TMessages::tr("Text file busy");
      case EBUSY: return TMessages::tr("Device or resource busy");
      case EXDEV: return TMessages::tr("Invalid cross-device link");
      default: break;
    }
  }
  // The program's own refusals, and whatever the system says in its words.
  if (const std::optional<TSaveRefusal> refusal = RefusalOf(code)) return Refusal(*refusal, code);
  // System messages come in the locale's encoding, hence fromLocal8Bit() here, while Refusal()
  // reads the save's own messages as UTF-8.
  return QString::fromLocal8Bit(code.message());
}

}  // namespace

QString TMessages::Quoted(const QString& Path) { return tr("\"%1\"").arg(Path); }

QString TMessages::Text(const std::exception& Error) {
  if (dynamic_cast<const korvane::EQRMatrixTooLarge*>(&Error) != nullptr) return FromUtf8(Error.what());
  if (const auto* save = dynamic_cast<const korvane::ESaveError*>(&Error)) return SaveErrorText(*save);
  // what() of a bad_alloc is a technical name that tells the user nothing, so it gets a sentence
  // of its own.
  if (dynamic_cast<const std::bad_alloc*>(&Error) != nullptr) {
    return tr("There is not enough memory for this picture");
  }
  return FromUtf8(Error.what());
}

// The qualified name picks the function of the namespace; a plain Reason() here would find this
// method and call itself without end.
QString TMessages::Reason(const std::error_code& Code) { return korvane::Reason(Code); }

bool InstallTranslations(const QLocale& Preferred) {
  // Translators are owned by the application, which outlives every window.
  auto* own = new QTranslator(qApp);
  QLocale language = Preferred;
  // The program's texts are looked up in the resources built into it. The fallback changes
  // language as well, so that Qt's own texts below are loaded in the same language as the
  // program's.
  if (!own->load(language, QStringLiteral("korvane"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
    language = QLocale(QLocale::Russian);
    if (!own->load(language, QStringLiteral("korvane"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
      delete own;
      return false;
    }
  }
  QCoreApplication::installTranslator(own);
  auto* qt = new QTranslator(qApp);
  const QString qtTexts = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Qt's own texts are optional: without a qtbase file for the language only this translator is
  // dropped, and the result is still true.
  if (qt->load(language, QStringLiteral("qtbase"), QStringLiteral("_"), qtTexts)) {
    QCoreApplication::installTranslator(qt);
  } else {
    delete qt;
  }
  return true;
}

}  // namespace korvane
