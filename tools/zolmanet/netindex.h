/*
** The compiler's read-only model of a description: the station index and
** the tariff areas that every output of the compiler reads.
**
** `IndexStations` checks the station numbers and indexes the stations in
** ascending number order (the order of the STEN station index and of the
** GREN node matrix); `IndexAreas` then checks the tariff areas and adds
** them. From there on the model is passed as `const NetIndex&` to the
** modules that produce the tables (netstations, netlines, netroutetext,
** netrelations, netmessages). The small helpers that all of them share
** (the error with its position, the DOS texts, the text widths) are
** declared here too.
*/
#ifndef ZOLMA_ZOLMANET_NETINDEX_H
#define ZOLMA_ZOLMANET_NETINDEX_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/dmwriter/tables.h"
#include "tools/zolmanet/netmodel.h"

namespace zolmanet {

/* The text widths: the writer's, and the longest route description the
** compiler takes. */
constexpr size_t kName = dmw::kStationNameWidth;
constexpr size_t kCode = dmw::kShortCodeWidth;
constexpr size_t kMessage = dmw::kMessageTextWidth;
constexpr size_t kRouteText = 40;

struct NetIndex {
  const Network* net = nullptr;
  std::map<uint32_t, uint32_t> index; /* station number -> index */
  std::vector<size_t> order;          /* index -> position in net->stations */
  std::vector<const Area*> areas;     /* the tariff areas, ascending number */

  size_t size() const { return order.size(); }
  /* The station of an index. */
  const Station& St(uint32_t i) const { return net->stations[order[i]]; }
  /* The index of a station number known to exist. */
  uint32_t IndexOf(uint32_t number) const { return index.at(number); }
  /* The station of a number, or null. */
  const Station* Find(uint32_t number) const;
  /* A day of the description, or the network's first day for kNoDay. */
  uint16_t DayOr(uint16_t day) const { return day == kNoDay ? net->firstDay : day; }
};

/* Checks that every station number lies in 1 .. 99999 and is given once;
** indexes the stations in ascending number order. */
NetIndex IndexStations(const Network& net);

/* Checks the tariff areas (each given once, at most 10 node stations, each
** a known node station once) and that every station but a node station
** names a described area; adds the areas to the model. */
void IndexAreas(NetIndex* idx);

/* Throws CompileError "file:line: text". */
[[noreturn]] void Fail(const Pos& pos, const std::string& text);

/* "file:line" of a position, for a message that names a second place. */
std::string Where(const Pos& pos);

/* s padded with blanks (or cut) to n bytes. */
std::string Pad(const std::string& s, size_t n);

bool IsNode(const Station& s);

/* A text in the DOS code page, at most maxLen characters; `what` names it
** in the error. */
std::string Dos(const std::string& text, size_t maxLen, const Pos& pos, const char* what);

}  // namespace zolmanet

#endif
