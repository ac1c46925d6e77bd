/*
** The synthetic network generator (see netgen.h).
**
** Random numbers come from splitmix64, so the network is the same on every
** platform and standard library for a given seed.
*/
#include "tools/netgen/netgen.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tools/zolmanet/nettext.h"

namespace netgen {

namespace {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /* Uniform in 0 .. n - 1 (n small, so the bias is negligible). */
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

 private:
  uint64_t state_;
};

const char* const kPrefix[] = {"",      "Ober",  "Unter",  "Groß",   "Klein", "Alt",  "Neu",
                               "Bad ",  "Hohen", "Nieder", "Mittel", "Wald",  "Berg", "Mühl",
                               "Kirch", "Schön", "Lang",   "Roth",   "Weiß",  "Hof"};
const char* const kStem[] = {"bach",    "bühl",  "dorf",    "feld",  "hausen", "heim",   "hofen",
                             "kirchen", "stätt", "wöhr",    "brunn", "grün",   "lohe",   "mühle",
                             "reuth",   "see",   "stein",   "tal",   "weiler", "wies",   "zell",
                             "au",      "burg",  "eck",     "furt",  "gmünd",  "hain",   "höchst",
                             "leiten",  "markt", "münster", "ried",  "schlag", "weiden", "winkel",
                             "kreuth",  "sülz",  "lach",    "ach",   "roda"};

/* Every word of a name begins with a capital ("Bad Zell"); the stems are
** ASCII where they begin, so only a-z needs raising. */
std::string Capitalise(std::string s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if ((i == 0 || s[i - 1] == ' ') && s[i] >= 'a' && s[i] <= 'z')
      s[i] = static_cast<char>(s[i] - 'a' + 'A');
  }
  return s;
}

}  // namespace

int LargestGrid(int between) {
  auto fits = [&](long n) {
    return n * n <= kMaxNodeStations && n * n + 2 * n * (n - 1) * between <= kMaxStations;
  };
  int n = 1;
  while (fits(n + 1)) ++n;
  return n;
}

namespace {

using namespace zolmanet;

/* Refuses a grid larger than the data files hold, before anything is
** generated. */
void CheckGrid(const Options& options) {
  const int largest = LargestGrid(options.between);
  if (options.grid <= largest) return;
  throw CompileError("--grid " + std::to_string(options.grid) + " is too large: with --between " +
                     std::to_string(options.between) + " the largest grid is " +
                     std::to_string(largest) + " (at most " + std::to_string(kMaxStations) +
                     " stations and " + std::to_string(kMaxNodeStations) + " node stations)");
}

/* One network's generation, step by step; the steps draw their random
** numbers in a fixed order, so a seed gives one network. */
class Builder {
 public:
  explicit Builder(const Options& options)
      : rnd_(options.seed),
        n_(options.grid),
        k_(options.between),
        node_(static_cast<size_t>(n_ * n_)) {
    std::string err;
    net_.versionInfo = "Synthetisches Netz, Saat " + std::to_string(options.seed);
    net_.created = *ParseTime("2026-01-01T00:00:00", &err);
    net_.firstDay = *ParseDay("2020-01-01", &err);
  }

  Network Build() {
    AddNodes();
    AddAreas();
    AddLines();
    return std::move(net_);
  }

 private:
  /* A station name not given before (by its lookup key) of at most 20
  ** characters. */
  std::string Name() {
    std::string err;
    for (;;) {
      std::string s = kPrefix[rnd_.Below(sizeof kPrefix / sizeof kPrefix[0])];
      s += kStem[rnd_.Below(sizeof kStem / sizeof kStem[0])];
      s = Capitalise(s);
      const std::string base = s;
      for (int i = 2; !keys_.insert(*PbhfKey(s, &err)).second; ++i)
        s = base + " " + std::to_string(i);
      if (Utf8Length(s) <= 20) return s;
    }
  }

  uint32_t& NodeAt(int r, int c) { return node_[static_cast<size_t>(r * n_ + c)]; }

  /* Node stations, row by row; numbers from 1. */
  void AddNodes() {
    for (int r = 0; r < n_; ++r) {
      for (int c = 0; c < n_; ++c) {
        Station s;
        s.number = next_++;
        s.name = Name() + " Hbf";
        if (Utf8Length(s.name) > 20) s.name = Name();
        s.kind = rnd_.Below(4) == 0 ? 'A' : 'H';
        NodeAt(r, c) = s.number;
        net_.stations.push_back(s);
      }
    }
  }

  int Blocks() const { return (n_ - 1 + 1) / 2; }

  uint16_t BlockOf(int r, int c) const {
    return static_cast<uint16_t>((r / 2) * Blocks() + (c / 2) + 1);
  }

  /* Areas: blocks of 2 x 2 squares, each with its 3 x 3 node stations. */
  void AddAreas() {
    for (int br = 0; br * 2 < n_ - 1; ++br) {
      for (int bc = 0; bc * 2 < n_ - 1; ++bc) {
        Area a;
        a.number = static_cast<uint16_t>(br * Blocks() + bc + 1);
        a.name = "Gebiet " + std::to_string(a.number);
        for (int r = br * 2; r <= br * 2 + 2 && r < n_; ++r) {
          for (int c = bc * 2; c <= bc * 2 + 2 && c < n_; ++c) a.nodes.push_back(NodeAt(r, c));
        }
        net_.areas.push_back(a);
      }
    }
  }

  /* An ordinary station of an area; some are kept off the 50 km list. */
  uint32_t AddStation(uint16_t area) {
    Station st;
    st.number = next_++;
    st.name = Name();
    st.area = area;
    if (rnd_.Below(50) == 0)
      st.listFlag = 'N';
    else if (rnd_.Below(100) == 0)
      st.flag8 = 'J';
    net_.stations.push_back(st);
    return st.number;
  }

  /* One line per grid stretch, with its ordinary stations. The stretch
  ** lies in the block of its upper-left end; the last row and column
  ** belong to the block before. */
  void AddStretch(int r1, int c1, int r2, int c2) {
    Line l;
    const uint32_t from = NodeAt(r1, c1), to = NodeAt(r2, c2);
    l.name = "Strecke " + std::to_string(from) + "-" + std::to_string(to);
    const uint16_t area =
        BlockOf(std::min(std::min(r1, r2), n_ - 2), std::min(std::min(c1, c2), n_ - 2));
    int64_t km = 0;
    Stop s0;
    s0.station = from;
    l.stops.push_back(s0);
    for (int i = 0; i <= k_; ++i) {
      km += 1 + rnd_.Below(2);
      Stop s;
      s.km = km;
      s.station = i == k_ ? to : AddStation(area);
      l.stops.push_back(s);
    }
    net_.lines.push_back(l);
  }

  void AddLines() {
    for (int r = 0; r < n_; ++r) {
      for (int c = 0; c < n_; ++c) {
        if (c + 1 < n_) AddStretch(r, c, r, c + 1);
        if (r + 1 < n_) AddStretch(r, c, r + 1, c);
      }
    }
  }

  Random rnd_;
  const int n_, k_;
  Network net_;
  std::set<std::string> keys_;
  std::vector<uint32_t> node_;
  uint32_t next_ = 1;
};

}  // namespace

zolmanet::Network Generate(const Options& options) {
  CheckGrid(options);
  return Builder(options).Build();
}

}  // namespace netgen
