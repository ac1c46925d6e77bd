/*
** The compiler's read-only model of a description (see netindex.h).
*/
#include "tools/zolmanet/netindex.h"

#include <set>

#include "tools/zolmanet/nettext.h"

namespace zolmanet {

void Fail(const Pos& pos, const std::string& text) { throw CompileError(At(pos, text)); }

std::string Where(const Pos& pos) { return pos.file + ":" + std::to_string(pos.line); }

// resize both pads and cuts, so Pad("abc", 5) is "abc  " and Pad("abcdef", 3) is "abc".
std::string Pad(const std::string& s, size_t n) {
  std::string out = s;
  out.resize(n, ' ');
  return out;
}

bool IsNode(const Station& s) { return s.kind == 'H' || s.kind == 'A'; }

// The length is checked on the converted text. With maxLen 20, a name that converts to 22
// characters fails with "is 22 characters long; at most 20 fit".
std::string Dos(const std::string& text, size_t maxLen, const Pos& pos, const char* what) {
  std::string err;
  auto d = ToDos(text, &err);
  if (!d) Fail(pos, std::string(what) + " " + Quoted(text) + ": " + err);
  if (d->size() > maxLen) {
    Fail(pos, std::string(what) + " " + Quoted(text) + " is " + std::to_string(d->size()) +
                  " characters long; at most " + std::to_string(maxLen) + " fit");
  }
  return *d;
}

// This is a two-step lookup: number to index through the map, then index to position in
// net->stations through order.
const Station* NetIndex::Find(uint32_t number) const {
  auto it = index.find(number);
  return it == index.end() ? nullptr : &net->stations[order[it->second]];
}

// Two passes. The map first keeps each number's first position in the description and reports any
// repeat. Iterating that map then gives the indices in ascending number. For example, stations 30,
// 10 and 20 at positions 0, 1 and 2 give index {10:0, 20:1, 30:2} and order {1, 2, 0}.
NetIndex IndexStations(const Network& net) {
  std::map<uint32_t, size_t> first;
  for (size_t k = 0; k < net.stations.size(); ++k) {
    const Station& s = net.stations[k];
    /* The parser keeps numbers in range; a generated network is checked
    ** here, since every table keys a station by its local number. */
    if (s.number == 0 || s.number > 99999) {
      Fail(s.pos, "station number " + std::to_string(s.number) + " lies outside 1 .. 99999");
    }
    auto [it, fresh] = first.emplace(s.number, k);
    if (!fresh) {
      Fail(s.pos, "station number " + std::to_string(s.number) + " is given twice (first at " +
                      Where(net.stations[it->second].pos) + ")");
    }
  }
  NetIndex idx;
  idx.net = &net;
  for (const auto& [number, k] : first) {
    idx.index[number] = static_cast<uint32_t>(idx.order.size());
    idx.order.push_back(k);
  }
  return idx;
}

namespace {

/* One area's node list: known node stations, each once, at most 10. */
void CheckAreaNodes(const NetIndex& idx, const Area& a) {
  // The count is checked before the nodes themselves, so an area with eleven entries fails here
  // even when one of them is unknown.
  if (a.nodes.size() > 10) {
    Fail(a.pos, "tariff area " + std::to_string(a.number) + " has " +
                    std::to_string(a.nodes.size()) + " node stations; at most 10 are allowed");
  }
  std::set<uint32_t> inArea;
  for (uint32_t n : a.nodes) {
    const Station* s = idx.Find(n);
    if (!s)
      Fail(a.pos, "tariff area " + std::to_string(a.number) + " names unknown station " +
                      std::to_string(n));
    if (!IsNode(*s)) {
      Fail(a.pos, "station " + std::to_string(n) + " in the node list of tariff area " +
                      std::to_string(a.number) + " is no node station (art=H or art=A)");
    }
    if (!inArea.insert(n).second) {
      Fail(a.pos, "tariff area " + std::to_string(a.number) + " names node station " +
                      std::to_string(n) + " twice");
    }
  }
}

}  // namespace

// Needs IndexStations first, since CheckAreaNodes and St read the station index.
void IndexAreas(NetIndex* idx) {
  std::map<uint16_t, const Area*> seen;
  for (const Area& a : idx->net->areas) {
    auto [it, fresh] = seen.emplace(a.number, &a);
    if (!fresh) {
      Fail(a.pos, "tariff area " + std::to_string(a.number) + " is given twice (first at " +
                      Where(it->second->pos) + ")");
    }
    CheckAreaNodes(*idx, a);
  }
  // Node stations are exempt from this check: only ordinary stations must name a described area.
  for (uint32_t i = 0; i < idx->size(); ++i) {
    const Station& s = idx->St(i);
    if (!IsNode(s) && !seen.count(s.area)) {
      Fail(s.pos, "station " + std::to_string(s.number) + " names tariff area " +
                      std::to_string(s.area) + ", which is not described");
    }
  }
  // The areas are pointers into net->areas, in ascending number from the map, so the Network must
  // outlive the index.
  idx->areas.clear();
  for (const auto& [number, a] : seen) idx->areas.push_back(a);
}

}  // namespace zolmanet
