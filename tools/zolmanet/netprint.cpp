/*
** Writing a network back as a description (see netprint.h).
*/
#include "tools/zolmanet/netprint.h"

#include <sstream>

#include "tools/zolmanet/nettext.h"

namespace zolmanet {

namespace {

// Wraps the text in double quotes and puts a backslash before each quote or backslash, so a"b\c is
// written as "a\"b\\c".
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::string Date(uint16_t day) { return DayText(day); }

// The creation time and the first day are always written; the version info and the route-text flag
// are written only when set, and a blank line follows the header.
void PrintHeader(std::ostream& o, const Network& net) {
  o << "netz";
  if (!net.versionInfo.empty()) o << " versionsinfo=" << Quote(net.versionInfo);
  o << " erstellt=" << TimeText(net.created) << " gueltig_ab=" << Date(net.firstDay);
  if (net.deriveRouteTexts) o << " wegetexte_ableiten=ja";
  o << "\n\n";
}

/* A station's keys, each only where it differs from the default. */
void PrintStation(std::ostream& o, const Station& s) {
  // The number and quoted name are always written; the defaults left out are art B, liste J,
  // merkmal8 and merkmal9 N, kmteil A, gebiet 0 and no day. The letter keys are chars, so art=S
  // prints the letter itself.
  o << "bahnhof " << s.number << " " << Quote(s.name);
  if (!s.name2.empty()) o << " name2=" << Quote(s.name2);
  if (!s.code.empty()) o << " kuerzel=" << Quote(s.code);
  if (s.kind != 'B') o << " art=" << s.kind;
  if (s.area) o << " gebiet=" << s.area;
  if (s.listFlag != 'J') o << " liste=" << s.listFlag;
  if (s.flag8 != 'N') o << " merkmal8=" << s.flag8;
  if (s.flag9 != 'N') o << " merkmal9=" << s.flag9;
  if (s.kmPart != 'A') o << " kmteil=" << s.kmPart;
  if (s.validFrom != kNoDay) o << " ab=" << Date(s.validFrom);
  if (s.withdrawn != kNoDay) o << " entfaellt=" << Date(s.withdrawn);
  // Each alias is written as a key of its own, in stored order.
  for (const std::string& a : s.aliases) o << " alias=" << Quote(a);
  o << "\n";
}

void PrintArea(std::ostream& o, const Area& a) {
  o << "gebiet " << a.number << " " << Quote(a.name) << " knoten=";
  // The nodes are separated by commas without spaces, so an area without nodes ends in a bare
  // "knoten=".
  for (size_t k = 0; k < a.nodes.size(); ++k) o << (k ? "," : "") << a.nodes[k];
  o << "\n";
}

/* A line block: its rows, its kilometre changes and its "ende". */
void PrintLine(std::ostream& o, const Line& l) {
  // The leading newline puts a blank line before every line block; teil is written only when it is
  // not 1.
  o << "\nstrecke " << Quote(l.name);
  if (l.part != 1) o << " teil=" << l.part;
  o << "\n";
  for (const Stop& s : l.stops) {
    // Each stop row is indented two spaces: the km, then the station number, then an optional
    // quoted name check.
    o << "  " << s.km << " " << s.station;
    if (!s.nameCheck.empty()) o << " " << Quote(s.nameCheck);
    o << "\n";
  }
  // The km changes follow all the stops of the block.
  for (const KmChange& c : l.changes) {
    o << "  km_ab " << Date(c.from) << " " << c.a << " " << c.b << " " << c.km << "\n";
  }
  o << "ende\n";
}

void PrintRouteText(std::ostream& o, const RouteText& r) {
  o << "wegetext " << r.from << " " << r.to << " " << Quote(r.text);
  if (r.number) o << " nummer=" << r.number;
  if (r.validFrom != kNoDay) o << " ab=" << Date(r.validFrom);
  o << "\n";
}

void PrintRelation(std::ostream& o, const Relation& r) {
  o << "relation " << r.key << " " << r.number;
  for (uint32_t s : r.stations) {
    // Zero station slots are skipped, so the stations {100, 200, 0, 0} print as " 100 200".
    if (s) o << " " << s;
  }
  o << " km=" << r.km;
  if (r.validFrom != kNoDay) o << " ab=" << Date(r.validFrom);
  if (r.validTo != kNoDay) o << " bis=" << Date(r.validTo);
  if (!r.points.empty()) {
    o << " punkte=";
    for (size_t k = 0; k < r.points.size(); ++k)
      o << (k ? "," : "") << r.points[k].station << ":" << r.points[k].kind;
  }
  o << "\n";
}

void PrintMessage(std::ostream& o, const Message& m) {
  // The two ssid characters are written next to each other with no separator.
  o << "meldung " << m.variant << " " << m.ssid[0] << m.ssid[1] << " " << m.number << " "
    << Quote(m.text);
  if (m.validFrom != kNoDay) o << " ab=" << Date(m.validFrom);
  o << "\n";
}

}  // namespace

/* The directives group by group: the header, the stations, the areas, the
** lines, then route texts, relations and messages. */
std::string PrintDescription(const Network& net) {
  // A blank line always follows the stations. Route texts and messages are preceded by a blank
  // line only when there are any. Relations follow the route texts directly.
  std::ostringstream o;
  PrintHeader(o, net);
  for (const Station& s : net.stations) PrintStation(o, s);
  o << "\n";
  for (const Area& a : net.areas) PrintArea(o, a);
  for (const Line& l : net.lines) PrintLine(o, l);
  if (!net.routeTexts.empty()) o << "\n";
  for (const RouteText& r : net.routeTexts) PrintRouteText(o, r);
  for (const Relation& r : net.relations) PrintRelation(o, r);
  if (!net.messages.empty()) o << "\n";
  for (const Message& m : net.messages) PrintMessage(o, m);
  return o.str();
}

}  // namespace zolmanet
