/*
 * Settles the payload options into the one text that is encoded. A table says which further
 * options each main option takes; the settling step checks the given ones against it, refuses
 * other sources of text, builds the payload and stores it as if it had been typed as TEXT.
 * Problems come back as messages: builders throw, and the settling step turns the
 * std::invalid_argument family into the returned error. It must run after all options are read,
 * since their order on the command line is free.
 */
#include "CliPayloads.h"

#include "CliOptions.h"

#include "encoders/Payloads.h"
#include "render/files/PrintableText.h"

#include <algorithm>
#include <stdexcept>

namespace korvane::cli {

namespace {

// An option's value that is not of its form: said as the other options'
// are, without the payload in front.
class EOptionValue : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// The views point at string literals in the table, so they stay valid for the whole run.
struct TFamily {
  std::string_view Kind;
  std::vector<std::string_view> Fields;
};

// Built on the first call and kept, so the pointers FamilyOf hands out stay valid. A new row also
// needs its own branch in PayloadText, which takes whatever it does not recognise for an event.
const std::vector<TFamily>& Families() {
  static const std::vector<TFamily> families = {
      {"wifi", {"password", "auth", "hidden"}},
      {"vcard", {"phone", "email", "org", "title", "url", "address", "note"}},
      {"mecard", {"phone", "email", "org", "url", "address", "note"}},
      {"mailto", {"subject", "body"}},
      {"tel", {}},
      {"sms", {"body"}},
      {"geo", {}},
      {"event", {"start", "end", "location", "note"}},
  };
  return families;
}

// Gives null for a kind without a row. SettlePayload dereferences the result directly, so every
// kind that the option table can set must have its row here.
const TFamily* FamilyOf(std::string_view Kind) {
  for (const TFamily& family : Families()) {
    if (family.Kind == Kind) return &family;
  }
  return nullptr;
}

// "--vcard or --mecard": the families that take Field.
std::string FamiliesTaking(std::string_view Field) {
  std::vector<std::string> kinds;
  for (const TFamily& family : Families()) {
    if (std::find(family.Fields.begin(), family.Fields.end(), Field) != family.Fields.end()) {
      kinds.push_back("--" + std::string(family.Kind));
    }
  }
  return WordList(kinds, " or ");
}

// The last value of Field, or "".
std::string Last(const TPayloadRequest& Request, std::string_view Field) {
  // Later values overwrite earlier ones: --org A --org B gives B. An option left out and one given
  // an empty value both come back as "".
  std::string value;
  for (const auto& [name, given] : Request.Fields) {
    if (name == Field) value = given;
  }
  return value;
}

// Keeps repeats in the order given, so a contact can have several phones and emails.
std::vector<std::string> All(const TPayloadRequest& Request, std::string_view Field) {
  std::vector<std::string> values;
  for (const auto& [name, given] : Request.Fields) {
    if (name == Field) values.push_back(given);
  }
  return values;
}

// Expects fields already checked against the family. Throws EOptionValue for a value malformed as
// an option, and lets the exceptions of the payload builders through.
std::string PayloadText(const TPayloadRequest& Request) {
  const std::string& kind = Request.Kind;
  if (kind == "wifi") {
    TWifiNetwork network{.Ssid = Request.Value, .Password = Last(Request, "password")};
    const std::string auth = Last(Request, "auth");
    if (auth.empty()) {
      // Without --auth the password decides: one given means WPA, none an open network.
      network.Auth = network.Password.empty() ? TWifiAuth::None : TWifiAuth::Wpa;
    } else if (!WifiAuthByName(auth, network.Auth)) {
      throw EOptionValue("invalid value '" + EscapeNonPrintable(auth, '\'') +
                         "' for --auth: expected WPA, WEP or nopass");
    }
    // The value of --hidden is an empty string, which Last could not tell from an absent option,
    // so its presence is counted.
    network.Hidden = !All(Request, "hidden").empty();
    return WifiPayload(network);
  }
  if (kind == "vcard" || kind == "mecard") {
    const TContact contact{.Name = Request.Value,
                           .Phones = All(Request, "phone"),
                           .Emails = All(Request, "email"),
                           .Organization = Last(Request, "org"),
                           .Title = Last(Request, "title"),
                           .Url = Last(Request, "url"),
                           .Address = Last(Request, "address"),
                           .Note = Last(Request, "note")};
    return kind == "vcard" ? VCardPayload(contact) : MeCardPayload(contact);
  }
  if (kind == "mailto") {
    return MailtoPayload(
        {.Address = Request.Value, .Subject = Last(Request, "subject"), .Body = Last(Request, "body")});
  }
  if (kind == "tel") return TelPayload(Request.Value);
  if (kind == "sms") return SmsPayload({.Number = Request.Value, .Body = Last(Request, "body")});
  if (kind == "geo") {
    // LATITUDE,LONGITUDE[,ALTITUDE]
    std::vector<std::string> parts(1);
    // Empty pieces are kept: "1,,2" gives three parts with an empty middle one, which passes the
    // count below and goes on to GeoPayload.
    for (const char c : Request.Value) {
      if (c == ',') {
        parts.emplace_back();
      } else {
        parts.back() += c;
      }
    }
    if (parts.size() < 2 || parts.size() > 3) {
      throw EOptionValue("invalid value '" + EscapeNonPrintable(Request.Value, '\'') +
                         "' for --geo: expected LATITUDE,LONGITUDE or LATITUDE,LONGITUDE,ALTITUDE in "
                         "decimal degrees (and metres), such as 55.7558,37.6173");
    }
    return GeoPayload({parts[0], parts[1], parts.size() == 3 ? parts[2] : ""});
  }
  return EventPayload({.Summary = Request.Value,
                       .Start = Last(Request, "start"),
                       .End = Last(Request, "end"),
                       .Location = Last(Request, "location"),
                       .Description = Last(Request, "note")});
}

}  // namespace

std::optional<std::string> SettlePayload(TCliOptions& Options) {
  if (!Options.Payload) {
    // Fields without a main option: only the first is reported, with the families that would take
    // it.
    if (!Options.PayloadFields.empty()) {
      const std::string& field = Options.PayloadFields.front().first;
      return "--" + field + " only applies to " + FamiliesTaking(field);
    }
    return std::nullopt;
  }
  TPayloadRequest& request = *Options.Payload;
  request.Fields = Options.PayloadFields;
  const TFamily& family = *FamilyOf(request.Kind);
  for (const auto& [field, value] : request.Fields) {
    if (std::find(family.Fields.begin(), family.Fields.end(), field) == family.Fields.end()) {
      return "--" + field + " does not go with --" + request.Kind + ": it applies to " + FamiliesTaking(field);
    }
  }
  const std::string kind = "--" + request.Kind;
  // Must be tested before the payload is stored in Options.Text below; for the same reason a
  // second call on the same options would end here.
  if (Options.Text) return kind + " makes the text: leave out TEXT";
  if (Options.ReadPath) return kind + " makes the text: leave out -r";
  if (Options.BatchPath) return kind + " makes one text: leave out --batch";
  if (Options.Bytes) return kind + " makes a UTF-8 text: leave out -8";
  std::string text;
  // EOptionValue derives from std::invalid_argument, so it is caught first; in the other order its
  // message would get the payload's name in front.
  try {
    text = PayloadText(request);
  } catch (const EOptionValue& e) {
    return e.what();
  } catch (const std::invalid_argument& e) {
    return kind + ": " + e.what();
  }
  // The cast matters where char is signed: a byte such as 0xD0 would be negative there and pass as
  // ASCII.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii && !Options.EncodingGiven) Options.Encoding = 5;
  Options.Text = std::move(text);
  // TextFromStdin takes a text of "-" for standard input unless this is set, so the payload always
  // counts as literal text.
  Options.TextAfterOptionsEnd = true;
  return std::nullopt;
}

}  // namespace korvane::cli
