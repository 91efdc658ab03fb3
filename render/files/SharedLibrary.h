#pragma once

// A shared library opened the first time something needs it, not at every
// start. The programs are started once for every symbol they make, and most
// runs neither write a JPEG nor read a picture back: libjpeg, libpng and
// libzbar are opened by name when first used, and stay loaded for the life of
// the process. The packages depend on them by name, since the linker no
// longer records them.

#include <string>

namespace korvane {

class TSharedLibrary final {
public:
  // Opens Soname ("libjpeg.so.62"). Package is the Debian package that has
  // it, named in the error.
  TSharedLibrary(const char* Soname, const char* Package);

  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  // Sets Function to the library's function Name, or to null when the
  // library was not opened or has no such function (the first one missing
  // is named in Error()).
  template <class TFunction>
  void Resolve(const char* Name, TFunction& Function) {
    Function = reinterpret_cast<TFunction>(Symbol(Name));
  }

  // Empty while the library and every function asked for are there;
  // otherwise why not, for example
  //   cannot load libjpeg.so.62 (install libjpeg62-turbo): libjpeg.so.62:
  //   cannot open shared object file: No such file or directory
  const std::string& Error() const { return FError; }

private:
  void* Symbol(const char* Name);

  void* FHandle = nullptr;
  std::string FSoname;
  std::string FError;
};

}  // namespace korvane
