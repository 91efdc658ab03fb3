#pragma once

// The standard texts that phones act on when they read a symbol: a Wi-Fi
// network to join, a contact to keep, an e-mail, a call or a text message to
// start, a place to show and an event to put into the calendar. Pure
// functions from fields (UTF-8) to the payload text (UTF-8), each with the
// escaping of its format:
//
//   Wi-Fi    WIFI:T:WPA;S:<ssid>;P:<password>;H:true;;   \ ; , : " escaped
//            with a backslash; T:nopass has no P, H only when hidden
//   vCard    vCard 3.0, CRLF line ends: N, FN, ORG, TITLE, TEL, EMAIL, ADR,
//            URL, NOTE; in text values \ ; , are escaped with a backslash
//            and a line break is \n
//   MeCard   MECARD:N:<name>;TEL:…;EMAIL:…;ADR:…;URL:…;NOTE:…;;
//            \ ; , : escaped with a backslash
//   e-mail   mailto:<address>?subject=…&body=… (percent-encoded UTF-8; a
//            line break in the body is %0D%0A)
//   phone    tel:<number>, the number's spaces dropped
//   SMS      sms:<number>?body=… (percent-encoded)
//   place    geo:<latitude>,<longitude>[,<altitude>] in decimal degrees
//   event    BEGIN:VEVENT … END:VEVENT with SUMMARY, DTSTART, DTEND,
//            LOCATION, DESCRIPTION; text escaped as in vCard; a date
//            YYYY-MM-DD is a whole day (VALUE=DATE), YYYY-MM-DD HH:MM[:SS]
//            (or with T) a local time, with a final Z a time in UTC; the
//            end of a whole-day event is its last day (DTEND the day after)
//
// Every function raises EInvalidPayload with a message in English that
// names the field (as "the network name (SSID)", "the phone number") and
// what is wrong, for a missing field that the format needs, a value it
// cannot carry (a line break in an e-mail address) or a value out of range.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// A field that its format cannot take. Field() is the field's key, for a
// program to point at it: "ssid", "password", "name", "phone", "email",
// "organization", "title", "url", "address", "note", "subject", "body",
// "latitude", "longitude", "altitude", "summary", "start", "end",
// "location" or "description".
class EInvalidPayload : public std::invalid_argument {
public:
  EInvalidPayload(std::string_view Field, const std::string& Message) : std::invalid_argument(Message), FField(Field) {}
  const std::string& Field() const { return FField; }

private:
  std::string FField{};
};

enum class TWifiAuth { Wpa, Wep, None };

struct TWifiNetwork {
  std::string Ssid{};
  std::string Password{};  // none with TWifiAuth::None
  TWifiAuth Auth = TWifiAuth::Wpa;
  bool Hidden = false;
};
std::string WifiPayload(const TWifiNetwork& Network);
// "WPA", "WEP" or "nopass" (any case), as the payload names them.
bool WifiAuthByName(std::string_view Name, TWifiAuth& Auth);

struct TContact {
  std::string Name{};  // needed; its last word is taken as the family name
  std::vector<std::string> Phones{};
  std::vector<std::string> Emails{};
  std::string Organization{};
  std::string Title{};  // vCard only
  std::string Url{};
  std::string Address{};
  std::string Note{};
};
std::string VCardPayload(const TContact& Contact);
// Raises for a Title, which MeCard has no field for.
std::string MeCardPayload(const TContact& Contact);

struct TEmailMessage {
  std::string Address{};
  std::string Subject{};
  std::string Body{};
};
std::string MailtoPayload(const TEmailMessage& Message);

// Digits, with a + at the start, * and #, and the separators - . ( ); spaces
// are dropped. At least one digit.
std::string TelPayload(std::string_view Number);

struct TSmsMessage {
  std::string Number{};  // as TelPayload takes it
  std::string Body{};
};
std::string SmsPayload(const TSmsMessage& Message);

// Decimal degrees as written ("55.7558", "-0.1276"): the latitude from -90
// to 90, the longitude from -180 to 180, the altitude (metres) optional.
struct TGeoPoint {
  std::string Latitude{};
  std::string Longitude{};
  std::string Altitude{};
};
std::string GeoPayload(const TGeoPoint& Point);

struct TCalendarEvent {
  std::string Summary{};  // needed
  std::string Start{};    // needed
  std::string End{};      // optional; not before Start, and of its kind
  std::string Location{};
  std::string Description{};
};
std::string EventPayload(const TCalendarEvent& Event);

}  // namespace korvane
