/*
** The compiler's lines: the tariff areas' node lists (TDRG), the line
** kilometres between stations (STEN) and the kilometres between node
** stations (GREN).
**
** `CollectLines` checks the lines (known stations, each once a line, the
** kilometres ascending, a stretch on one line only, kilometre changes
** between neighbours after the first day, every station on a line) and
** collects their stretches and the days on which kilometres change.
** `CompileKilometres` derives STEN and GREN per epoch, the network's
** first day and every day on which a change takes effect: STEN pairs of
** neighbours on a line, of two stations of one area joined without
** passing a node station (both competing with the route over the nodes),
** and of each station with the node stations of its area (final); GREN
** between every two node stations, all along the shortest way. A pair
** whose kilometres differ from one epoch to the next gets a new version
** from that day on; a STEN pair that disappears gets a withdrawn version.
*/
#ifndef ZOLMA_ZOLMANET_NETLINES_H
#define ZOLMA_ZOLMANET_NETLINES_H

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "tools/zolmanet/netcompile.h"
#include "tools/zolmanet/netindex.h"

namespace zolmanet {

/* Route texts are derived for networks of at most this many node stations:
** the predecessors of the node ways take nn * nn entries. */
constexpr size_t kMaxNodesForDerivedTexts = 2000;

/* The stretch between two neighbouring stations of a line. */
struct Stretch {
  uint32_t a = 0, b = 0; /* station indices, a < b */
  int part = 1;
  uint32_t km = 0;
  std::vector<std::pair<uint16_t, uint32_t>> changes; /* (day, km), ascending */
  uint32_t KmOn(uint16_t day) const {
    uint32_t k = km;
    for (const auto& c : changes) {
      if (c.first <= day) k = c.second;
    }
    return k;
  }
};

/* The lines as the kilometre tables read them. */
struct LineNet {
  std::vector<Stretch> stretches;
  std::set<uint16_t> epochs; /* the first day and every day of a change */
};

/* The node stations, and the shortest node ways of the last epoch that
** route texts are derived from. */
struct NodeWays {
  std::vector<uint32_t> nodes; /* station indices, ascending number */
  /* pred[from * nn + to]: the node before `to` on the way from `from`
  ** (kUnreached for `from` itself); empty unless route texts are derived. */
  std::vector<uint32_t> pred;
};

/* TDRG: the node stations of every area, areas ascending, each in the
** order its description gives them. */
void CompileAreas(const NetIndex& idx, CompiledNet* out);

/* Checks the lines and collects their stretches. */
LineNet CollectLines(const NetIndex& idx);

/* STEN, the GREN node list and matrix with its history (without route
** texts, which netroutetext links in); checks the number of node stations
** and that every node and area station is reached. */
NodeWays CompileKilometres(const NetIndex& idx, const LineNet& lines, CompiledNet* out);

}  // namespace zolmanet

#endif
