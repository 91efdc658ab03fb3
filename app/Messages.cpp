#include "Messages.h"

#include "qrcode/Exceptions.h"
#include "render/PictureFile.h"

#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <system_error>

namespace korvane {

namespace {

// Messages of the drawing layer that carry no detail, by their English text.
constexpr const char* kPlainMessages[] = {
    QT_TRANSLATE_NOOP("TMessages", "There is no symbol to save: nothing has been encoded yet"),
    QT_TRANSLATE_NOOP("TMessages", "The metafile is too large for an EMF file"),
};

// Reasons a save gives up that are not the system's, by their English text.
constexpr const char* kSaveRefusals[] = {
    QT_TRANSLATE_NOOP("TMessages", "Not a regular file"),
    QT_TRANSLATE_NOOP("TMessages", "No free name for a temporary file in its folder"),
    QT_TRANSLATE_NOOP("TMessages", "No program is reading from the pipe"),
    QT_TRANSLATE_NOOP("TMessages", "Symbolic link of another user in a shared folder"),
    QT_TRANSLATE_NOOP("TMessages", "File of another user in a shared folder"),
    QT_TRANSLATE_NOOP("TMessages", "Not open for writing"),
};

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A path as messages show it.
QString Quoted(const QString& path) { return TMessages::tr("\"%1\"").arg(path); }

// The extensions of the picture formats as a list: ".bmp, .emf, .jpg, .jpeg,
// .png or .svg".
QString ExtensionList() {
  QStringList extensions;
  for (const std::string& extension : korvane::PictureExtensions()) extensions << FromUtf8(extension);
  const QString last = extensions.takeLast();
  return extensions.isEmpty()
             ? last
             : TMessages::tr("%1 or %2", "the last two items of a list").arg(extensions.join(", "), last);
}

// A target as EPictureFileError names it: a path in double quotes, or words.
QString Target(const std::string& target) {
  if (target.size() >= 2 && target.front() == '"' && target.back() == '"') {
    return Quoted(FromUtf8(std::string_view(target).substr(1, target.size() - 2)));
  }
  return FromUtf8(target);
}

// The system's reason for a failed file operation.
QString Reason(const std::error_code& code) {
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
  const std::string message = code.message();
  for (const char* refusal : kSaveRefusals) {
    if (message == refusal) return TMessages::tr(refusal);
  }
  return QString::fromLocal8Bit(message);
}

}  // namespace

QString TMessages::Text(const std::exception& Error) {
  if (dynamic_cast<const korvane::EQRMatrixTooLarge*>(&Error) != nullptr) return FromUtf8(Error.what());
  if (const auto* unsupported = dynamic_cast<const korvane::EUnsupportedPictureFormat*>(&Error)) {
    // The message is "Cannot save "<path>": <what is wrong>"; the path may
    // hold quotes, what follows it does not hold a quote and a colon.
    const std::string_view what = unsupported->what();
    const std::size_t open = what.find('"');
    const std::size_t close = what.rfind("\": ");
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return FromUtf8(what);
    const QString path = FromUtf8(what.substr(open + 1, close - open - 1));
    if (unsupported->Extension().empty()) {
      return tr("Cannot save %1: the file name has no extension; use %2").arg(Quoted(path), ExtensionList());
    }
    return tr("Cannot save %1: unsupported file extension %2; use %3")
        .arg(Quoted(path), Quoted(FromUtf8(unsupported->Extension())), ExtensionList());
  }
  if (const auto* file = dynamic_cast<const korvane::EPictureFileError*>(&Error)) {
    return tr("Cannot write %1: %2").arg(Target(file->Target()), Reason(file->code()));
  }
  if (dynamic_cast<const std::bad_alloc*>(&Error) != nullptr) {
    return tr("There is not enough memory for this picture");
  }
  const std::string_view what = Error.what();
  for (const char* message : kPlainMessages) {
    if (what == message) return tr(message);
  }
  for (const auto& [prefix, text] :
       {std::pair{std::string_view("Cannot make the JPEG picture: "), QT_TR_NOOP("Cannot make the JPEG picture: %1")},
        std::pair{std::string_view("Cannot make the PNG picture: "), QT_TR_NOOP("Cannot make the PNG picture: %1")}}) {
    if (what.starts_with(prefix)) return tr(text).arg(FromUtf8(what.substr(prefix.size())));
  }
  return FromUtf8(what);
}

QString TMessages::Reason(const std::error_code& Code) { return korvane::Reason(Code); }

bool InstallTranslations(const QLocale& Preferred) {
  // Translators are owned by the application, which outlives every window.
  auto* own = new QTranslator(qApp);
  QLocale language = Preferred;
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
  if (qt->load(language, QStringLiteral("qtbase"), QStringLiteral("_"), qtTexts)) {
    QCoreApplication::installTranslator(qt);
  } else {
    delete qt;
  }
  return true;
}

}  // namespace korvane
