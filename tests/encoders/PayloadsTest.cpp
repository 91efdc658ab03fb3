// The payload texts: each is read back from a symbol by zbar and parsed back
// into its fields the way a phone's reader parses it, over tables of values
// that need escaping.

#include "EncoderTestSupport.h"

#include "encoders/Payloads.h"
#include "qrcode/Utf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {
namespace {

// The payload through a symbol (UTF-8, no byte-order mark) and zbar.
std::string ThroughSymbol(const std::string& Payload) {
  TQuillexQRCode symbol;
  RegisterTextEncoders(symbol);
  std::u16string text;
  EXPECT_TRUE(FromUtf8(Payload, text));
  // When zbar does not find exactly one symbol, EncodeAndDecode gives back a text such as "<0
  // symbols>", so the caller's comparison with the payload fails and shows how many were found.
  return test::EncodeAndDecode(symbol, text, 5);
}

using TFields = std::multimap<std::string, std::string>;

// "K:value;K:value;;" after Prefix, a backslash taking the next character
// as it is.
TFields ParseSemicolonFields(const std::string& Text, const std::string& Prefix) {
  // The checks in this helper are EXPECT and not ASSERT, because a fatal gtest assertion can stand
  // only in a function returning void. Parsing therefore goes on after a failure; a text shorter
  // than the prefix gives no fields.
  EXPECT_TRUE(Text.starts_with(Prefix)) << Text;
  EXPECT_TRUE(Text.ends_with(";;")) << Text;
  TFields fields;
  std::string key;
  std::string value;
  bool inValue = false;
  for (std::size_t i = Prefix.size(); i < Text.size(); ++i) {
    const char c = Text[i];
    // The escape is tested before the separators, so an escaped one lands in the text: from
    // "S:a\;b;" the loop reads the value "a;b". A backslash that is the very last character has
    // nothing to take and is kept as an ordinary one.
    if (c == '\\' && i + 1 < Text.size()) {
      (inValue ? value : key) += Text[++i];
    } else if (!inValue && c == ':') {
      // The first bare colon of a field ends its key. Later ones belong to the value, because
      // inValue is already set.
      inValue = true;
    } else if (c == ';') {
      // The second semicolon of the closing ";;" arrives with an empty key and adds no field.
      // Repeated keys all stay, since the result is a multimap.
      if (!key.empty()) fields.emplace(key, value);
      key.clear();
      value.clear();
      inValue = false;
    } else {
      (inValue ? value : key) += c;
    }
  }
  // Text after the last semicolon would be dropped here, but the ";;" check at the top has already
  // reported such an ending.
  return fields;
}

// A text value of vCard or iCalendar, unescaped: \n a line break (LF).
std::string Unescaped(const std::string& Value) {
  std::string out;
  for (std::size_t i = 0; i < Value.size(); ++i) {
    // Each escape is consumed as a pair from left to right, so two backslashes followed by n read
    // as a backslash and the letter n, not as a line break. Replacing the sequences one kind after
    // another would get this wrong.
    if (Value[i] == '\\' && i + 1 < Value.size()) {
      ++i;
      out += Value[i] == 'n' || Value[i] == 'N' ? '\n' : Value[i];
    } else {
      out += Value[i];
    }
  }
  return out;
}

// Splits at the separators not escaped by a backslash.
std::vector<std::string> SplitUnescaped(const std::string& Value, char Separator) {
  // Starting with one empty part makes the result one longer than the number of bare separators:
  // ";;;;" gives five empty parts and an empty value gives one.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < Value.size(); ++i) {
    if (Value[i] == '\\' && i + 1 < Value.size()) {
      // Both characters of the escape are copied, so a part is still escaped and the caller runs
      // Unescaped on it afterwards. Unescaping before the split would turn an escaped separator
      // into a real one.
      parts.back() += Value.substr(i, 2);
      ++i;
    } else if (Value[i] == Separator) {
      parts.emplace_back();
    } else {
      parts.back() += Value[i];
    }
  }
  return parts;
}

// The content lines of a vCard or VEVENT: name (with its parameters) to the
// raw value; every line must end in CR LF.
TFields ParseContentLines(const std::string& Text) {
  TFields lines;
  std::size_t at = 0;
  while (at < Text.size()) {
    const std::size_t end = Text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    // Leaving the loop is needed here: npos + 2 wraps round to 1, and the search would start again
    // near the beginning of the text.
    if (end == std::string::npos) break;
    const std::string line = Text.substr(at, end - at);
    // The line was cut at the first CR LF, so what this finds is a CR or LF standing alone, such
    // as a line break of a value that was not escaped.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "no bare line break inside a line";
    const std::size_t colon = line.find(':');
    EXPECT_NE(colon, std::string::npos) << line;
    // The split is at the first colon, so a URL value keeps its own. Parameters stay in the key:
    // "DTSTART;VALUE=DATE:20261231" is filed under "DTSTART;VALUE=DATE". With no colon at all,
    // colon + 1 wraps to 0 and the whole line becomes both key and value.
    lines.emplace(line.substr(0, colon), line.substr(colon + 1));
    at = end + 2;
  }
  return lines;
}

// Works on bytes, so a letter of several UTF-8 bytes, each written as its own %XX, comes together
// again in the output. It also checks that characters with a meaning in a URI, and white space,
// did not get through bare.
std::string PercentDecoded(const std::string& Text) {
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // A percent sign with fewer than two characters after it is not decoded and is copied as it
    // stands.
    if (Text[i] == '%' && i + 2 < Text.size()) {
      out += static_cast<char>(std::stoi(Text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      // The conditions after the search let a bare & or = pass, so the characters that fail are ?,
      // #, space, CR and LF.
      EXPECT_TRUE(std::string_view("&=?# \r\n").find(Text[i]) == std::string_view::npos || Text[i] == '&' ||
                  Text[i] == '=')
          << "unencoded '" << Text[i] << "' in " << Text;
      out += Text[i];
    }
  }
  return out;
}

// "scheme:path?k=v&k=v", decoded.
struct TUri {
  std::string Path;
  // Keys are stored as they appear, without decoding, and a repeated key keeps its last value.
  std::map<std::string, std::string> Query;
};
TUri ParseUri(const std::string& Text, const std::string& Scheme) {
  EXPECT_TRUE(Text.starts_with(Scheme + ":")) << Text;
  TUri uri;
  const std::size_t question = Text.find('?');
  // Without a question mark the length is computed from npos and is still huge, and substr cuts it
  // at the end of the text, so the path is everything after the colon.
  uri.Path = PercentDecoded(Text.substr(Scheme.size() + 1, question - Scheme.size() - 1));
  if (question == std::string::npos) return uri;
  // The query is split before it is decoded. An & inside a value arrives as %26 and must not count
  // as a separator; decoding first would break "more & less" into two pairs.
  for (const std::string& pair : SplitUnescaped(Text.substr(question + 1), '&')) {
    const std::size_t eq = pair.find('=');
    uri.Query[pair.substr(0, eq)] = PercentDecoded(pair.substr(eq + 1));
  }
  return uri;
}

std::string Field(const TFields& Fields, const std::string& Key) {
  const auto it = Fields.find(Key);
  return it == Fields.end() ? "<none>" : it->second;
}

TEST(PayloadsTest, WifiEscapingReadsBack) {
  // The values hold the characters that the format itself uses. The last case ends both texts in a
  // backslash: written unescaped, it would swallow the semicolon after it and merge two fields.
  const TWifiNetwork cases[] = {
      {"Home", "password1", TWifiAuth::Wpa, false},
      {"a;b,c:d\\e\"f", "p;a,s:s\\w\"d", TWifiAuth::Wpa, true},
      {"Кафе «Уют»", "пароль;42", TWifiAuth::Wep, false},
      {"Guest network", "", TWifiAuth::None, true},
      {";;", "::", TWifiAuth::Wpa, false},
      {"trailing\\", "\\", TWifiAuth::Wpa, false},
  };
  for (const TWifiNetwork& c : cases) {
    SCOPED_TRACE(c.Ssid);
    const std::string payload = WifiPayload(c);
    // Compared as UTF-8 bytes. The test stops here on a mismatch, because the parsing below works
    // on the payload itself and would say nothing about what the symbol holds.
    ASSERT_EQ(ThroughSymbol(payload), payload);
    const TFields fields = ParseSemicolonFields(payload, "WIFI:");
    EXPECT_TRUE(payload.starts_with("WIFI:T:"));
    EXPECT_EQ(Field(fields, "T"), c.Auth == TWifiAuth::Wpa ? "WPA" : c.Auth == TWifiAuth::Wep ? "WEP" : "nopass");
    EXPECT_EQ(Field(fields, "S"), c.Ssid);
    // An open network must have no P field at all, not an empty one; likewise H is there only for
    // a hidden network.
    EXPECT_EQ(Field(fields, "P"), c.Auth == TWifiAuth::None ? "<none>" : c.Password);
    EXPECT_EQ(Field(fields, "H"), c.Hidden ? "true" : "<none>");
  }
  // One payload is also compared literally, which fixes the order of the fields and the exact
  // escaping; the parser above accepts fields in any order.
  EXPECT_EQ(WifiPayload({"Home", "secret;42", TWifiAuth::Wpa, true}), "WIFI:T:WPA;S:Home;P:secret\\;42;H:true;;");
}

TEST(PayloadsTest, ContactEscapingReadsBackFromVCardAndMeCard) {
  const TContact cases[] = {
      {.Name = "Anna Smirnova", .Phones = {"+7 900 123-45-67"}, .Emails = {"anna@example.org"}},
      {.Name = "Иван Петрович Сидоров",
       .Phones = {"+79001234567", "8 (495) 111-22-33"},
       .Emails = {"ivan@example.ru", "i.s@example.com"},
       .Organization = "ООО «Рога, копыта; и К°»",
       .Url = "https://example.ru/a?b=c&d=e",
       .Address = "ул. Ленина, 1; кв. 2\nМосква",
       .Note = "back\\slash, comma; semicolon: colon\r\nsecond line"},
      {.Name = "Cher", .Note = "single name"},
  };
  for (const TContact& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string vcard = VCardPayload(c);
    ASSERT_EQ(ThroughSymbol(vcard), vcard);
    const TFields lines = ParseContentLines(vcard);
    EXPECT_EQ(Field(lines, "BEGIN"), "VCARD");
    EXPECT_EQ(Field(lines, "VERSION"), "3.0");
    EXPECT_EQ(Field(lines, "END"), "VCARD");
    EXPECT_EQ(Unescaped(Field(lines, "FN")), c.Name);
    // N has five parts, so four bare semicolons, with the family name first and the given names
    // second. "Иван Петрович Сидоров" passes with "Сидоров" in n[0] and "Иван Петрович" in n[1];
    // for "Cher" the given part has to be empty, or the rebuilt name would contain a space.
    const std::vector<std::string> n = SplitUnescaped(Field(lines, "N"), ';');
    ASSERT_EQ(n.size(), 5u);
    const std::string given = Unescaped(n[1]);
    EXPECT_EQ((given.empty() ? "" : given + " ") + Unescaped(n[0]), c.Name) << "given names, then the family name";
    std::vector<std::string> phones;
    // A multimap keeps entries of equal keys in the order they were inserted, so the numbers come
    // out in payload order and can be compared by index.
    for (auto [it, end] = lines.equal_range("TEL"); it != end; ++it) phones.push_back(it->second);
    ASSERT_EQ(phones.size(), c.Phones.size());
    for (std::size_t i = 0; i < phones.size(); ++i) {
      std::string spaceless = c.Phones[i];
      // Spaces are dropped from a number, while brackets and hyphens stay: "8 (495) 111-22-33" is
      // expected as "8(495)111-22-33".
      std::erase(spaceless, ' ');
      EXPECT_EQ(phones[i], spaceless);
    }
    std::vector<std::string> emails;
    for (auto [it, end] = lines.equal_range("EMAIL"); it != end; ++it) emails.push_back(Unescaped(it->second));
    EXPECT_EQ(emails, c.Emails);
    if (!c.Organization.empty()) {
      EXPECT_EQ(Unescaped(Field(lines, "ORG")), c.Organization);
    }
    if (!c.Url.empty()) {
      EXPECT_EQ(Field(lines, "URL"), c.Url);
    }
    if (!c.Address.empty()) {
      const std::vector<std::string> adr = SplitUnescaped(Field(lines, "ADR"), ';');
      // ADR has seven parts, and the whole address sits in the third, the street. Its own
      // semicolon must be escaped, or the count would be eight.
      ASSERT_EQ(adr.size(), 7u);
      EXPECT_EQ(Unescaped(adr[2]), c.Address);
    }
    std::string note = c.Note;
    // A line break in a vCard text value is written as \n whatever form it had, and Unescaped
    // turns that into LF. The expected note therefore loses the CR of each CR LF.
    for (std::size_t at = note.find("\r\n"); at != std::string::npos; at = note.find("\r\n")) note.erase(at, 1);
    if (!c.Note.empty()) {
      EXPECT_EQ(Unescaped(Field(lines, "NOTE")), note);
    }

    const std::string mecard = MeCardPayload(c);
    ASSERT_EQ(ThroughSymbol(mecard), mecard);
    const TFields fields = ParseSemicolonFields(mecard, "MECARD:");
    // MeCard gets the name undivided, unlike the N of the vCard.
    EXPECT_EQ(Field(fields, "N"), c.Name);
    EXPECT_EQ(fields.count("TEL"), c.Phones.size());
    EXPECT_EQ(fields.count("EMAIL"), c.Emails.size());
    if (!c.Emails.empty()) {
      EXPECT_EQ(Field(fields, "EMAIL"), c.Emails[0]);
    }
    if (!c.Address.empty()) {
      EXPECT_EQ(Field(fields, "ADR"), c.Address);
    }
    if (!c.Url.empty()) {
      EXPECT_EQ(Field(fields, "URL"), c.Url);
    }
    if (!c.Note.empty()) {
      // Compared with the original note, CR LF included: unlike the vCard, MeCard carries the line
      // break as it was given.
      EXPECT_EQ(Field(fields, "NOTE"), c.Note);
    }
    if (!c.Organization.empty()) {
      EXPECT_EQ(Field(fields, "ORG"), c.Organization);
    }
  }
}

TEST(PayloadsTest, UriPayloadsReadBack) {
  const TEmailMessage mails[] = {
      {"info@example.org", "", ""},
      {"a+b@example.org", "Order #42 & more = 100%", "Hello,\nline two?\r\nДо встречи!"},
  };
  for (const TEmailMessage& m : mails) {
    SCOPED_TRACE(m.Subject);
    const std::string payload = MailtoPayload(m);
    ASSERT_EQ(ThroughSymbol(payload), payload);
    const TUri uri = ParseUri(payload, "mailto");
    EXPECT_EQ(uri.Path, m.Address);
    if (!m.Subject.empty()) {
      EXPECT_EQ(uri.Query.at("subject"), m.Subject);
    }
    if (!m.Body.empty()) {
      // Both kinds of line break in the body come out as CR LF: the lone LF gains a CR, and the
      // existing CR LF is not doubled. The literal fits the one mail of the table that has a body.
      EXPECT_EQ(uri.Query.at("body"), "Hello,\r\nline two?\r\nДо встречи!");
    }
    if (m.Body.empty()) {
      EXPECT_EQ(uri.Query.count("body"), 0u);
    }
  }
  // Spaces go and the other punctuation stays. A # has to be encoded, because in a URI it would
  // begin the fragment and cut the number short.
  EXPECT_EQ(TelPayload("+7 (900) 123-45-67"), "tel:+7(900)123-45-67");
  EXPECT_EQ(TelPayload("*100#"), "tel:*100%23");
  const TSmsMessage sms{"+7 900 1234567", "Meet at 7 & bring 50% ;)\nthanks"};
  const std::string text = SmsPayload(sms);
  ASSERT_EQ(ThroughSymbol(text), text);
  const TUri uri = ParseUri(text, "sms");
  EXPECT_EQ(uri.Path, "+79001234567");
  EXPECT_EQ(uri.Query.at("body"), "Meet at 7 & bring 50% ;)\r\nthanks");
  // An empty third value leaves out its comma too, so the text ends after the longitude.
  EXPECT_EQ(GeoPayload({"55.7558", "-37.6173", ""}), "geo:55.7558,-37.6173");
  EXPECT_EQ(GeoPayload({"-90", "180", "150.5"}), "geo:-90,180,150.5");
  EXPECT_EQ(ThroughSymbol(GeoPayload({"0", "0", ""})), "geo:0,0");
}

TEST(PayloadsTest, EventEscapingReadsBack) {
  // Start and End are whole content lines. A time without seconds gets 00, so 10:00 becomes
  // T100000, and a final Z is kept. The whole-day event ending on 2027-01-01 has DTEND 20270102,
  // as iCalendar's end date is exclusive.
  const struct {
    TCalendarEvent Event;
    std::string Start;
    std::string End;
  } cases[] = {
      {{"Meeting", "2026-12-16 10:00", "2026-12-16T11:30:15", "", ""},
       "DTSTART:20261216T100000",
       "DTEND:20261216T113015"},
      {{"Конференция; день 1, зал \\ A", "2026-12-31", "2027-01-01", "Москва, ул. Тверская, 1",
        "Line one\nline two; three, four"},
       "DTSTART;VALUE=DATE:20261231",
       "DTEND;VALUE=DATE:20270102"},
      {{"Call", "20261216T093000Z", "", "", ""}, "DTSTART:20261216T093000Z", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Event.Summary);
    const std::string payload = EventPayload(c.Event);
    ASSERT_EQ(ThroughSymbol(payload), payload);
    EXPECT_TRUE(payload.starts_with("BEGIN:VEVENT\r\n"));
    EXPECT_TRUE(payload.ends_with("END:VEVENT\r\n"));
    const TFields lines = ParseContentLines(payload);
    EXPECT_EQ(Unescaped(Field(lines, "SUMMARY")), c.Event.Summary);
    // The line breaks on both sides make the whole line match, so a time with an unexpected Z or a
    // missing parameter is not accepted as part of a longer line.
    EXPECT_NE(payload.find("\r\n" + c.Start + "\r\n"), std::string::npos) << payload;
    if (!c.End.empty()) {
      EXPECT_NE(payload.find("\r\n" + c.End + "\r\n"), std::string::npos) << payload;
    }
    if (!c.Event.Location.empty()) {
      EXPECT_EQ(Unescaped(Field(lines, "LOCATION")), c.Event.Location);
    }
    if (!c.Event.Description.empty()) {
      EXPECT_EQ(Unescaped(Field(lines, "DESCRIPTION")), c.Event.Description);
    }
  }
}

// A whole-day event ends on its last day, and DTEND is the day after: across
// months, years, leap days (2000 one, 2100 none) and the ends of the
// four-digit years, every accepted end gives a DTEND of eight digits that is
// a real day; the last day of year 9999 has none and is refused.
TEST(PayloadsTest, WholeDayEndsGiveTheDayAfter) {
  const struct {
    std::string End;
    std::string DtEnd;  // empty: refused
  } cases[] = {
      {"2026-12-16", "20261217"}, {"2026-01-31", "20260201"}, {"2026-04-30", "20260501"}, {"2026-12-31", "20270101"},
      {"2024-02-28", "20240229"}, {"2024-02-29", "20240301"}, {"2023-02-28", "20230301"}, {"2000-02-28", "20000229"},
      {"2100-02-28", "21000301"}, {"0000-12-31", "00010101"}, {"0999-12-31", "10000101"}, {"9999-12-30", "99991231"},
      {"9999-12-31", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.End);
    // The start lies before every end in the table, so a refusal cannot come from the end
    // preceding the start.
    const TCalendarEvent event{"Holiday", "0000-01-01", c.End, "", ""};
    if (c.DtEnd.empty()) {
      // Caught by hand, because both the field and the full message of the exception are checked.
      try {
        EventPayload(event);
        ADD_FAILURE() << "accepted";
      } catch (const EInvalidPayload& e) {
        EXPECT_EQ(e.Field(), "end");
        EXPECT_STREQ(e.what(),
                     "the end of a whole-day event is at most 9999-12-30: iCalendar ends it on the day "
                     "after, and its years have four digits");
      }
      // A refused end has no DTEND to look for, and the substr calls below would throw on the
      // empty string.
      continue;
    }
    const std::string payload = EventPayload(event);
    EXPECT_NE(payload.find("\r\nDTEND;VALUE=DATE:" + c.DtEnd + "\r\n"), std::string::npos) << payload;
    // The same end as its own start: a day that the date check takes.
    EXPECT_NO_THROW(EventPayload(
        {"Holiday", c.DtEnd.substr(0, 4) + "-" + c.DtEnd.substr(4, 2) + "-" + c.DtEnd.substr(6, 2), "", "", ""}));
  }
  // A start on the last day is no arithmetic: it stays.
  EXPECT_NE(EventPayload({"Last", "9999-12-31", "", "", ""}).find("DTSTART;VALUE=DATE:99991231"), std::string::npos);
}

TEST(PayloadsTest, RefusesWhatTheFormatCannotCarry) {
  const struct {
    // The payload is made through a function so that the exception is thrown inside the try block
    // below and not while the table is being built.
    std::function<std::string()> Make;
    // A part of the expected message, searched for within what(); the field name below must match
    // exactly.
    std::string Message;
    std::string Field;
  } cases[] = {
      {[] {
         return WifiPayload({"", "x", TWifiAuth::Wpa, false});
       },
       "the network name (SSID) is empty", "ssid"},
      {[] {
         return WifiPayload({"Home", "", TWifiAuth::Wpa, false});
       },
       "a WPA or WEP network needs its password", "password"},
      {[] {
         return WifiPayload({"Home", "x", TWifiAuth::None, false});
       },
       "takes no password", "password"},
      {[] {
         return WifiPayload({"Ho\nme", "x", TWifiAuth::Wpa, false});
       },
       "cannot hold a line break", "ssid"},
      {[] { return VCardPayload({.Name = "  "}); }, "the contact's name is empty", "name"},
      {[] { return VCardPayload({.Name = "A", .Phones = {"12ab"}}); }, "may hold only digits", "phone"},
      {[] { return MeCardPayload({.Name = "A", .Title = "Boss"}); }, "MeCard has no title", "title"},
      {[] {
         return MailtoPayload({"a b@example.org", "", ""});
       },
       "holds a space", "email"},
      {[] {
         return MailtoPayload({"a@example.org", "two\nlines", ""});
       },
       "the subject cannot hold a line break", "subject"},
      {[] { return TelPayload("1+2"); }, "a + only at its start", "phone"},
      {[] { return TelPayload("--"); }, "at least one digit", "phone"},
      {[] {
         return GeoPayload({"91", "0", ""});
       },
       "the latitude must be a decimal number from -90 to 90", "latitude"},
      {[] {
         return GeoPayload({"1", "east", ""});
       },
       "the longitude must be", "longitude"},
      {[] {
         return GeoPayload({"1", "1e2", ""});
       },
       "the longitude must be", "longitude"},
      {[] {
         return EventPayload({"x", "", "", "", ""});
       },
       "needs its start", "start"},
      {[] {
         return EventPayload({"x", "2026-02-30", "", "", ""});
       },
       "is not a date", "start"},
      {[] {
         return EventPayload({"x", "2026-12-16 25:00", "", "", ""});
       },
       "is not a date", "start"},
      {[] {
         return EventPayload({"x", "2026-12-16", "2026-12-16 10:00", "", ""});
       },
       "both be dates or both", "end"},
      {[] {
         return EventPayload({"x", "2026-12-16 10:00", "2026-12-16 09:00", "", ""});
       },
       "ends before it starts", "end"},
      {[] {
         return EventPayload({"x", "2026-12-16 10:00Z", "2026-12-16 11:00", "", ""});
       },
       "UTC", "end"},
      {[] {
         return EventPayload({"", "2026-12-16", "", "", ""});
       },
       "summary) is empty", "summary"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    try {
      const std::string made = c.Make();
      // Reached only when nothing was thrown; the payload that was wrongly made goes into the
      // report.
      ADD_FAILURE() << "made " << made;
    } catch (const EInvalidPayload& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
      EXPECT_EQ(e.Field(), c.Field);
    }
  }
}

}  // namespace
}  // namespace korvane
