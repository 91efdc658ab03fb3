#pragma once

// The exit statuses of korvane-cli. When a batch meets several, the
// larger concern wins: 3 (or 2) before 1, and 1 before 4.

namespace korvane::cli {

inline constexpr int kExitSuccess = 0;
// The text does not fit into a symbol, or reading the input failed.
inline constexpr int kExitFailure = 1;
// Wrong usage, a text that is not UTF-8, input over the size limit, a
// symbol larger than --size allows (a single one or a batch's line).
inline constexpr int kExitUsage = 2;
// The output could not be written.
inline constexpr int kExitWrite = 3;
// With --verify: a picture does not read back.
inline constexpr int kExitUnreadable = 4;
// The reader of standard output (or of another pipe written to) went away,
// as `korvane-cli ... | head -1` does: the program ends quietly, as GNU tools
// do, killed by SIGPIPE once it has cleaned up (main raises it), which the
// shell shows as 128 + 13. It comes before every other status.
inline constexpr int kExitClosedPipe = 128 + 13;

}  // namespace korvane::cli
