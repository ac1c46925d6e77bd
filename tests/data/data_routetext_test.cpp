// Tests of the steps that derive route texts for node pairs without one:
// the nodes' labels, the way from the predecessors, the stretch texts
// joined along the way, the node names shortened to fit, and the records
// added (and used by the ways after them).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/zolmanet/netgraph.h"
#include "tools/zolmanet/netindex.h"
#include "tools/zolmanet/netlines.h"
#include "tools/zolmanet/netroutetext.h"

namespace {

using namespace zolmanet;

TEST(DataRouteText, LabelsComeFromTheEndsOfTheTextsInTheirDirection) {
  const PairTexts texts = {
      {{1, 2}, {1, false, "A#x#B"}},
      // Written from 3 to 2: "C" names 3; 2 keeps the label of the text
      // before it in pair order.
      {{2, 3}, {2, true, "C#y#B2"}},
      // Empty end parts label nothing.
      {{3, 4}, {3, false, "#z#"}},
  };
  EXPECT_EQ(NodeLabels(texts), (std::map<uint32_t, std::string>{{1, "A"}, {2, "B"}, {3, "C"}}));
}

TEST(DataRouteText, TheWayFollowsThePredecessorsBackToItsStart) {
  constexpr size_t nn = 4;
  // From node 0: 0 - 1 - 2 - 3. From node 1: 1 - 2 - 0, and 3 unreached.
  std::vector<uint32_t> pred(nn * nn, kUnreached);
  pred[0 * nn + 1] = 0;
  pred[0 * nn + 2] = 1;
  pred[0 * nn + 3] = 2;
  pred[1 * nn + 2] = 1;
  pred[1 * nn + 0] = 2;
  EXPECT_EQ(NodeWay(pred, nn, 0, 3), (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(NodeWay(pred, nn, 0, 1), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(NodeWay(pred, nn, 1, 0), (std::vector<uint32_t>{1, 2, 0}));
  EXPECT_TRUE(NodeWay(pred, nn, 1, 3).empty());
  // Predecessors that run in a circle lead nowhere, and the walk ends.
  pred[2 * nn + 1] = 3;
  pred[2 * nn + 3] = 1;
  EXPECT_TRUE(NodeWay(pred, nn, 2, 3).empty());
}

TEST(DataRouteText, StretchTextsAreJoinedInTheDirectionOfTheWay) {
  const PairTexts texts = {
      {{10, 20}, {1, false, "A#p#B"}},
      {{20, 30}, {2, true, "C#q#Bx"}},      // written from 30 to 20
      {{30, 40}, {3, false, "C#<r#s>#D"}},  // a group: cannot be turned round
  };
  struct Case {
    std::vector<uint32_t> way;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      // Where two texts meet, the node's part of the first one stays.
      {{10, 20, 30}, "A#p#B#q#C"}, {{30, 20, 10}, "C#q#Bx#p#A"}, {{20, 30, 40}, "Bx#q#C#<r#s>#D"},
      {{40, 30}, std::nullopt},    {{10, 20, 40}, std::nullopt},  // 20-40 has no text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinStretchTexts(texts, c.way), c.text) << c.way.front() << "-" << c.way.back();
  }
}

TEST(DataRouteText, NamesGoFromTheMiddleUntilTheTextFits) {
  struct Case {
    std::vector<std::string> names;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {{"A", "B", "C"}, "A#B#C"},
      // 49 characters: the third of five names goes, then 39 fit.
      {{"Aaaaaaaa1", "Aaaaaaaa2", "Aaaaaaaa3", "Aaaaaaaa4", "Aaaaaaaa5"},
       "Aaaaaaaa1#Aaaaaaaa2#Aaaaaaaa4#Aaaaaaaa5"},
      // The two ends and one name between them always stay.
      {{"Aaaaaaaaaaaaaa1", "Aaaaaaaaaaaaaa2", "Aaaaaaaaaaaaaa3"}, std::nullopt},
      // A name that leaves an aside open goes like a long one ...
      {{"A", "B", "C (x", "D"}, "A#B#D"},
      // ... but not when it is one of the three that stay.
      {{"A", "B (x", "C", "D"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesText(c.names), c.text) << c.names.front();
  }
}

TEST(DataRouteText, BalancedGroupsAndAsides) {
  const std::map<std::string, bool> cases = {
      {"A#<B#C>#D", true}, {"A(x)#B", true}, {"(a(b))", true},  {"<a<b>>", false},
      {"a>b<", false},     {"a)b(", false},  {"<a#(b>)", true}, {"A#<B", false},
  };
  for (const auto& [text, balanced] : cases) EXPECT_EQ(Balanced(text), balanced) << text;
}

// Four node stations 1 to 4 (node indices 0 to 3) with typed texts 1-2,
// 2-3 and 1-4, and predecessors set so that 1-3 runs over 2, and 2-4 over
// 3 and 1.
TEST(DataRouteText, DerivedTextsAreNumberedOnAndServeTheWaysAfterThem) {
  Network net;
  net.firstDay = 1000;
  for (uint32_t n = 1; n <= 4; ++n) {
    Station s;
    s.number = n;
    s.name = "Knoten " + std::to_string(n);
    s.kind = 'H';
    net.stations.push_back(s);
  }
  const NetIndex idx = IndexStations(net);
  PairTexts texts = {
      {{1, 2}, {5, false, "A#B"}},
      {{2, 3}, {6, false, "B#C"}},
      {{1, 4}, {7, false, "A#D"}},
  };
  std::vector<dmw::RbgtEntry> rbgt(1);
  rbgt[0].route_text_number = 7;
  NodeWays ways;
  ways.nodes = {0, 1, 2, 3};
  constexpr size_t nn = 4;
  ways.pred.assign(nn * nn, kUnreached);
  ways.pred[0 * nn + 1] = 0;  // from node 0: 0 - 1 - 2
  ways.pred[0 * nn + 2] = 1;
  ways.pred[1 * nn + 2] = 1;  // from node 1: 1 - 2 - 0 - 3
  ways.pred[1 * nn + 0] = 2;
  ways.pred[1 * nn + 3] = 0;

  DeriveRouteTexts(idx, ways, &texts, &rbgt);

  ASSERT_EQ(rbgt.size(), 3u);
  EXPECT_EQ(rbgt[1].route_text_number, 8u);
  EXPECT_EQ(rbgt[1].station1, 1u);
  EXPECT_EQ(rbgt[1].station2, 3u);
  EXPECT_EQ(rbgt[1].name, "A#B#C");
  EXPECT_EQ(rbgt[1].valid_from, 1000);
  // 2-4 runs 2 - 3 - 1 - 4 and joins the text just derived for 1-3,
  // turned round.
  EXPECT_EQ(rbgt[2].route_text_number, 9u);
  EXPECT_EQ(rbgt[2].station1, 2u);
  EXPECT_EQ(rbgt[2].station2, 4u);
  EXPECT_EQ(rbgt[2].name, "B#C#B#A#D");
  ASSERT_EQ(texts.count({1, 3}), 1u);
  EXPECT_FALSE(texts.at({1, 3}).against);

  // Without the predecessors of every pair nothing is derived.
  ways.pred.clear();
  std::vector<dmw::RbgtEntry> none;
  DeriveRouteTexts(idx, ways, &texts, &none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
