/*
** The compiler's lines (see netlines.h).
*/
#include "tools/zolmanet/netlines.h"

#include <algorithm>
#include <map>
#include <string>

#include "tools/zolmanet/netgraph.h"
#include "tools/zolmanet/nettext.h"

namespace zolmanet {

void CompileAreas(const NetIndex& idx, CompiledNet* out) {
  for (const Area* a : idx.areas) {
    for (uint32_t n : a->nodes) {
      dmw::TdrgEntry t;
      t.area_number = a->number;
      t.node_station = n;
      t.valid_from = idx.net->firstDay;
      out->tdrg.push_back(t);
    }
  }
}

/* Lines --------------------------------------------------------------- */

namespace {

/* Collects the stretches of the lines one line at a time. */
class LineCollector {
 public:
  explicit LineCollector(const NetIndex& idx) : idx_(idx) {}

  void Add(const Line& l) {
    if (l.stops.size() < 2) Fail(l.pos, "line " + Quoted(l.name) + " has fewer than two stations");
    std::set<uint32_t> onLine;
    for (size_t k = 0; k < l.stops.size(); ++k) {
      CheckStop(l, k, &onLine);
      if (k > 0) AddStretch(l, k);
    }
    for (const KmChange& c : l.changes) AddChange(l, c);
  }

  /* Every station on a line, and no more than the data files hold. */
  LineNet Finish() {
    std::vector<char> onAnyLine(idx_.size(), 0);
    for (const Stretch& sp : net_.stretches) onAnyLine[sp.a] = onAnyLine[sp.b] = 1;
    for (uint32_t i = 0; i < idx_.size(); ++i) {
      const Station& s = idx_.St(i);
      if (!onAnyLine[i]) Fail(s.pos, "station " + std::to_string(s.number) + " lies on no line");
    }
    if (idx_.size() > kMaxStations) {
      Fail(idx_.St(static_cast<uint32_t>(kMaxStations)).pos,
           std::to_string(idx_.size()) + " stations; at most " + std::to_string(kMaxStations) +
               " fit the data files");
    }
    net_.epochs.insert(idx_.net->firstDay);
    return std::move(net_);
  }

 private:
  /* Row k of a line: a known station, as the row names it, once on the
  ** line, further along than the row before. */
  void CheckStop(const Line& l, size_t k, std::set<uint32_t>* onLine) const {
    const Stop& st = l.stops[k];
    const Station* s = idx_.Find(st.station);
    if (!s)
      Fail(st.pos,
           "line " + Quoted(l.name) + " names unknown station " + std::to_string(st.station));
    if (!st.nameCheck.empty() && st.nameCheck != s->name) {
      Fail(st.pos, "line row names station " + std::to_string(st.station) + " " +
                       Quoted(st.nameCheck) + ", but that station is " + Quoted(s->name));
    }
    if (!onLine->insert(st.station).second) {
      Fail(st.pos,
           "station " + std::to_string(st.station) + " stands twice on line " + Quoted(l.name));
    }
    if (k > 0 && st.km <= l.stops[k - 1].km) {
      Fail(st.pos, "kilometres of line " + Quoted(l.name) + " do not ascend at station " +
                       std::to_string(st.station));
    }
  }

  /* The stretch from row k - 1 to row k. A STEN pair holds one length,
  ** and a change from a day must reach every way over the stretch: two
  ** lines may not both give it. */
  void AddStretch(const Line& l, size_t k) {
    const Stop& prev = l.stops[k - 1];
    const Stop& st = l.stops[k];
    Stretch sp;
    const uint32_t ia = idx_.IndexOf(prev.station), ib = idx_.IndexOf(st.station);
    sp.a = std::min(ia, ib);
    sp.b = std::max(ia, ib);
    sp.part = l.part;
    sp.km = static_cast<uint32_t>(st.km - prev.km);
    auto given = stretchOf_.find({sp.a, sp.b});
    if (given != stretchOf_.end()) {
      const auto& [otherLine, otherPos] = stretchFrom_[given->second];
      Fail(st.pos, "the stretch " + std::to_string(prev.station) + "-" +
                       std::to_string(st.station) + " is already on line '" + otherLine + "' (" +
                       Where(otherPos) + ")");
    }
    stretchFrom_.emplace_back(l.name, st.pos);
    stretchOf_[{sp.a, sp.b}] = net_.stretches.size();
    net_.stretches.push_back(sp);
  }

  static bool Neighbours(const Line& l, uint32_t a, uint32_t b) {
    for (size_t k = 1; k < l.stops.size(); ++k) {
      const uint32_t x = l.stops[k - 1].station, y = l.stops[k].station;
      if ((x == a && y == b) || (x == b && y == a)) return true;
    }
    return false;
  }

  /* A kilometre change: between neighbours of the line, after the first
  ** day, one a day for a stretch. */
  void AddChange(const Line& l, const KmChange& c) {
    if (!Neighbours(l, c.a, c.b)) {
      Fail(c.pos, "km_ab: stations " + std::to_string(c.a) + " and " + std::to_string(c.b) +
                      " are no neighbours on line " + Quoted(l.name));
    }
    if (c.from <= idx_.net->firstDay)
      Fail(c.pos, "km_ab: the change must take effect after the network's first day");
    const uint32_t ia = idx_.IndexOf(c.a), ib = idx_.IndexOf(c.b);
    Stretch& sp = net_.stretches[stretchOf_.at({std::min(ia, ib), std::max(ia, ib)})];
    for (const auto& ex : sp.changes) {
      if (ex.first == c.from) Fail(c.pos, "km_ab: this stretch already changes on that day");
    }
    sp.changes.emplace_back(c.from, static_cast<uint32_t>(c.km));
    std::sort(sp.changes.begin(), sp.changes.end());
    net_.epochs.insert(c.from);
  }

  const NetIndex& idx_;
  LineNet net_;
  std::map<std::pair<uint32_t, uint32_t>, size_t> stretchOf_;
  std::vector<std::pair<std::string, Pos>> stretchFrom_; /* line and row of each stretch */
};

}  // namespace

LineNet CollectLines(const NetIndex& idx) {
  LineCollector collector(idx);
  for (const Line& l : idx.net->lines) collector.Add(l);
  return collector.Finish();
}

/* Kilometres ---------------------------------------------------------- */

namespace {

/* The STEN flags of a pair whose kilometres a way over node stations may
** undercut (second letter 'A'). */
const uint16_t kNodeRouteCompetes = dmw::stenFlags('N', 'A', 'N');

/* Kilometres of one STEN or GREN pair in one epoch. */
struct PairValue {
  uint16_t km1 = 0, km2 = 0, flags = 0;
  bool operator==(const PairValue& o) const {
    return km1 == o.km1 && km2 == o.km2 && flags == o.flags;
  }
};

/* A node station that an ordinary station reaches without passing another
** node, with the kilometres of that way. */
struct Bound {
  uint32_t node; /* index among the node stations */
  uint32_t total, part2;
};

/* The node stations and the areas around them. */
struct NodeLayout {
  std::vector<uint32_t> nodes;                       /* station indices, ascending number */
  std::map<uint16_t, std::vector<uint32_t>> members; /* non-node stations of each area */
  std::vector<char> isNode;                          /* by station index */
  std::vector<uint32_t> nodeIndex;                   /* station index -> index in nodes */
  std::vector<std::vector<uint16_t>> servedBy;       /* areas each node serves */
};
using PairKey = std::pair<uint32_t, uint32_t>;
using StenOn = std::map<PairKey, PairValue>;
/* One version of a STEN pair: from day on, value, or no pair at all. */
struct StenVersion {
  uint16_t day = 0;
  bool withdrawn = false;
  PairValue value;
};
using StenVersions = std::map<PairKey, std::vector<StenVersion>>;
using GrenVersions = std::vector<std::vector<std::pair<uint16_t, PairValue>>>;

/* STEN and GREN: for every day on which a stretch changes, the line
** kilometres and the node-to-node kilometres of that day; a pair gets a
** record wherever its value changes. */
class KmCompiler {
 public:
  KmCompiler(const NetIndex& idx, const LineNet& lines, CompiledNet* out)
      : idx_(idx), net_(*idx.net), lines_(lines), out_(*out) {}

  NodeWays Run() {
    const NodeLayout lay = LayOutNodes();
    const size_t nn = lay.nodes.size();
    StenVersions stenVersions;
    GrenVersions grenVersions(nn * (nn > 0 ? nn - 1 : 0) / 2);
    NodeWays ways;
    StenOn prevSten;
    bool firstEpoch = true;
    for (uint16_t day : lines_.epochs) {
      const Graph g = GraphOn(day);
      StenOn sten = LineKmOn(day, g, lay);
      NodeWaysOn(day, g, lay, &sten, &grenVersions, &ways.pred);
      AddStenVersions(day, firstEpoch, sten, prevSten, &stenVersions);
      prevSten = std::move(sten);
      firstEpoch = false;
    }
    EmitSten(stenVersions);
    EmitGren(lay.nodes, grenVersions);
    ways.nodes = lay.nodes;
    return ways;
  }

 private:
  const Station& St(uint32_t i) const { return idx_.St(i); }

  /* The node stations, the members of each area and the areas each node
  ** serves; checks the number of node stations. */
  NodeLayout LayOutNodes() {
    const size_t n = idx_.size();
    NodeLayout lay;
    for (uint32_t i = 0; i < n; ++i) {
      if (IsNode(St(i))) lay.nodes.push_back(i);
    }
    for (uint32_t i = 0; i < n; ++i) {
      if (!IsNode(St(i))) lay.members[St(i).area].push_back(i);
    }
    lay.isNode.assign(n, 0);
    lay.nodeIndex.assign(n, 0);
    for (size_t ni = 0; ni < lay.nodes.size(); ++ni) {
      lay.isNode[lay.nodes[ni]] = 1;
      lay.nodeIndex[lay.nodes[ni]] = static_cast<uint32_t>(ni);
    }
    const size_t nn = lay.nodes.size();
    /* The matrix holds n(n-1)/2 pairs; beyond a few thousand node stations
    ** neither it nor the GREN file stays of a sensible size. */
    if (nn > kMaxNodeStations) {
      Fail(net_.headerPos.line ? net_.headerPos : St(lay.nodes[kMaxNodeStations]).pos,
           std::to_string(nn) + " node stations; at most " + std::to_string(kMaxNodeStations) +
               " are supported");
    }
    if (net_.deriveRouteTexts && nn > kMaxNodesForDerivedTexts) {
      Fail(net_.headerPos.line ? net_.headerPos : St(lay.nodes[kMaxNodesForDerivedTexts]).pos,
           "wegetexte_ableiten=ja is for networks of at most " +
               std::to_string(kMaxNodesForDerivedTexts) + " node stations");
    }
    lay.servedBy.resize(nn);
    for (const Area* a : idx_.areas) {
      for (uint32_t node : a->nodes)
        lay.servedBy[lay.nodeIndex[idx_.IndexOf(node)]].push_back(a->number);
    }
    for (uint32_t i : lay.nodes) out_.grenNodes.push_back(St(i).number);
    return lay;
  }

  /* The network of stretches as it stands on day. */
  Graph GraphOn(uint16_t day) const {
    Graph g(idx_.size());
    for (const Stretch& sp : lines_.stretches) {
      uint32_t km = sp.KmOn(day);
      g.AddStretch(sp.a, sp.b, sp.part == 2 ? 0 : km, sp.part == 2 ? km : 0);
    }
    return g;
  }

  /* The shorter of a pair's values stays. */
  static void KeepShorter(StenOn* sten, const PairKey& key, const PairValue& v) {
    auto it = sten->find(key);
    if (it == sten->end() || v.km1 + v.km2 < it->second.km1 + it->second.km2) (*sten)[key] = v;
  }

  /* The line kilometres of day: every stretch, and two stations of one area
  ** that a way joins without passing a node station. */
  StenOn LineKmOn(uint16_t day, const Graph& g, const NodeLayout& lay) const {
    StenOn sten;
    for (const Stretch& sp : lines_.stretches) {
      uint32_t km = sp.KmOn(day);
      PairValue v{static_cast<uint16_t>(sp.part == 2 ? 0 : km),
                  static_cast<uint16_t>(sp.part == 2 ? km : 0), kNodeRouteCompetes};
      KeepShorter(&sten, std::make_pair(St(sp.a).number, St(sp.b).number), v);
    }
    /* Two stations of one area that a way joins without passing a node
    ** station: their line kilometres, against which the route over the
    ** nodes competes (the direct way of two stations on one stretch). */
    const size_t n = idx_.size();
    for (uint32_t i = 0; i < n; ++i) {
      if (lay.isNode[i]) continue;
      for (const Graph::Reached& r : g.LocalWays(i, lay.isNode)) {
        if (r.station <= i || lay.isNode[r.station] || St(r.station).area != St(i).area) continue;
        PairValue v = KmValue(r.total, r.part2, St(r.station).pos, kNodeRouteCompetes);
        KeepShorter(&sten, std::make_pair(St(i).number, St(r.station).number), v);
      }
    }
    return sten;
  }

  /* The ways over node stations on day: node to node into grenVersions,
  ** each station of an area to the area's nodes into sten, and (on the last
  ** day, when route texts are derived) the predecessors of the node ways.
  ** Every way leaves a station through the first node station on it: the
  ** local ways from each node (passing no other node) give the node graph
  ** and, for each ordinary station, its bounding nodes; the shortest ways
  ** between nodes then run over the node graph. */
  void NodeWaysOn(uint16_t day, const Graph& g, const NodeLayout& lay, StenOn* sten,
                  GrenVersions* grenVersions, std::vector<uint32_t>* nodePred) {
    const size_t n = idx_.size();
    const size_t nn = lay.nodes.size();
    Graph nodeGraph(nn);
    std::vector<std::vector<Bound>> bounds(n);
    for (size_t ni = 0; ni < nn; ++ni) {
      for (const Graph::Reached& r : g.LocalWays(lay.nodes[ni], lay.isNode)) {
        if (lay.isNode[r.station]) {
          nodeGraph.AddStretch(static_cast<uint32_t>(ni), lay.nodeIndex[r.station],
                               r.total - r.part2, r.part2);
        } else {
          bounds[r.station].push_back(Bound{static_cast<uint32_t>(ni), r.total, r.part2});
        }
      }
    }
    std::vector<uint32_t> total, part2, pred;
    const bool lastEpoch = day == *lines_.epochs.rbegin();
    for (size_t ni = 0; ni < nn; ++ni) {
      nodeGraph.ShortestWays(static_cast<uint32_t>(ni), &total, &part2,
                             lastEpoch ? &pred : nullptr);
      if (lastEpoch && net_.deriveRouteTexts) {
        if (nodePred->empty()) nodePred->resize(nn * nn);
        std::copy(pred.begin(), pred.end(),
                  nodePred->begin() + static_cast<std::ptrdiff_t>(ni * nn));
      }
      NodePairsFrom(ni, day, lay, total, part2, grenVersions);
      AreaWaysToNode(ni, lay, bounds, total, part2, sten);
    }
  }

  /* The GREN values of node ni with every higher node on day. */
  void NodePairsFrom(size_t ni, uint16_t day, const NodeLayout& lay,
                     const std::vector<uint32_t>& total, const std::vector<uint32_t>& part2,
                     GrenVersions* grenVersions) const {
    const size_t nn = lay.nodes.size();
    for (size_t nj = ni + 1; nj < nn; ++nj) {
      if (total[nj] == kUnreached) {
        Fail(St(lay.nodes[nj]).pos, "node stations " + std::to_string(St(lay.nodes[ni]).number) +
                                        " and " + std::to_string(St(lay.nodes[nj]).number) +
                                        " are joined by no line");
      }
      PairValue v = KmValue(total[nj], part2[nj], St(lay.nodes[nj]).pos, 0);
      auto& vers = (*grenVersions)[dmw::grenMatrixIndex(ni, nj, nn)];
      if (vers.empty() || !(vers.back().second == v)) vers.emplace_back(day, v);
    }
  }

  /* Each station of an area that node ni serves: the shortest way to the
  ** node leaves the station through one of its bounding nodes. */
  void AreaWaysToNode(size_t ni, const NodeLayout& lay,
                      const std::vector<std::vector<Bound>>& bounds,
                      const std::vector<uint32_t>& total, const std::vector<uint32_t>& part2,
                      StenOn* sten) const {
    const uint32_t nodeNumber = St(lay.nodes[ni]).number;
    for (uint16_t area : lay.servedBy[ni]) {
      auto m = lay.members.find(area);
      if (m == lay.members.end()) continue;
      for (uint32_t st : m->second) {
        uint64_t best = kUnreached;
        uint32_t bestPart2 = 0;
        for (const Bound& bd : bounds[st]) {
          if (total[bd.node] == kUnreached) continue;
          uint64_t t = static_cast<uint64_t>(bd.total) + total[bd.node];
          if (t < best) {
            best = t;
            bestPart2 = bd.part2 + part2[bd.node];
          }
        }
        if (best >= kUnreached) {
          Fail(St(st).pos, "station " + std::to_string(St(st).number) +
                               " cannot reach node station " + std::to_string(nodeNumber) +
                               " of its tariff area");
        }
        PairValue v = KmValue(static_cast<uint32_t>(best), bestPart2, St(st).pos, 0);
        uint32_t x = St(st).number;
        (*sten)[{std::min(x, nodeNumber), std::max(x, nodeNumber)}] = v;
      }
    }
  }

  /* Versions: a pair that changes or appears gets a record from this day,
  ** one that disappears a withdrawn record. */
  void AddStenVersions(uint16_t day, bool firstEpoch, const StenOn& sten, const StenOn& prevSten,
                       StenVersions* stenVersions) const {
    for (const auto& [key, v] : sten) {
      auto p = prevSten.find(key);
      if (p == prevSten.end() || !(p->second == v)) {
        (*stenVersions)[key].push_back({firstEpoch ? net_.firstDay : day, false, v});
      }
    }
    for (const auto& [key, v] : prevSten) {
      if (!sten.count(key)) {
        (*stenVersions)[key].push_back({day, true, v});
      }
    }
  }

  /* The STEN records, newest first within a pair. */
  void EmitSten(const StenVersions& stenVersions) {
    for (const auto& [key, vers] : stenVersions) {
      for (auto it = vers.rbegin(); it != vers.rend(); ++it) {
        dmw::StenPair r;
        r.station_a = key.first;
        r.station_b = key.second;
        r.km_part1 = it->value.km1;
        r.km_part2 = it->value.km2;
        r.flags = it->value.flags;
        r.valid_from = it->day;
        r.withdrawn = it->withdrawn;
        out_.sten.push_back(r);
      }
    }
  }

  /* The GREN matrix with each pair's newest value, and the older values as
  ** history, newest first within a pair. */
  void EmitGren(const std::vector<uint32_t>& nodes, const GrenVersions& grenVersions) {
    const size_t nn = nodes.size();
    out_.gren.resize(grenVersions.size());
    for (size_t ni = 0; ni < nn; ++ni) {
      for (size_t nj = ni + 1; nj < nn; ++nj) {
        const uint64_t at = dmw::grenMatrixIndex(ni, nj, nn);
        const auto& vers = grenVersions[at];
        dmw::GrenPair base;
        base.station_a = St(nodes[ni]).number;
        base.station_b = St(nodes[nj]).number;
        out_.gren[at] = base;
        for (size_t k = 0; k < vers.size(); ++k) {
          dmw::GrenPair e = base;
          e.km_part1 = vers[k].second.km1;
          e.km_part2 = vers[k].second.km2;
          e.valid_from = k == 0 ? net_.firstDay : vers[k].first;
          if (k + 1 == vers.size()) {
            out_.gren[at] = e;
          } else {
            out_.grenHistory.push_back(e);
          }
        }
      }
    }
    /* The node stations stand in ascending number order, so the pairs'
    ** stations order the history as the matrix does. */
    std::stable_sort(out_.grenHistory.begin(), out_.grenHistory.end(),
                     [](const dmw::GrenPair& x, const dmw::GrenPair& y) {
                       if (x.station_a != y.station_a) return x.station_a < y.station_a;
                       if (x.station_b != y.station_b) return x.station_b < y.station_b;
                       return x.valid_from > y.valid_from;
                     });
  }

  static PairValue KmValue(uint32_t total, uint32_t p2, const Pos& pos, uint16_t flags) {
    uint32_t p1 = total - p2;
    if (p1 > 65535 || p2 > 65535) Fail(pos, "a shortest way is longer than 65535 km");
    return PairValue{static_cast<uint16_t>(p1), static_cast<uint16_t>(p2), flags};
  }

  const NetIndex& idx_;
  const Network& net_;
  const LineNet& lines_;
  CompiledNet& out_;
};

}  // namespace

NodeWays CompileKilometres(const NetIndex& idx, const LineNet& lines, CompiledNet* out) {
  return KmCompiler(idx, lines, out).Run();
}

}  // namespace zolmanet
