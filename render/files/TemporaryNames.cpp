/*
 * Builds hidden candidate names in the target's folder from a shortened file name and a tag. The
 * tag comes from a replaceable source shared by the whole process, or from a generator kept per
 * thread while that source is empty. Nothing here looks at the disk, so a name may already be
 * taken.
 */
#include "TemporaryNames.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>

namespace korvane {

namespace {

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

// At most 200 bytes of Name, not cutting a UTF-8 sequence.
std::string ShortName(const std::string& Name) {
  std::size_t length = std::min<std::size_t>(Name.size(), 200);
  while (length > 0 && length < Name.size() && (static_cast<unsigned char>(Name[length]) & 0xC0) == 0x80) {
    --length;
  }
  return Name.substr(0, length);
}

}  // namespace

std::filesystem::path TemporaryName(const std::filesystem::path& Target) {
  const std::filesystem::path folder = Target.has_parent_path() ? Target.parent_path() : ".";
  // With the default 8-character tag the longest name is 1 + 200 + 1 + 8 + 4 = 214 bytes; an
  // installed source may return a tag of another length.
  return folder / ("." + ShortName(Target.filename().string()) + "." + NextTemporaryTag() + ".tmp");
}

void SetTemporaryTagSource(std::function<std::string()> Source) { TagSource() = std::move(Source); }

}  // namespace korvane
