// Tests of the synthetic network generator: the same seed gives the same
// network, its description compiles to the same data files as the network
// itself, and the default network has the size and shape the benchmarks
// need.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/netgen/netgen.h"
#include "tools/zolmanet/netcompile.h"
#include "tools/zolmanet/netparse.h"
#include "tools/zolmanet/netprint.h"
#include "tools/zolmanet/netwrite.h"

namespace {

using namespace zolmanet;

netgen::Options Small(uint64_t seed) {
  netgen::Options o;
  o.seed = seed;
  o.grid = 5;
  o.between = 3;
  return o;
}

std::map<std::string, dmw::Bytes> Files(const Network& net) {
  std::map<std::string, dmw::Bytes> out;
  for (const auto& [name, file] : BuildDataFiles(Compile(net))) out[name] = file.bytes();
  return out;
}

TEST(DataNetgen, SameSeedSameNetworkAndItsDescriptionCompilesAlike) {
  Network a = netgen::Generate(Small(7));
  Network b = netgen::Generate(Small(7));
  Network c = netgen::Generate(Small(8));
  const std::string text = PrintDescription(a);
  EXPECT_EQ(text, PrintDescription(b));
  EXPECT_NE(text, PrintDescription(c));

  Network reread;
  ParseText("synth.net", text, &reread);
  EXPECT_EQ(PrintDescription(reread), text);
  EXPECT_EQ(Files(reread), Files(a));
}

// A grid too large for the local station numbers (below 100000) is refused
// by the compiler instead of giving tables with numbers no lookup can use.
TEST(DataNetgen, StationNumbersBeyondTheLocalRangeAreRefused) {
  Network net = netgen::Generate(Small(1));
  net.stations.back().number = 100000;
  try {
    Compile(net);
    FAIL() << "compiled";
  } catch (const CompileError& e) {
    EXPECT_STREQ(e.what(), "station number 100000 lies outside 1 .. 99999");
  }
}

// The largest grid follows from the station index of STEN (65536 stations)
// and the 4096 node stations; a larger one is refused before anything is
// generated, with the sentence the README gives.
TEST(DataNetgen, GridLargerThanTheDataFilesHoldIsRefusedAtOnce) {
  struct Case {
    int between;
    int largest;
  };
  for (const Case& c : std::vector<Case>{{9, 59}, {0, 64}, {7, 64}, {8, 62}, {50, 25}}) {
    SCOPED_TRACE(c.between);
    EXPECT_EQ(netgen::LargestGrid(c.between), c.largest);
    netgen::Options o;
    o.between = c.between;
    if (c.between == 0) {  // the others are large to generate; zolmanet takes 59 with 9 (README)
      o.grid = c.largest;
      EXPECT_EQ(netgen::Generate(o).stations.size(), 4096u);
    }
    o.grid = c.largest + 1;
    try {
      netgen::Generate(o);
      ADD_FAILURE() << "grid " << o.grid << " generated";
    } catch (const CompileError& e) {
      EXPECT_EQ(std::string(e.what()),
                "--grid " + std::to_string(o.grid) + " is too large: with --between " +
                    std::to_string(c.between) + " the largest grid is " +
                    std::to_string(c.largest) + " (at most 65536 stations and 4096 node stations)");
    }
  }
}

TEST(DataNetgen, DefaultNetworkIsLargeEnough) {
  Network net = netgen::Generate(netgen::Options{});
  size_t nodes = 0;
  for (const Station& s : net.stations) nodes += (s.kind == 'H' || s.kind == 'A');
  // Grid 33, seed 1: 33 x 33 node stations.
  EXPECT_EQ(net.stations.size(), 20097u);
  EXPECT_EQ(nodes, 1089u);
  // Areas of up to 10 node stations; every ordinary station's stretch ends
  // at two nodes of its area.
  std::map<uint16_t, std::set<uint32_t>> nodesOf;
  for (const Area& a : net.areas) {
    EXPECT_LE(a.nodes.size(), 10u);
    nodesOf[a.number].insert(a.nodes.begin(), a.nodes.end());
  }
  std::map<uint32_t, uint16_t> areaOf;
  for (const Station& s : net.stations) areaOf[s.number] = s.area;
  for (const Line& l : net.lines) {
    uint32_t from = l.stops.front().station, to = l.stops.back().station;
    for (size_t k = 1; k + 1 < l.stops.size(); ++k) {
      const auto& nodesOfArea = nodesOf[areaOf[l.stops[k].station]];
      ASSERT_TRUE(nodesOfArea.count(from) && nodesOfArea.count(to)) << l.name;
    }
  }
}

// Every word of a generated name begins with a capital letter.
TEST(DataNetgen, EveryWordOfANameIsCapitalised) {
  netgen::Options o;
  o.seed = 1;
  Network net = netgen::Generate(o);
  size_t twoWords = 0;
  for (const Station& s : net.stations) {
    for (size_t i = 0; i < s.name.size(); ++i) {
      if (i == 0 || s.name[i - 1] == ' ') {
        EXPECT_FALSE(s.name[i] >= 'a' && s.name[i] <= 'z') << s.name;
        if (i > 0) ++twoWords;
      }
    }
  }
  EXPECT_GT(twoWords, 0u) << "no name of more than one word was generated";
}

}  // namespace
