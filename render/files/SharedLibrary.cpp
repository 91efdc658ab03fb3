#include "SharedLibrary.h"

#include <dlfcn.h>

namespace korvane {

TSharedLibrary::TSharedLibrary(const char* Soname, const char* Package) : FSoname(Soname) {
  // Never closed: the functions taken from it are kept in static tables.
  FHandle = ::dlopen(Soname, RTLD_NOW | RTLD_LOCAL);
  if (FHandle == nullptr) {
    const char* reason = ::dlerror();
    FError = "cannot load " + FSoname + " (install " + Package + ")" +
             (reason != nullptr ? std::string(": ") + reason : std::string());
  }
}

void* TSharedLibrary::Symbol(const char* Name) {
  if (FHandle == nullptr) return nullptr;
  void* function = ::dlsym(FHandle, Name);
  if (function == nullptr && FError.empty()) FError = FSoname + " has no " + Name;
  return function;
}

}  // namespace korvane
