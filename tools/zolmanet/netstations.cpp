/*
** The compiler's stations (see netstations.h).
*/
#include "tools/zolmanet/netstations.h"

#include <map>
#include <string>
#include <vector>

#include "tools/zolmanet/nettext.h"

namespace zolmanet {

namespace {

/* A station names an area exactly when it is no node station. */
void CheckArea(const Station& s) {
  // A node station must leave area at 0, since it joins areas through the areas' node lists; every
  // other station needs a non-zero area, 0 meaning none.
  if (IsNode(s)) {
    if (s.area != 0) {
      Fail(s.pos,
           "node station " + std::to_string(s.number) +
               " names a tariff area; node stations join areas through the areas' node lists");
    }
  } else if (s.area == 0) {
    Fail(s.pos, "station " + std::to_string(s.number) + " has no tariff area (gebiet=...)");
  }
}

/* The EBHF record of a station, without its day; checks its texts and
** its area. */
dmw::EbhfRecord StationRecord(const Station& s) {
  // An empty name is refused here, before any of the station's texts are converted.
  if (s.name.empty()) Fail(s.pos, "station " + std::to_string(s.number) + " has an empty name");
  dmw::EbhfRecord r;
  r.station_number = s.number;
  r.station_name = Pad(Dos(s.name, kName, s.pos, "station name"), kName);
  // A station without its own second name repeats its main name in this field.
  r.second_name = Pad(Dos(s.name2.empty() ? s.name : s.name2, kName, s.pos, "second name"), kName);
  r.further_name = Pad(Dos(s.code, kCode, s.pos, "short code"), kCode);
  CheckArea(s);
  r.tariff_area = s.area;
  r.flag_chars = {'J', s.listFlag, 'N'};
  // All 14 flag letters start as 'N'; only the four positions set below take values from the
  // station.
  r.flag_letters.assign(14, 'N');
  r.flag_letters[5] = s.kind;
  r.flag_letters[8] = s.flag8;
  r.flag_letters[9] = s.flag9;
  r.flag_letters[11] = s.kmPart;
  return r;
}

/* The PBHF records of one name: the lookup key, which no other station may
** hold, from the opening day, and withdrawn with the station. */
void AddLookupName(const Station& s, const std::string& name, uint16_t from,
                   std::map<std::string, const Station*>* keys, CompiledNet* out) {
  std::string err;
  auto key = PbhfKey(name, &err);
  if (!key) Fail(s.pos, "station name " + Quoted(name) + ": " + err);
  if (key->empty()) Fail(s.pos, "station name " + Quoted(name) + " gives an empty lookup key");
  // The map spans every station and every name, so a clash is refused even within one station,
  // such as a name and an alias that give the same key.
  auto [it, fresh] = keys->emplace(*key, &s);
  if (!fresh) {
    Fail(s.pos, "station name " + Quoted(name) + " (lookup key " + *key +
                    ") is already the name of station " + std::to_string(it->second->number) +
                    " (" + Where(it->second->pos) + ")");
  }
  dmw::PbhfRecord p;
  p.station_name = Pad(*key, kName);
  p.station_number = s.number;
  // A withdrawn station gets its withdrawn record first; the same record p is then reset to not
  // withdrawn and pushed again with the opening day.
  if (s.withdrawn != kNoDay) {
    p.valid_from = s.withdrawn;
    p.withdrawn = true;
    out->pbhf.push_back(p);
    p.withdrawn = false;
  }
  p.valid_from = from;
  out->pbhf.push_back(p);
}

}  // namespace

void CompileStations(const NetIndex& idx, CompiledNet* out) {
  // Every lookup key taken so far, across all stations, pointing at the station that took it first
  // so the clash message can name it.
  std::map<std::string, const Station*> keys;
  for (uint32_t i = 0; i < idx.size(); ++i) {
    const Station& s = idx.St(i);
    dmw::EbhfRecord r = StationRecord(s);
    const uint16_t from = idx.DayOr(s.validFrom);
    // The withdrawal must fall strictly after the opening day: opening on day 100 and withdrawn on
    // day 100 is refused.
    if (s.withdrawn != kNoDay && s.withdrawn <= from) {
      Fail(s.pos,
           "station " + std::to_string(s.number) + " is withdrawn on or before the day it opens");
    }
    if (s.withdrawn != kNoDay) {
      // The withdrawn copy is taken before r gets its opening day, and it is pushed ahead of the
      // opening record.
      dmw::EbhfRecord w = r;
      w.valid_from = s.withdrawn;
      w.withdrawn = true;
      out->ebhf.push_back(w);
    }
    r.valid_from = from;
    out->ebhf.push_back(r);
    AddLookupName(s, s.name, from, &keys, out);
    for (const std::string& alias : s.aliases) AddLookupName(s, alias, from, &keys, out);
  }
}

}  // namespace zolmanet
