#pragma once

// The payload options of korvane-cli: one family of options for each kind
// of standard text (encoders/Payloads.h), such as
//
//   --wifi SSID [--password P] [--auth WPA|WEP|nopass] [--hidden]
//
// The family's main option (--wifi) names the kind; its other options are
// gathered as they come and settled into the text once all are read.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::cli {

struct TCliOptions;

// A payload asked for on the command line, as given.
struct TPayloadRequest {
  std::string Kind;   // the main option without dashes: "wifi", "vcard", ...
  std::string Value;  // its value
  // The family's other options (without dashes) and their values, in order;
  // --hidden comes as ("hidden", "").
  std::vector<std::pair<std::string, std::string>> Fields;
};

// Makes the text of Options.Payload (when there is one) into Options.Text;
// an error message when the options do not go together or a field is
// refused. A text that is not ASCII is encoded as UTF-8 without a
// byte-order mark (encoding 5) unless -e says otherwise: a reader must see
// the payload's prefix ("WIFI:") as the first bytes.
std::optional<std::string> SettlePayload(TCliOptions& Options);

}  // namespace korvane::cli
