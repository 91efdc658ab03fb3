/*
 * Turns the fields of a network, contact, message, place or event into the text that a symbol
 * carries for it. Each builder checks its fields, escapes them in the way its format asks for and
 * joins them in a fixed order. A field that breaks a rule throws EInvalidPayload with the field's
 * key and a message, so a caller gets a whole payload or none. The helpers keep no state; what
 * links them is the wording of the field names, which serves both the messages and the lookup of
 * the key.
 */
#include "Payloads.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace korvane {

namespace {

[[noreturn]] void Refuse(std::string_view Field, const std::string& Message) { throw EInvalidPayload(Field, Message); }

// The key of a field (as EInvalidPayload names it) from the words that
// name it in messages.
std::string_view KeyOf(const std::string& Words) {
  // The words must match, letter for letter, those the builders below pass to their checks.
  // Rewording a field in one place only would leave its errors without a key.
  static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
      {"the network name (SSID)", "ssid"},
      {"the password", "password"},
      {"the contact's name", "name"},
      {"the web address", "url"},
      {"the organisation", "organization"},
      {"the title", "title"},
      {"the phone number", "phone"},
      {"the e-mail address", "email"},
      {"the address", "address"},
      {"the note", "note"},
      {"the subject", "subject"},
      {"the message", "body"},
      {"the latitude", "latitude"},
      {"the longitude", "longitude"},
      {"the altitude", "altitude"},
      {"the event's title", "summary"},
      {"the place", "location"},
      {"the description", "description"},
      {"the start", "start"},
      {"the end", "end"},
  };
  for (const auto& [words, key] : kKeys) {
    if (words == Words) return key;
  }
  // Words outside the table give an empty key; the message still names the field.
  return "";
}

[[noreturn]] void RefuseField(const std::string& Words, const std::string& Message) { Refuse(KeyOf(Words), Message); }

bool HasLineBreak(std::string_view Text) { return Text.find_first_of("\r\n") != std::string_view::npos; }

// Control characters other than line breaks and tabs.
bool HasControl(std::string_view Text) {
  for (const char c : Text) {
    // Without the cast, bytes of UTF-8 from 0x80 up would be negative where char is signed, and
    // would be taken for control characters.
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\n' && c != '\r' && c != '\t') || u == 0x7F) return true;
  }
  return false;
}

// Tabs pass either way. LineBreaks is true for fields whose format can carry several lines, and
// false where a break would be out of place or would end the line being written.
void CheckText(std::string_view Text, const std::string& Field, bool LineBreaks) {
  if (HasControl(Text)) RefuseField(Field, Field + " holds a control character");
  if (!LineBreaks && HasLineBreak(Text)) RefuseField(Field, Field + " cannot hold a line break");
}

// Every character of Special preceded by a backslash.
std::string Backslashed(std::string_view Text, std::string_view Special) {
  // Special must hold the backslash itself, as both callers' sets do; otherwise a backslash in the
  // text would read as the start of an escape. With ; in the set, a;b becomes a\;b.
  std::string out;
  for (const char c : Text) {
    if (Special.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// A text value of vCard and iCalendar: \ ; , escaped, each line break
// (CR LF, LF or CR) the two characters \n.
std::string TextValue(std::string_view Text) {
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '\r' || c == '\n') {
      // Steps over the LF of a CR LF pair, which would otherwise count as a second line break.
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      out += "\\n";
    } else {
      if (c == '\\' || c == ';' || c == ',') out += '\\';
      out += c;
    }
  }
  return out;
}

// UTF-8 percent-encoded for a URI: everything but the unreserved characters
// (and those of Keep) as %XX; line breaks as CR LF when CrLf.
std::string PercentEncoded(std::string_view Text, std::string_view Keep = {}, bool CrLf = false) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Works on bytes, not characters: the two bytes C3 A9 of an e with an acute accent become
  // %C3%A9, and a space becomes %20.
  const auto put = [&](unsigned char u) {
    const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                            u == '.' || u == '_' || u == '~';
    if (unreserved || (u != 0 && Keep.find(static_cast<char>(u)) != std::string_view::npos)) {
      out += static_cast<char>(u);
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  };
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (CrLf && (c == '\r' || c == '\n')) {
      // CR LF, a lone CR and a lone LF all come out as %0D%0A. Without CrLf, line break bytes are
      // encoded as they stand.
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      put('\r');
      put('\n');
    } else {
      put(static_cast<unsigned char>(c));
    }
  }
  return out;
}

// A telephone number as tel: and sms: take it.
std::string PhoneNumber(std::string_view Number, const std::string& Field) {
  // Spaces are dropped and the other separators stay, so "+49 (30) 12-3" becomes "+49(30)12-3".
  std::string out;
  bool digit = false;
  for (const char c : Number) {
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '+') {
      // Tests the output, not the position in the input, so spaces before the + do no harm, while
      // "1+2" and "++1" are refused.
      if (!out.empty()) RefuseField(Field, Field + " may have a + only at its start");
    } else if (c != '*' && c != '#' && c != '-' && c != '.' && c != '(' && c != ')') {
      RefuseField(Field, Field + " \"" + std::string(Number) +
                             "\" may hold only digits, a leading +, *, #, spaces and the separators - . ( )");
    }
    out += c;
  }
  // Refuses an empty number too, and one made of signs only, such as "+-".
  if (!digit) RefuseField(Field, Field + " needs at least one digit");
  return out;
}

// A decimal number as written, from Min to Max.
void CheckDecimal(std::string_view Text, double Min, double Max, const std::string& Field) {
  // Steps over one sign; the loop then takes digits and at most one point.
  std::size_t at = Text.empty() || (Text[0] != '-' && Text[0] != '+') ? 0 : 1;
  std::size_t digits = 0;
  bool point = false;
  for (; at < Text.size(); ++at) {
    if (Text[at] >= '0' && Text[at] <= '9') {
      ++digits;
    } else if (Text[at] == '.' && !point) {
      point = true;
    } else {
      // A count of zero doubles as the mark of a malformed number, so "1e5" and "1.2.3" are
      // refused below just like a text without digits.
      digits = 0;
      break;
    }
  }
  // Read with a point whatever the locale (strtod would take the comma of
  // LC_NUMERIC in the window and stop at the point).
  double value = 0;
  if (digits > 0) {
    // std::from_chars takes a leading minus but no plus, so the plus is cut off first. The digit
    // count above zero ensures that Text is not empty here.
    const std::string_view number = Text.front() == '+' ? Text.substr(1) : Text;
    std::from_chars(number.data(), number.data() + number.size(), value);
  }
  // Both bounds are allowed: a latitude of 90 or -90 passes.
  if (digits == 0 || value < Min || value > Max) {
    char range[64];
    std::snprintf(range, sizeof range, "%g to %g", Min, Max);
    RefuseField(Field, Field + " must be a decimal number from " + range + ", not \"" + std::string(Text) + "\"");
  }
}

bool AllDigits(std::string_view Text) {
  return !Text.empty() && Text.find_first_not_of("0123456789") == std::string_view::npos;
}

int Number(std::string_view Digits) { return std::atoi(std::string(Digits).c_str()); }

// Needs eight digits, which callers check first. It may return a day that does not exist, such as
// 20260231, so a text from outside must also pass ok().
std::chrono::year_month_day CalendarDay(std::string_view Digits) {
  return std::chrono::year_month_day{std::chrono::year{Number(Digits.substr(0, 4))},
                                     std::chrono::month{static_cast<unsigned>(Number(Digits.substr(4, 2)))},
                                     std::chrono::day{static_cast<unsigned>(Number(Digits.substr(6, 2)))}};
}

// The day after a day of eight digits, in eight digits. iCalendar's years
// have four: the day after 9999-12-31 is refused, as Field's.
std::string NextDay(std::string_view Digits, const std::string& Field) {
  // Going through sys_days carries over the ends of months and years: 20261231 gives 20270101, and
  // 20280228 gives 20280229 in a leap year. The day must already be a valid one.
  const std::chrono::year_month_day next{std::chrono::sys_days{CalendarDay(Digits)} + std::chrono::days{1}};
  if (next.year() > std::chrono::year{9999}) {
    RefuseField(Field, Field +
                           " of a whole-day event is at most 9999-12-30: iCalendar ends it on the day after, "
                           "and its years have four digits");
  }
  // Leading zeros keep the width at eight digits, as the iCalendar date form requires.
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(next.year()), static_cast<unsigned>(next.month()),
                static_cast<unsigned>(next.day()));
  return text;
}

// A date or time of an event as iCalendar writes it: "20261216" (a date)
// or "20261216T093000" with "Z" for UTC. Date says which it was.
std::string EventTime(std::string_view Text, const std::string& Field, bool& Date) {
  // Dashes and colons go and a space becomes T, so that typed and compact forms meet: "2026-12-16
  // 09:30" becomes "20261216T0930", and with the seconds added below "20261216T093000".
  std::string compact;
  for (const char c : Text) {
    if (c != '-' && c != ':') compact += c == ' ' ? 'T' : c;
  }
  bool utc = false;
  // The Z comes off before the text is split, so that the time part can be tested as digits alone;
  // it is put back at the end.
  if (!compact.empty() && (compact.back() == 'Z' || compact.back() == 'z')) {
    utc = true;
    compact.pop_back();
  }
  std::string day = compact.substr(0, compact.find('T'));
  std::string time = compact.find('T') == std::string::npos ? "" : compact.substr(compact.find('T') + 1);
  if (time.size() == 4) time += "00";
  // The order of the tests matters: CalendarDay cuts fixed positions out of the text and must not
  // see a shorter one.
  const bool dayOk = day.size() == 8 && AllDigits(day) && CalendarDay(day).ok();
  // Without a T the text is a date, which takes no Z. With a T the time must be complete, so a T
  // with nothing after it is refused. Second 60 is let through for leap seconds.
  const bool timeOk = compact.find('T') == std::string::npos
                          ? !utc
                          : time.size() == 6 && AllDigits(time) && Number(time.substr(0, 2)) <= 23 &&
                                Number(time.substr(2, 2)) <= 59 && Number(time.substr(4, 2)) <= 60;
  if (!dayOk || !timeOk) {
    RefuseField(Field, Field + " \"" + std::string(Text) +
                           "\" is not a date YYYY-MM-DD or a time YYYY-MM-DD HH:MM[:SS] (with a final Z for UTC)");
  }
  // An empty time can only mean a date here, since a T without a time was refused above.
  Date = time.empty();
  return Date ? day : day + "T" + time + (utc ? "Z" : "");
}

}  // namespace

// Ignores the case of ASCII letters. For an unknown name it returns false and leaves Auth as it
// was.
bool WifiAuthByName(std::string_view Name, TWifiAuth& Auth) {
  std::string upper;
  for (const char c : Name) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  if (upper == "WPA") {
    Auth = TWifiAuth::Wpa;
  } else if (upper == "WEP") {
    Auth = TWifiAuth::Wep;
  } else if (upper == "NOPASS") {
    Auth = TWifiAuth::None;
  } else {
    return false;
  }
  return true;
}

std::string WifiPayload(const TWifiNetwork& Network) {
  if (Network.Ssid.empty()) Refuse("ssid", "the network name (SSID) is empty");
  CheckText(Network.Ssid, "the network name (SSID)", false);
  CheckText(Network.Password, "the password", false);
  if (Network.Auth == TWifiAuth::None && !Network.Password.empty()) {
    Refuse("password", "a network without a password (nopass) takes no password");
  }
  if (Network.Auth != TWifiAuth::None && Network.Password.empty()) {
    Refuse("password", "a WPA or WEP network needs its password");
  }
  // These characters have a meaning in the format, so they are escaped in the name and the
  // password. The network Cafe;1 with the WPA password a:b gives WIFI:T:WPA;S:Cafe\;1;P:a\:b;;
  constexpr std::string_view special = "\\;,:\"";
  std::string out = "WIFI:T:";
  out += Network.Auth == TWifiAuth::Wpa ? "WPA" : Network.Auth == TWifiAuth::Wep ? "WEP" : "nopass";
  out += ";S:" + Backslashed(Network.Ssid, special) + ";";
  if (Network.Auth != TWifiAuth::None) out += "P:" + Backslashed(Network.Password, special) + ";";
  if (Network.Hidden) out += "H:true;";
  // Every field ends with its own semicolon; this further one closes the record.
  return out + ";";
}

std::string VCardPayload(const TContact& Contact) {
  // A name of blanks alone is refused here, so the searches below find a character and the trimmed
  // name is not empty.
  if (Contact.Name.find_first_not_of(" \t") == std::string::npos) Refuse("name", "the contact's name is empty");
  CheckText(Contact.Name, "the contact's name", false);
  CheckText(Contact.Url, "the web address", false);
  // The family name is the last word; what comes before it the given names.
  const std::size_t end = Contact.Name.find_last_not_of(" \t") + 1;
  const std::size_t begin = Contact.Name.find_first_not_of(" \t");
  const std::string name = Contact.Name.substr(begin, end - begin);
  // The name is already trimmed, so a word always follows the last blank. "Ana Maria Lopez" gives
  // N:Lopez;Ana Maria;;; and the single word "Plato" gives N:Plato;;;; with no given names.
  const std::size_t space = name.find_last_of(" \t");
  const std::string family = space == std::string::npos ? name : name.substr(space + 1);
  std::string given = space == std::string::npos ? "" : name.substr(0, space);
  while (!given.empty() && (given.back() == ' ' || given.back() == '\t')) given.pop_back();

  std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  out += "N:" + TextValue(family) + ";" + TextValue(given) + ";;;\r\n";
  out += "FN:" + TextValue(name) + "\r\n";
  // Leaves out empty fields. Line breaks are allowed because TextValue writes them as an escape,
  // so the value stays on its line.
  const auto field = [&](const char* Name, const std::string& Value, const std::string& What) {
    if (Value.empty()) return;
    CheckText(Value, What, true);
    out += std::string(Name) + ":" + TextValue(Value) + "\r\n";
  };
  field("ORG", Contact.Organization, "the organisation");
  field("TITLE", Contact.Title, "the title");
  for (const std::string& phone : Contact.Phones) out += "TEL:" + PhoneNumber(phone, "the phone number") + "\r\n";
  for (const std::string& email : Contact.Emails) {
    CheckText(email, "the e-mail address", false);
    if (email.empty()) Refuse("email", "an e-mail address is empty");
    out += "EMAIL:" + TextValue(email) + "\r\n";
  }
  if (!Contact.Address.empty()) {
    CheckText(Contact.Address, "the address", true);
    // The whole address goes into the street part, the third of the seven that semicolons
    // separate. Escaping keeps its own semicolons and commas from splitting it.
    out += "ADR:;;" + TextValue(Contact.Address) + ";;;;\r\n";
  }
  // Written without escapes, so the line break check at the top is what keeps the address from
  // spilling into a new vCard line.
  if (!Contact.Url.empty()) out += "URL:" + Contact.Url + "\r\n";
  field("NOTE", Contact.Note, "the note");
  return out + "END:VCARD\r\n";
}

std::string MeCardPayload(const TContact& Contact) {
  if (Contact.Name.find_first_not_of(" \t") == std::string::npos) Refuse("name", "the contact's name is empty");
  // Refused rather than dropped, so that the caller learns the title would be lost.
  if (!Contact.Title.empty()) Refuse("title", "MeCard has no title: leave it out, or make a vCard");
  constexpr std::string_view special = "\\;,:";
  std::string out = "MECARD:";
  // Unlike the vCard fields, line breaks allowed here go into the payload as they are: Backslashed
  // changes only the characters of its set.
  const auto field = [&](const char* Name, const std::string& Value, const std::string& What, bool LineBreaks) {
    if (Value.empty()) return;
    CheckText(Value, What, LineBreaks);
    out += std::string(Name) + ":" + Backslashed(Value, special) + ";";
  };
  field("N", Contact.Name, "the contact's name", false);
  field("ORG", Contact.Organization, "the organisation", false);
  for (const std::string& phone : Contact.Phones) out += "TEL:" + PhoneNumber(phone, "the phone number") + ";";
  for (const std::string& email : Contact.Emails) {
    // Tested before the helper is called, because the helper would skip an empty address without a
    // word.
    if (email.empty()) Refuse("email", "an e-mail address is empty");
    field("EMAIL", email, "the e-mail address", false);
  }
  field("ADR", Contact.Address, "the address", true);
  field("URL", Contact.Url, "the web address", false);
  field("NOTE", Contact.Note, "the note", true);
  return out + ";";
}

std::string MailtoPayload(const TEmailMessage& Message) {
  if (Message.Address.empty()) Refuse("email", "the e-mail address is empty");
  CheckText(Message.Address, "the e-mail address", false);
  if (Message.Address.find_first_of(" \t") != std::string::npos) Refuse("email", "the e-mail address holds a space");
  CheckText(Message.Subject, "the subject", false);
  CheckText(Message.Body, "the message", true);
  // The @ and a few other marks stay readable, while ?, & and % are encoded, so that the address
  // cannot run into the query after it.
  std::string out = "mailto:" + PercentEncoded(Message.Address, "@!$'*+");
  std::string query;
  if (!Message.Subject.empty()) query += "subject=" + PercentEncoded(Message.Subject);
  if (!Message.Body.empty())
    query += (query.empty() ? "" : "&") + std::string("body=") + PercentEncoded(Message.Body, {}, true);
  // The subject "Hi there" and a body of a and b on two lines give
  // ?subject=Hi%20there&body=a%0D%0Ab; with both empty there is no question mark.
  return query.empty() ? out : out + "?" + query;
}

std::string TelPayload(std::string_view Number) {
  // The # is not among the characters kept, as it would start a fragment in a URI: *100# becomes
  // tel:*100%23.
  return "tel:" + PercentEncoded(PhoneNumber(Number, "the phone number"), "+*-.()");
}

std::string SmsPayload(const TSmsMessage& Message) {
  CheckText(Message.Body, "the message", true);
  std::string out = "sms:" + PercentEncoded(PhoneNumber(Message.Number, "the phone number"), "+*-.()");
  if (!Message.Body.empty()) out += "?body=" + PercentEncoded(Message.Body, {}, true);
  return out;
}

std::string GeoPayload(const TGeoPoint& Point) {
  CheckDecimal(Point.Latitude, -90, 90, "the latitude");
  CheckDecimal(Point.Longitude, -180, 180, "the longitude");
  // The numbers go in as typed, not as parsed, so 48.20 keeps its last zero. CheckDecimal has left
  // only digits, a sign and a point, which need no encoding.
  std::string out = "geo:" + Point.Latitude + "," + Point.Longitude;
  if (!Point.Altitude.empty()) {
    CheckDecimal(Point.Altitude, -1e7, 1e7, "the altitude");
    out += "," + Point.Altitude;
  }
  return out;
}

std::string EventPayload(const TCalendarEvent& Event) {
  if (Event.Summary.empty()) Refuse("summary", "the event's title (summary) is empty");
  CheckText(Event.Summary, "the event's title", true);
  CheckText(Event.Location, "the place", true);
  CheckText(Event.Description, "the description", true);
  if (Event.Start.empty()) Refuse("start", "the event needs its start");
  bool startDate = false;
  const std::string start = EventTime(Event.Start, "the start", startDate);
  std::string out = "BEGIN:VEVENT\r\nSUMMARY:" + TextValue(Event.Summary) + "\r\n";
  out += std::string(startDate ? "DTSTART;VALUE=DATE:" : "DTSTART:") + start + "\r\n";
  if (!Event.End.empty()) {
    bool endDate = false;
    const std::string end = EventTime(Event.End, "the end", endDate);
    // These two checks make the comparison below valid: both texts then have the same length and
    // layout, so their alphabetical order is their order in time.
    if (endDate != startDate) Refuse("end", "the start and the end must both be dates or both be times");
    if ((start.back() == 'Z') != (end.back() == 'Z'))
      Refuse("end", "the start and the end must both be in UTC (Z) or neither");
    // An end equal to the start passes. For whole days that is an event of one day; from 20261224
    // to 20261226 the DTEND written is 20261227.
    if (end < start) Refuse("end", "the event ends before it starts");
    // A whole-day event's end is its last day; DTEND is the day after.
    out += endDate ? "DTEND;VALUE=DATE:" + NextDay(end, "the end") + "\r\n" : "DTEND:" + end + "\r\n";
  }
  if (!Event.Location.empty()) out += "LOCATION:" + TextValue(Event.Location) + "\r\n";
  if (!Event.Description.empty()) out += "DESCRIPTION:" + TextValue(Event.Description) + "\r\n";
  return out + "END:VEVENT\r\n";
}

}  // namespace korvane
