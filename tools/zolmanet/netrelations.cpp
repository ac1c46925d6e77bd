/*
** The compiler's relations (see netrelations.h).
*/
#include "tools/zolmanet/netrelations.h"

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "common/dtacc/dm/dm_bhfnr.h"

namespace zolmanet {

namespace {

// Names a relation in error messages as key/number, e.g. "relation 3/17".
std::string Name(const Relation& r) {
  return "relation " + std::to_string(r.key) + "/" + std::to_string(r.number);
}

// Keeps the duplicate and point-key maps across all Add calls, so one instance must see the whole
// network for its checks to span every relation. It appends to the FBRR and FBRW lists of the
// output.
class RelationCompiler {
 public:
  RelationCompiler(const NetIndex& idx, CompiledNet* out) : idx_(idx), out_(*out) {}

  void Add(const Relation& r) {
    dmw::FbrrRecord f;
    f.key_number = r.key;
    f.relation_number = r.number;
    f.valid_from = idx_.DayOr(r.validFrom);
    // A missing end day becomes dmw::kOpenEndDay before the order check, so an open relation never
    // ends before it begins.
    f.valid_to = r.validTo == kNoDay ? dmw::kOpenEndDay : r.validTo;
    if (f.valid_to < f.valid_from) Fail(r.pos, "relation ends before it begins");
    // Identity is (key, number, start day), so the same relation may be given again from another
    // day; on a clash the message cites the first occurrence.
    auto [it, fresh] = seen_.emplace(std::make_tuple(r.key, r.number, f.valid_from), &r);
    if (!fresh) Fail(r.pos, Name(r) + " is given twice (first at " + Where(it->second->pos) + ")");
    SetStations(r, &f);
    // The relation's km goes into the first number slot.
    f.numbers[0] = r.km;
    out_.fbrr.push_back(f);
    if (r.points.size() > 20) Fail(r.pos, "a relation has at most 20 points");
    CheckPointsKey(r);
    AddPoints(r, f.valid_from);
  }

 private:
  /* The stations in their full form. The station lookup puts the lower of
  ** the first two stations first (and then swaps the last two), so only
  ** such a record can be found. */
  void SetStations(const Relation& r, dmw::FbrrRecord* f) const {
    // There are four station slots. An empty slot (0) stays unset; every other slot must name a
    // known station and is stored in its full form through DbBhfVoll.
    for (int k = 0; k < 4; ++k) {
      if (r.stations[k] == 0) continue;
      if (!idx_.Find(r.stations[k]))
        Fail(r.pos, "relation names unknown station " + std::to_string(r.stations[k]));
      f->stations[static_cast<size_t>(k)] = DbBhfVoll(r.stations[k]);
    }
    // The order is checked on the plain station numbers, so a relation given as 500 300 fails and
    // must be written as 300 500.
    if (r.stations[0] > r.stations[1]) {
      Fail(r.pos, Name(r) + ": the first station must have the lower number of the first two");
    }
  }

  /* FBRW keeps the points under the low 16 bits of the relation number. */
  void CheckPointsKey(const Relation& r) {
    // A relation without points claims no FBRW key.
    if (r.points.empty()) return;
    auto [pk, fresh] =
        pointsKey_.emplace(std::make_pair(r.key, static_cast<uint16_t>(r.number & 0xFFFF)), &r);
    if (!fresh && pk->second->number != r.number) {
      Fail(r.pos, Name(r) + " keeps its points under the same key as relation " +
                      std::to_string(pk->second->number) + " (" + Where(pk->second->pos) + ")");
    }
  }

  void AddPoints(const Relation& r, uint16_t validFrom) {
    // Group numbers count from 1 in point order, and every point record takes the relation's start
    // day.
    uint16_t group = 1;
    for (const RelationPoint& p : r.points) {
      if (!idx_.Find(p.station))
        Fail(r.pos, "relation point names unknown station " + std::to_string(p.station));
      dmw::FbrwRecord w;
      w.key1 = r.key;
      w.key2 = static_cast<uint16_t>(r.number & 0xFFFF);
      w.group = group++;
      w.valid_from = validFrom;
      w.station_number = DbBhfVoll(p.station);
      w.u8_16 = static_cast<uint8_t>(p.kind); /* the point's kind letter */
      out_.fbrw.push_back(w);
    }
  }

  const NetIndex& idx_;
  CompiledNet& out_;
  std::map<std::tuple<uint16_t, uint32_t, uint16_t>, const Relation*> seen_;
  std::map<std::pair<uint16_t, uint16_t>, const Relation*> pointsKey_;
};

}  // namespace

void CompileRelations(const NetIndex& idx, CompiledNet* out) {
  RelationCompiler relations(idx, out);
  // Relations are compiled in description order, so a duplicate or key clash is reported at the
  // later one.
  for (const Relation& r : idx.net->relations) relations.Add(r);
}

}  // namespace zolmanet
