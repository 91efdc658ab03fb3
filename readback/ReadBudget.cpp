/*
 * Turns a time limit into a deadline, tests it together with the caller's stop request, and words
 * the limits and the reasons for stopping.
 */
#include "ReadBudget.h"

namespace korvane {

TReadBudget TReadBudget::WithTimeLimit(std::chrono::steady_clock::duration Limit) {
  TReadBudget budget;
  // The time runs from this call, not from the first row read.
  budget.Deadline = std::chrono::steady_clock::now() + Limit;
  budget.TimeLimit = Limit;
  return budget;
}

void TReadBudget::Check() const {
  // Asked first, so a reading both cancelled and late counts as cancelled.
  if (Stop.stop_requested()) throw EReadStopped(true, TimeLimit);
  // Without a deadline the clock is not read.
  if (Deadline != std::chrono::steady_clock::time_point::max() && std::chrono::steady_clock::now() > Deadline) {
    throw EReadStopped(false, TimeLimit);
  }
}

// The 16384 x 16384 below is written out and has to follow kMaxReadPixels by hand.
std::string DescribeReadBudget() {
  const auto mib = [](std::size_t Bytes) { return std::to_string(Bytes >> 20) + " MiB"; };
  return "at most " + mib(kMaxPictureFileBytes) + " of file, " + std::to_string(kMaxReadPixels) +
         " pixels (16384 x 16384) and " + std::to_string(kMaxReadSide) + " a side, " + mib(kMaxDecoderMemory) +
         " of libjpeg's working memory beside the picture, " + std::to_string(kMaxJpegScans) +
         " scans of a progressive JPEG and " + std::to_string(kMaxReadTime.count()) +
         " s (memory: about 2 bytes a pixel beside libjpeg's); a picture past one of them is refused, saying which. "
         "Of the symbols found the first " +
         std::to_string(kMaxReportedSymbols) + " are printed (the count of the others is said, and exit 1)";
}

// Rounded up to whole seconds: a limit of 1500 ms is told as 2 s.
EReadStopped::EReadStopped(bool Cancelled, std::chrono::steady_clock::duration TimeLimit)
    : EPictureReadError(Cancelled ? "reading was cancelled"
                                  : "reading took longer than " +
                                        std::to_string(std::chrono::ceil<std::chrono::seconds>(TimeLimit).count()) +
                                        " s, the most a picture may take"),
      FCancelled(Cancelled) {}

}  // namespace korvane
