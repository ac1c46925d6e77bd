/*
** The network compiler (see netcompile.h): the driver that runs the
** compiler's parts in order.
**
** Checks run in the order stations, areas, lines, route descriptions,
** node ways, relations, messages; the first failure ends the compilation
** with its file and line. Each part produces its tables from the
** description and the read-only model of netindex (the station index and
** the areas): netstations EBHF and PBHF, netlines TDRG, STEN and GREN,
** netroutetext RBGT and the route-text numbers of GREN, netrelations FBRR
** and FBRW, netmessages FEHL.
*/
#include "tools/zolmanet/netcompile.h"

#include "tools/zolmanet/netindex.h"
#include "tools/zolmanet/netlines.h"
#include "tools/zolmanet/netmessages.h"
#include "tools/zolmanet/netrelations.h"
#include "tools/zolmanet/netroutetext.h"
#include "tools/zolmanet/netstations.h"

namespace zolmanet {

CompiledNet Compile(const Network& net) {
  CompiledNet out;
  out.versionInfo = net.versionInfo;
  out.headerPos = net.headerPos;
  out.created = net.created;
  NetIndex idx = IndexStations(net);
  CompileStations(idx, &out);
  IndexAreas(&idx);
  CompileAreas(idx, &out);
  const LineNet lines = CollectLines(idx);
  PairTexts texts = CompileRouteTexts(idx, &out.rbgt);
  const NodeWays ways = CompileKilometres(idx, lines, &out);
  if (net.deriveRouteTexts) DeriveRouteTexts(idx, ways, &texts, &out.rbgt);
  LinkRouteTexts(texts, &out);
  CompileRelations(idx, &out);
  CompileMessages(idx, &out);
  return out;
}

}  // namespace zolmanet
