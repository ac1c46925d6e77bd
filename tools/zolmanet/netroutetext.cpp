/*
** The compiler's route texts (see netroutetext.h).
*/
#include "tools/zolmanet/netroutetext.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "tools/zolmanet/netgraph.h"
#include "tools/zolmanet/nettext.h"

namespace zolmanet {

/* Typed route descriptions ---------------------------------------------- */

namespace {

// Groups may not nest (depth at most one), while asides may: "(a(b))" passes but "<a<b>>" fails.
void CheckBrackets(const std::string& text, const Pos& pos) {
  int group = 0, aside = 0;
  for (char c : text) {
    if (c == '<') {
      if (group) Fail(pos, "route description: groups '<' '>' do not nest");
      ++group;
    } else if (c == '>') {
      if (!group) Fail(pos, "route description: '>' without '<'");
      --group;
    } else if (c == '(')
      ++aside;
    else if (c == ')') {
      if (!aside) Fail(pos, "route description: ')' without '('");
      --aside;
    }
  }
  if (group || aside) Fail(pos, "route description: a group or an aside is not closed");
}

/* Numbers the typed descriptions stretch by stretch: a stretch keeps the
** number of its first description (typed, or the lowest one free). */
class TypedTexts {
 public:
  TypedTexts(const NetIndex& idx, std::vector<dmw::RbgtEntry>* rbgt) : idx_(idx), rbgt_(*rbgt) {
    // Collects every typed number first, so an automatically numbered stretch never takes a number
    // that a later description types.
    for (const RouteText& r : idx.net->routeTexts) {
      if (r.number) used_.insert(r.number);
    }
  }

  void Add(const RouteText& r) {
    CheckEnds(r);
    // A stretch is the unordered station pair, so 7-3 and 3-7 are one stretch.
    const uint32_t lo = std::min(r.from, r.to), hi = std::max(r.from, r.to);
    const uint16_t from = idx_.DayOr(r.validFrom);
    auto [it, fresh] = seen_.emplace(std::make_tuple(lo, hi, from), &r);
    if (!fresh) {
      Fail(r.pos, "the stretch " + std::to_string(lo) + "-" + std::to_string(hi) +
                      " already has a route description from that day (" + Where(it->second->pos) +
                      ")");
    }
    // The text is converted to the DOS code page (up to kRouteText characters), and the brackets
    // are checked on the converted text.
    std::string text = Dos(r.text, kRouteText, r.pos, "route description");
    CheckBrackets(text, r.pos);
    auto pt = texts_.find({lo, hi});
    // The first text of a stretch fixes its number and direction; later ones are versions checked
    // against it.
    const uint32_t number =
        pt != texts_.end() ? AddVersion(r, from, text, &pt->second) : AddStretch(r, from, text);
    // Every typed description gets its own RBGT entry, and all versions of a stretch share one
    // number.
    dmw::RbgtEntry rec;
    rec.route_text_number = number;
    rec.station1 = r.from;
    rec.station2 = r.to;
    rec.name = text;
    rec.valid_from = from;
    rbgt_.push_back(rec);
  }

  // Moves the texts out; the object is not used afterwards.
  PairTexts Take() { return std::move(texts_); }

 private:
  /* Two different node stations. */
  void CheckEnds(const RouteText& r) const {
    for (uint32_t st : {r.from, r.to}) {
      const Station* s = idx_.Find(st);
      if (!s) Fail(r.pos, "route description names unknown station " + std::to_string(st));
      if (!IsNode(*s))
        Fail(r.pos, "route description: station " + std::to_string(st) + " is no node station");
    }
    if (r.from == r.to) Fail(r.pos, "route description runs from a station to itself");
  }

  /* A further version of a stretch's text: the newest is the pair's. */
  uint32_t AddVersion(const RouteText& r, uint16_t from, const std::string& text, PairText* pt) {
    const std::pair<uint32_t, uint32_t> key{std::min(r.from, r.to), std::max(r.from, r.to)};
    // The pair keeps the text with the latest start day, whatever the listing order: versions from
    // day 10 and then day 5 leave the day-10 text.
    if (from >= newestFrom_[key]) {
      pt->text = text;
      newestFrom_[key] = from;
    }
    // An untyped version (number 0) silently takes the stretch's number.
    if (r.number && r.number != pt->number) {
      Fail(r.pos, "the stretch already carries route-text number " + std::to_string(pt->number));
    }
    // The direction is from > to, and it must match the first text's direction.
    if (pt->against != (r.from > r.to)) {
      Fail(r.pos, "all route descriptions of one stretch are written in the same direction");
    }
    return pt->number;
  }

  /* The first text of a stretch, with its number. */
  uint32_t AddStretch(const RouteText& r, uint16_t from, const std::string& text) {
    const std::pair<uint32_t, uint32_t> key{std::min(r.from, r.to), std::max(r.from, r.to)};
    uint32_t number = r.number;
    if (!number) {
      while (used_.count(next_)) ++next_;
      number = next_++;
      used_.insert(number);
    }
    auto [pn, fresh] = pairOfNumber_.emplace(number, key);
    // A typed number already bound to another stretch fails; reusing it for the same stretch does
    // not.
    if (!fresh && pn->second != key) {
      Fail(r.pos,
           "route-text number " + std::to_string(number) + " is already used for another stretch");
    }
    texts_[key] = PairText{number, r.from > r.to, text};
    newestFrom_[key] = from;
    return number;
  }

  const NetIndex& idx_;
  std::vector<dmw::RbgtEntry>& rbgt_;
  PairTexts texts_;
  std::set<uint32_t> used_;
  uint32_t next_ = 1;
  std::map<std::tuple<uint32_t, uint32_t, uint16_t>, const RouteText*> seen_;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> pairOfNumber_;
  std::map<std::pair<uint32_t, uint32_t>, uint16_t> newestFrom_;
};

}  // namespace

PairTexts CompileRouteTexts(const NetIndex& idx, std::vector<dmw::RbgtEntry>* rbgt) {
  TypedTexts typed(idx, rbgt);
  for (const RouteText& r : idx.net->routeTexts) typed.Add(r);
  return typed.Take();
}

/* Derived route texts ---------------------------------------------------- */

std::vector<std::string> SplitParts(const std::string& text) {
  // n '#' characters give n+1 parts, and empty parts are kept: "A#B#" gives "A", "B", "".
  std::vector<std::string> parts;
  std::string cur;
  for (char c : text) {
    if (c == '#') {
      parts.push_back(cur);
      cur.clear();
    } else
      cur.push_back(c);
  }
  parts.push_back(cur);
  return parts;
}

std::string JoinParts(const std::vector<std::string>& parts) {
  std::string s;
  for (size_t k = 0; k < parts.size(); ++k) s += (k ? "#" : "") + parts[k];
  return s;
}

// Uses the same rules as CheckBrackets but returns false instead of failing.
bool Balanced(const std::string& text) {
  int group = 0, aside = 0;
  for (char c : text) {
    if (c == '<') {
      if (group) return false;
      ++group;
    } else if (c == '>') {
      if (!group) return false;
      --group;
    } else if (c == '(')
      ++aside;
    else if (c == ')') {
      if (!aside) return false;
      --aside;
    }
  }
  return !group && !aside;
}

std::map<uint32_t, std::string> NodeLabels(const PairTexts& texts) {
  std::map<uint32_t, std::string> label;
  for (const auto& [pair, pt] : texts) {
    const std::vector<std::string> parts = SplitParts(pt.text);
    // The first and last parts belong to the stations where the text starts and ends in its
    // writing direction. Pairs are visited in key order, the first label of a station wins, and
    // empty parts set none.
    const uint32_t first = pt.against ? pair.second : pair.first;
    const uint32_t last = pt.against ? pair.first : pair.second;
    if (!label.count(first) && !parts.front().empty()) label[first] = parts.front();
    if (!label.count(last) && !parts.back().empty()) label[last] = parts.back();
  }
  return label;
}

std::vector<uint32_t> NodeWay(const std::vector<uint32_t>& pred, size_t nn, uint32_t from,
                              uint32_t to) {
  /* Walked backwards from `to`; a way of more than nn nodes runs in a
  ** circle and leads nowhere. */
  std::vector<uint32_t> way{to};
  // The bound of nn entries stops the walk on a cycle in the predecessors; the row for `from` is
  // read at from * nn.
  while (way.back() != from && way.size() <= nn) {
    const uint32_t p = pred[from * nn + way.back()];
    // A node not reached from `from` yields an empty way.
    if (p == kUnreached) return {};
    way.push_back(p);
  }
  if (way.back() != from) return {};
  std::reverse(way.begin(), way.end());
  return way;
}

std::optional<std::string> JoinStretchTexts(const PairTexts& texts,
                                            const std::vector<uint32_t>& stations) {
  std::vector<std::string> joined;
  for (size_t k = 0; k + 1 < stations.size(); ++k) {
    const uint32_t a = stations[k], b = stations[k + 1];
    auto it = texts.find({std::min(a, b), std::max(a, b)});
    if (it == texts.end()) return std::nullopt;
    std::vector<std::string> parts = SplitParts(it->second.text);
    // A text is written from a when it is not against and a < b, or when it is against and a > b.
    // For example, a=7, b=3, against: it is written from 7 and is not turned.
    const bool writtenFromA = (a < b) != it->second.against;
    if (!writtenFromA) {
      // Only texts without groups may be reversed, because reversing the parts would leave a
      // group's '<' and '>' in the wrong order.
      if (it->second.text.find_first_of("<>") != std::string::npos) return std::nullopt;
      std::reverse(parts.begin(), parts.end());
    }
    // Each later stretch drops its first part, since that part repeats the node that ends the
    // previous text: "A#x#B" and "B#y#C" join to "A#x#B#y#C".
    joined.insert(joined.end(), parts.begin() + (k == 0 ? 0 : 1), parts.end());
  }
  return JoinParts(joined);
}

namespace {

// A text fits when it has at most kRouteText characters and its brackets balance.
bool Fits(const std::string& text) { return text.size() <= kRouteText && Balanced(text); }

}  // namespace

std::optional<std::string> NamesText(std::vector<std::string> names) {
  std::string text = JoinParts(names);
  /* A long way names fewer of the nodes it passes: the middle ones go
  ** first, the two ends always stay. */
  while (!Fits(text) && names.size() > 3) {
    // Removes the name at index size/2: A,B,C,D,E becomes A,B,D,E, then A,B,E, and shortening
    // stops at three names.
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(names.size() / 2));
    text = JoinParts(names);
  }
  if (!Fits(text)) return std::nullopt;
  return text;
}

namespace {

/* Composes the texts of the node pairs that have none. */
class TextDeriver {
 public:
  TextDeriver(const NetIndex& idx, const NodeWays& ways, PairTexts* texts,
              std::vector<dmw::RbgtEntry>* rbgt)
      : idx_(idx), nodes_(ways.nodes), pred_(ways.pred), texts_(*texts), rbgt_(*rbgt) {
    labels_ = NodeLabels(texts_);
    // Derived numbers start after the highest RBGT number, so they follow all typed ones.
    for (const dmw::RbgtEntry& r : rbgt_) next_ = std::max(next_, r.route_text_number + 1);
  }

  void Run() {
    const size_t nn = nodes_.size();
    // The predecessors must form an nn by nn matrix; otherwise nothing is derived.
    if (pred_.size() != nn * nn) return;
    for (size_t ni = 0; ni < nn; ++ni) {
      // Each unordered node pair is visited once, in node-index order, so later pairs can build on
      // earlier derived texts.
      for (size_t nj = ni + 1; nj < nn; ++nj) DerivePair(ni, nj);
    }
  }

 private:
  uint32_t Number(uint32_t node) const { return idx_.St(nodes_[node]).number; }

  /* The label of a node, else its route-text name. */
  std::string Label(uint32_t node) const {
    const Station& s = idx_.St(nodes_[node]);
    auto it = labels_.find(s.number);
    if (it != labels_.end()) return it->second;
    // The fallback label is name2 if present, else name, converted to DOS; a failed conversion
    // gives an empty label.
    std::string err;
    auto d = ToDos(s.name2.empty() ? s.name : s.name2, &err);
    return d ? *d : std::string();
  }

  /* The text of a way: its stretches' texts joined, or else its nodes'
  ** names. */
  std::optional<std::string> Compose(const std::vector<uint32_t>& way) const {
    std::vector<uint32_t> stations;
    for (uint32_t node : way) stations.push_back(Number(node));
    std::optional<std::string> joined = JoinStretchTexts(texts_, stations);
    // The joined stretch texts are used only when they fit; otherwise the node names are used.
    if (joined && Fits(*joined)) return joined;
    std::vector<std::string> names;
    for (uint32_t node : way) names.push_back(Label(node));
    return NamesText(std::move(names));
  }

  /* A pair without a text whose way passes further nodes gets one. It
  ** joins the texts at once, so that a later way may use it. */
  void DerivePair(size_t ni, size_t nj) {
    const uint32_t lo = Number(static_cast<uint32_t>(ni)), hi = Number(static_cast<uint32_t>(nj));
    if (texts_.count({lo, hi})) return;
    const std::vector<uint32_t> way =
        NodeWay(pred_, nodes_.size(), static_cast<uint32_t>(ni), static_cast<uint32_t>(nj));
    // A way of two nodes is a direct stretch, so only ways through a further node get a text.
    if (way.size() < 3) return;
    const std::optional<std::string> text = Compose(way);
    if (!text) return;
    dmw::RbgtEntry rec;
    rec.route_text_number = next_++;
    rec.station1 = lo;
    rec.station2 = hi;
    rec.name = *text;
    // Derived texts are valid from the network's first day and are stored as not against.
    rec.valid_from = idx_.net->firstDay;
    rbgt_.push_back(rec);
    // The text is stored at once so that later pairs' JoinStretchTexts can use it as a stretch.
    texts_[{lo, hi}] = PairText{rec.route_text_number, false, *text};
  }

  const NetIndex& idx_;
  const std::vector<uint32_t>& nodes_;
  const std::vector<uint32_t>& pred_;
  PairTexts& texts_;
  std::vector<dmw::RbgtEntry>& rbgt_;
  std::map<uint32_t, std::string> labels_;
  uint32_t next_ = 1;
};

/* A GREN pair's route-text number and direction. */
void Link(const PairTexts& texts, dmw::GrenPair* g) {
  // The pair is looked up as (station_a, station_b) exactly as stored. A pair without a text keeps
  // its fields, and flags is 1 for a text written against.
  auto pt = texts.find({g->station_a, g->station_b});
  if (pt == texts.end()) return;
  g->route_text_number = static_cast<int32_t>(pt->second.number);
  g->flags = pt->second.against ? 1 : 0;
}

}  // namespace

void DeriveRouteTexts(const NetIndex& idx, const NodeWays& ways, PairTexts* texts,
                      std::vector<dmw::RbgtEntry>* rbgt) {
  TextDeriver(idx, ways, texts, rbgt).Run();
}

void LinkRouteTexts(const PairTexts& texts, CompiledNet* out) {
  // Both the current GREN pairs and the history pairs are linked from the same texts.
  for (dmw::GrenPair& g : out->gren) Link(texts, &g);
  for (dmw::GrenPair& g : out->grenHistory) Link(texts, &g);
}

}  // namespace zolmanet
