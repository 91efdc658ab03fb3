// Libraries opened when first needed: what a missing library or function
// leaves behind is a message that says what to install or what is missing,
// and null functions, never a crash.

#include "render/files/SharedLibrary.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace korvane {
namespace {

TEST(SharedLibraryTest, FindsFunctionsAndNamesWhatIsMissing) {
  TSharedLibrary zlib("libz.so.1", "zlib1g");
  decltype(&::zlibVersion) version = nullptr;
  zlib.Resolve("zlibVersion", version);
  ASSERT_NE(version, nullptr) << zlib.Error();
  EXPECT_STREQ(version(), ::zlibVersion()) << "the same library the tests link";
  EXPECT_EQ(zlib.Error(), "");

  void (*missing)() = nullptr;
  void (*alsoMissing)() = nullptr;
  zlib.Resolve("korvane_no_such_function", missing);
  zlib.Resolve("korvane_nor_this_one", alsoMissing);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(alsoMissing, nullptr);
  EXPECT_EQ(zlib.Error(), "libz.so.1 has no korvane_no_such_function") << "the first one missing";
}

TEST(SharedLibraryTest, AMissingLibraryNamesItsPackage) {
  TSharedLibrary absent("libkorvane-absent.so.7", "korvane-absent7");
  void (*function)() = reinterpret_cast<void (*)()>(1);
  absent.Resolve("anything", function);
  EXPECT_EQ(function, nullptr);
  EXPECT_TRUE(absent.Error().starts_with("cannot load libkorvane-absent.so.7 (install korvane-absent7): "))
      << absent.Error();
  EXPECT_NE(absent.Error().find("libkorvane-absent.so.7"), std::string::npos) << "and the loader's reason";
}

}  // namespace
}  // namespace korvane
