/*
 * Builds the errors a failed save raises. A refusal becomes a std::error_code in a category of its
 * own, so it travels through the same field as an errno value and RefusalOf can tell the two apart
 * again. The message text is fixed at construction; the With setters fill in only the parts beside
 * it.
 */
#include "SaveError.h"

#include "PrintableText.h"

#include <utility>

namespace korvane {

namespace {

class TSaveRefusalCategory final : public std::error_category {
public:
  const char* name() const noexcept override { return "korvane.save"; }
  std::string message(int Code) const override {
    switch (static_cast<TSaveRefusal>(Code)) {
      case TSaveRefusal::NotRegularFile: return "Not a regular file";
      case TSaveRefusal::NoTemporaryName: return "No free name for a temporary file in its folder";
      case TSaveRefusal::PipeWithoutReader: return "No program is reading from the pipe";
      case TSaveRefusal::OthersLinkInSharedFolder: return "Symbolic link of another user in a shared folder";
      case TSaveRefusal::OthersFileInSharedFolder: return "File of another user in a shared folder";
      case TSaveRefusal::NotOpenForWriting: return "Not open for writing";
    }
    return "Unknown reason";
  }
};

}  // namespace

const std::error_category& SaveRefusalCategory() {
  // One object for the whole process: error categories compare by address, so a code made with a
  // second instance would not be recognised by RefusalOf.
  static const TSaveRefusalCategory category;
  return category;
}

std::error_code RefusalError(TSaveRefusal Reason) {
  return std::error_code(static_cast<int>(Reason), SaveRefusalCategory());
}

std::optional<TSaveRefusal> RefusalOf(const std::error_code& Code) {
  // The number alone is not enough: 2 is both ENOENT and NoTemporaryName.
  if (Code.category() != SaveRefusalCategory()) return std::nullopt;
  return static_cast<TSaveRefusal>(Code.value());
}

ESaveError::ESaveError(TSaveErrorKind Kind, const std::string& Message) : std::runtime_error(Message), FKind(Kind) {}

ESaveError ESaveError::CannotWrite(const std::filesystem::path& Path, std::error_code Code) {
  // QuotedPath gives a string, so this calls the other overload, which sets message, target and
  // code.
  ESaveError error = CannotWrite(QuotedPath(Path), Code);
  error.FPath = Path;
  return error;
}

ESaveError ESaveError::CannotWrite(const std::string& Target, std::error_code Code) {
  ESaveError error(TSaveErrorKind::CannotWrite, "Cannot write " + Target + ": " + Code.message());
  error.FTarget = Target;
  error.FCode = Code;
  return error;
}

ESaveError& ESaveError::WithPath(std::filesystem::path Path) {
  FPath = std::move(Path);
  // Quoted from the member, since Path has been moved from by now.
  FTarget = QuotedPath(FPath);
  return *this;
}

ESaveError& ESaveError::WithFormat(std::string Format) {
  FFormat = std::move(Format);
  return *this;
}

ESaveError& ESaveError::WithDetail(std::string Detail) {
  FDetail = std::move(Detail);
  return *this;
}

}  // namespace korvane
